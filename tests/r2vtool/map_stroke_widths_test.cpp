// The map run keeps every stroke of a road whose width changes without a junction: a road of
// 3 px strokes with one stroke of another width, 1 to 12 px, between them or at its end. Each
// true stroke must lie along the primitives handed out, and a stroke wide enough to stand apart
// comes out with its own width.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "tests/r2vtool/fidelity_figures.h"

namespace r2vtool_map_stroke_widths_test {

namespace {

using fidelity::Figure;
using fidelity::Stroke;
using Point = fidelity::MapPoint;
using Primitive = fidelity::MapPrimitive;
using fidelity::CollectMapPrimitive;
using fidelity::HandedMapPrimitives;


double DistanceToPrimitive(Point q, const Primitive& p) {
  double best = std::hypot(q.x - p.points[0].x, q.y - p.points[0].y);
  for (std::size_t i = 0; i + 1 < p.points.size(); ++i)
    best = std::min(best, fidelity::DistanceToSegment(q.x, q.y, p.points[i].x, p.points[i].y,
                                                      p.points[i + 1].x, p.points[i + 1].y));
  return best;
}

// The share of points along the stroke (its 4 px at either end left out, where smoothing and
// junctions move corners) within 3 px of some primitive, and the width of the primitive nearest
// its middle.
struct Coverage {
  double share;
  double middleWidth;
};

Coverage Cover(const Stroke& s, const std::vector<Primitive>& handed) {
  const double length = s.length();
  int near = 0, all = 0;
  for (double t = 4; t <= length - 4; t += 1, ++all) {
    const Point q{s.x0 + (s.x1 - s.x0) * t / length, s.y0 + (s.y1 - s.y0) * t / length};
    for (const Primitive& p : handed) {
      if (DistanceToPrimitive(q, p) <= 3) {
        ++near;
        break;
      }
    }
  }
  const Point middle{(s.x0 + s.x1) / 2, (s.y0 + s.y1) / 2};
  double width = 0, nearest = 1e9;
  for (const Primitive& p : handed) {
    const double d = DistanceToPrimitive(middle, p);
    if (d < nearest) nearest = d, width = p.width;
  }
  return {all > 0 ? double(near) / all : 0, width};
}

// A bent road of three strokes; the odd one is the middle stroke or the last.
Figure Road(double oddWidth, bool oddAtEnd) {
  Figure f;
  const Point p[] = {{20, 60}, {200, 72}, {380, 52}, {560, 64}};
  for (int i = 0; i < 3; ++i) {
    const bool odd = oddAtEnd ? i == 2 : i == 1;
    f.strokes.push_back({p[i].x, p[i].y, p[i + 1].x, p[i + 1].y, odd ? oddWidth : 3.0});
  }
  return f;
}

TEST(MapStrokeWidths, EveryStrokeOfARoadChangingWidthIsHandedOut) {
  for (const bool oddAtEnd : {false, true}) {
    for (int width = 1; width <= 12; ++width) {
      SCOPED_TRACE("stroke of " + std::to_string(width) + " px " +
                   (oddAtEnd ? "ending" : "inside") + " a road of 3 px");
      const Figure road = Road(width, oddAtEnd);
      TPicture* picture = MakePicture(fidelity::Render(road, 580, 120));
      rastSetImageDPI(picture, fidelity::kMapDpi, fidelity::kMapDpi);
      HandedMapPrimitives().clear();
      ASSERT_EQ(fidelity::RunMapR2v(picture, CollectMapPrimitive), kR2vDone);
      FreeTPicture(picture);
      ASSERT_FALSE(HandedMapPrimitives().empty());
      for (const Stroke& s : road.strokes) {
        const Coverage c = Cover(s, HandedMapPrimitives());
        EXPECT_GE(c.share, 0.95) << "stroke from " << s.x0 << ", " << s.y0;
        // Strokes more than 3 px wider than the road stand apart from it.
        if (s.width >= 7) {
          EXPECT_NEAR(c.middleWidth, s.width, 1.5);
        }
      }
    }
  }
}

}  // namespace

}  // namespace r2vtool_map_stroke_widths_test
