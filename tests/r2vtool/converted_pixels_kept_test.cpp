// A conversion whose pixels stay in the picture (the erase option off) hands out what a conversion
// whose pixels are erased withholds for the erasing's sake: the stretch of a line through a filled
// shape the erasing leaves whole, and the strokes of bold letters the erasing keeps whole or would
// not take.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "raster/r2vtool/r2v_runs.h"
#include "tests/cr2vlib/cr2vlib_fixture.h"
#include "tests/r2vtool/bold_lettering.h"
#include "tests/r2vtool/fidelity_figures.h"

namespace r2vtool_converted_pixels_kept_test {

namespace {

using namespace fidelity;
using ConvertedPixelsKept = Cr2vTest;

Conversion ConvertWith(const BitPicture& page, double dpi, R2vConverted converted) {
  RunOptions o = CommandSettings();
  o.converted = converted;
  return Convert(page, dpi, o);
}

// Whether some line entity's pen takes the point (a pixel of slack).
bool OnALine(const std::vector<Entity>& entities, double x, double y) {
  return std::any_of(entities.begin(), entities.end(), [&](const Entity& e) {
    if (e.kind != 1) return false;
    const double dx = e.v[2] - e.v[0], dy = e.v[3] - e.v[1], l2 = dx * dx + dy * dy;
    const double t =
        l2 == 0 ? 0 : std::clamp(((x - e.v[0]) * dx + (y - e.v[1]) * dy) / l2, 0.0, 1.0);
    return std::hypot(x - (e.v[0] + t * dx), y - (e.v[1] + t * dy)) <= e.v[4] / 2 + 1;
  });
}

// A staff of five lines (pen 3/300 inch, 24/300 inch apart) running through a brace drawn at
// `dpi`: a crescent 130/300 inch tall, bulging 22/300 inch at its middle from ends as thin as a
// staff line, turned `degrees` (a brace or a bass clef's curve across the staff). No convex
// polygon takes it, so erasing leaves it whole. The staff lines' axes through it, sampled a pixel
// apart, are what a line taken out of it leaves uncovered.
struct Staff {
  BitPicture page;
  std::vector<std::pair<double, double>> throughShape;
};

Polygon TurnedBrace(double cx, double cy, double height, double bulge, double end, double degrees) {
  const double turn = degrees * std::numbers::pi / 180, c = std::cos(turn), s = -std::sin(turn);
  Polygon outer, inner;
  for (int i = 0; i <= 40; ++i) {
    const double t = -1 + 2.0 * i / 40, y = t * height / 2, swell = 1 - t * t;
    outer.push_back({-bulge * swell - end / 2, y});
    inner.push_back({-0.25 * bulge * swell + end / 2, y});
  }
  Polygon p(outer);
  p.insert(p.end(), inner.rbegin(), inner.rend());
  for (auto& [x, y] : p) {
    const double px = x, py = y;
    x = cx + px * c - py * s, y = cy + px * s + py * c;
  }
  return p;
}

Staff StaffThroughABrace(double dpi, double degrees) {
  const double k = dpi / 300, space = 24 * k, left = 20 * k, right = 300 * k, top = 40 * k;
  const double cx = left + 100 * k, cy = top + 2 * space;
  Figure f;
  for (int line = 0; line < 5; ++line)
    f.strokes.push_back({left, top + line * space, right, top + line * space, 3 * k});
  f.polygons.push_back(TurnedBrace(cx, cy, 130 * k, 22 * k, 3 * k, degrees));
  Staff s{Render(f, int(320 * k), int(200 * k)), {}};
  for (int line = 0; line < 5; ++line) {
    const double y = top + line * space;
    for (double x = cx - 60 * k; x <= cx + 60 * k; ++x) {
      const bool inside = InsidePolygon(f.polygons.back(), x, y) &&
                          InsidePolygon(f.polygons.back(), x - 3 * k, y) &&
                          InsidePolygon(f.polygons.back(), x + 3 * k, y);
      if (inside) s.throughShape.push_back({x, y});
    }
  }
  return s;
}

// Erased, a staff line is taken out of a brace left whole (the erasing would cut it); kept, every
// staff line runs on through it. The family spans the resolutions and the brace's slants; the
// erasing run withholds a stretch in some of them, and the kept run none in any.
TEST_F(ConvertedPixelsKept, LinesThroughShapesLeftWholeAreHandedOutWhole) {
  int withheld = 0;
  for (const double dpi : {200.0, 300.0, 400.0, 600.0}) {
    for (const double degrees : {-15.0, 0.0, 20.0}) {
      const std::string name = std::to_string(int(dpi)) + " dpi, brace at " +
                               std::to_string(int(degrees)) + " degrees";
      const Staff s = StaffThroughABrace(dpi, degrees);
      ASSERT_FALSE(s.throughShape.empty()) << name;
      const Conversion erased = ConvertWith(s.page, dpi, R2vConverted::kErased);
      const Conversion kept = ConvertWith(s.page, dpi, R2vConverted::kKept);
      ASSERT_EQ(erased.answer, 0) << name;
      ASSERT_EQ(kept.answer, 0) << name;
      int gaps = 0, keptGaps = 0;
      for (const auto& [x, y] : s.throughShape) {
        gaps += !OnALine(erased.entities, x, y);
        keptGaps += !OnALine(kept.entities, x, y);
      }
      withheld += gaps > 0;
      EXPECT_EQ(keptGaps, 0) << name << ": " << keptGaps << " of " << s.throughShape.size()
                             << " points of the staff lines through the brace on no line ("
                             << gaps << " erased)";
    }
  }
  EXPECT_GT(withheld, 0) << "no case of the family withholds a line's stretch when erasing";
}

// Bold letters whose filled parts the erasing keeps whole: erased, the strokes traced over them
// are not handed out; kept, they are, and nothing handed out when erasing goes missing.
TEST_F(ConvertedPixelsKept, StrokesOfBoldLettersAreHandedOut) {
  int more = 0;
  for (const double dpi : {200.0, 300.0}) {
    for (const unsigned seed : {1u, 2u}) {
      const std::string name = std::to_string(int(dpi)) + " dpi, seed " + std::to_string(seed);
      const BitPicture page = bold_lettering::BoldLettering(dpi, seed);
      const Conversion erased = ConvertWith(page, dpi, R2vConverted::kErased);
      const Conversion kept = ConvertWith(page, dpi, R2vConverted::kKept);
      ASSERT_EQ(erased.answer, 0) << name;
      ASSERT_EQ(kept.answer, 0) << name;
      for (const int kind : {1, 2, 3})
        EXPECT_GE(kept.count(kind), erased.count(kind)) << name << ", kind " << kind;
      more += kept.entities.size() > erased.entities.size();
    }
  }
  EXPECT_GT(more, 0) << "no case of the family withholds a letter's strokes when erasing";
}

}  // namespace

}  // namespace r2vtool_converted_pixels_kept_test
