// Fidelity report of the map (contour) run on rendered road maps: roads of three standard widths
// with a crossing, a fork and a change of width, drawn analytically with their truth. The run is
// measured with its joining passes and without them (the same run with the three map drivers
// left out): the number of primitives handed out, the share of their length whose width class
// is the truth's, and the symmetric Hausdorff distance to the truth.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <vector>

#include "tests/r2vtool/fidelity_figures.h"

namespace r2vtool_fidelity_maps_test {

namespace {

using fidelity::Figure;
using fidelity::Stroke;
using Point = fidelity::MapPoint;
using Primitive = fidelity::MapPrimitive;
using fidelity::CollectMapPrimitive;
using fidelity::HandedMapPrimitives;

// 3, 5 and 7 pixels, the first three of the map run's width classes, at 100 dpi.
constexpr double kClasses[] = {3, 5, 7};

// Roads as runs of pen strokes, each stroke with its own width.
Figure RoadMap() {
  Figure f;
  auto road = [&f](std::vector<Point> points, std::vector<double> widths) {
    for (std::size_t i = 0; i + 1 < points.size(); ++i)
      f.strokes.push_back({points[i].x, points[i].y, points[i + 1].x, points[i + 1].y, widths[i]});
  };
  // Two roads crossing.
  road({{20, 100}, {200, 112}, {380, 92}, {560, 104}}, {3, 3, 3});
  road({{300, 20}, {288, 200}, {306, 380}}, {5, 5});
  // A road that widens where a side road leaves it.
  road({{30, 440}, {150, 432}, {250, 450}, {400, 470}}, {3, 3, 5});
  road({{250, 450}, {230, 495}}, {3});
  // A fork.
  road({{420, 200}, {500, 250}}, {5});
  road({{500, 250}, {570, 190}}, {5});
  road({{500, 250}, {575, 330}}, {5});
  return f;
}

int ClassOf(double width) {
  int best = 0;
  for (int i = 1; i < 3; ++i)
    if (std::abs(width - kClasses[i]) < std::abs(width - kClasses[best])) best = i;
  return best;
}

// Points every half pixel along a polyline.
std::vector<Point> Sample(const std::vector<Point>& points) {
  std::vector<Point> samples;
  for (std::size_t i = 0; i + 1 < points.size(); ++i) {
    const double length = std::hypot(points[i + 1].x - points[i].x, points[i + 1].y - points[i].y);
    const int n = std::max(1, static_cast<int>(length * 2));
    for (int k = 0; k < n; ++k)
      samples.push_back({points[i].x + (points[i + 1].x - points[i].x) * k / n,
                         points[i].y + (points[i + 1].y - points[i].y) * k / n});
  }
  if (!points.empty()) samples.push_back(points.back());
  return samples;
}

const Stroke* NearestStroke(const Figure& truth, Point p, double* distance) {
  const Stroke* best = nullptr;
  *distance = std::numeric_limits<double>::max();
  for (const Stroke& s : truth.strokes) {
    const double d = fidelity::DistanceToSegment(p.x, p.y, s.x0, s.y0, s.x1, s.y1);
    if (d < *distance) {
      *distance = d;
      best = &s;
    }
  }
  return best;
}

struct Report {
  int primitives = 0;
  int polylines = 0;
  double classShare = 0;  // of the handed-out length
  double hausdorff = 0;
  int mixedPolylines = 0;  // polylines running over strokes of two width classes
};

Report Measure(const Figure& truth, const std::vector<Primitive>& handed) {
  Report r;
  r.primitives = static_cast<int>(handed.size());
  double right = 0, all = 0;
  std::vector<Point> output;
  for (const Primitive& p : handed) {
    if (p.points.size() > 2) ++r.polylines;
    bool classes[3] = {};
    for (const Point& q : Sample(p.points)) {
      double d = 0;
      const Stroke* s = NearestStroke(truth, q, &d);
      r.hausdorff = std::max(r.hausdorff, d);
      all += 1;
      right += ClassOf(s->width) == ClassOf(p.width);
      // Points near the crossing lie near strokes of two roads at once: only points clear of
      // every stroke of another class tell the class they follow.
      bool clear = d < 1.5;
      for (const Stroke& other : truth.strokes)
        if (ClassOf(other.width) != ClassOf(s->width) &&
            fidelity::DistanceToSegment(q.x, q.y, other.x0, other.y0, other.x1, other.y1) < 8)
          clear = false;
      if (clear) classes[ClassOf(s->width)] = true;
      output.push_back(q);
    }
    if (p.points.size() > 2 && classes[0] + classes[1] + classes[2] > 1) ++r.mixedPolylines;
  }
  r.classShare = all > 0 ? right / all : 0;
  // Truth to output: every point of every road near some handed-out point.
  for (const Stroke& s : truth.strokes) {
    for (const Point& q : Sample({{s.x0, s.y0}, {s.x1, s.y1}})) {
      double d = std::numeric_limits<double>::max();
      for (const Point& o : output) d = std::min(d, std::hypot(q.x - o.x, q.y - o.y));
      r.hausdorff = std::max(r.hausdorff, d);
    }
  }
  return r;
}

// Whether one primitive ends within 4 pixels of both points.
bool OnePrimitiveSpans(const std::vector<Primitive>& handed, Point a, Point b) {
  auto near = [](Point p, Point q) { return std::hypot(p.x - q.x, p.y - q.y) <= 4; };
  for (const Primitive& p : handed) {
    const Point first = p.points.front(), last = p.points.back();
    if ((near(first, a) && near(last, b)) || (near(first, b) && near(last, a))) return true;
  }
  return false;
}

// The map run as the contour conversion starts it, with or without its three joining passes.
int MapRun(TPicture* picture, bool joiningPasses) {
  return fidelity::RunMapR2v(picture, CollectMapPrimitive,
                             joiningPasses ? R2vPasses::kAll : R2vPasses::kNoRefinement);
}

TEST(FidelityMaps, JoiningPassesGiveFewerPrimitivesOfOneWidthClassEach) {
  const Figure truth = RoadMap();
  const BitPicture pixels = fidelity::Render(truth, 600, 500);
  TPicture* picture = MakePicture(pixels);
  rastSetImageDPI(picture, fidelity::kMapDpi, fidelity::kMapDpi);

  HandedMapPrimitives().clear();
  ASSERT_EQ(fidelity::RunMapR2v(picture, CollectMapPrimitive), kR2vDone);
  const std::vector<Primitive> run = HandedMapPrimitives();
  HandedMapPrimitives().clear();
  ASSERT_EQ(MapRun(picture, true), kR2vDone);
  const std::vector<Primitive> withPasses = HandedMapPrimitives();
  HandedMapPrimitives().clear();
  ASSERT_EQ(MapRun(picture, false), kR2vDone);
  const std::vector<Primitive> without = HandedMapPrimitives();
  FreeTPicture(picture);

  // The switch left off hands out what the run does.
  ASSERT_EQ(withPasses.size(), run.size());
  const Report a = Measure(truth, run);
  const Report b = Measure(truth, without);
  std::printf("map run on %d true strokes of widths 3, 5, 7 px\n",
              static_cast<int>(truth.strokes.size()));
  std::printf("%-22s %10s %9s %12s %12s %7s\n", "", "primitives", "polylines", "class share",
              "hausdorff px", "mixed");
  for (const auto& [name, r] : {std::pair{"with map passes", a}, std::pair{"without", b}})
    std::printf("%-22s %10d %9d %12.3f %12.2f %7d\n", name, r.primitives, r.polylines,
                r.classShare, r.hausdorff, r.mixedPolylines);
  EXPECT_LT(a.primitives, b.primitives);
  EXPECT_GE(a.classShare, 0.9);
  EXPECT_LE(a.hausdorff, b.hausdorff + 1.0);
  EXPECT_LE(a.hausdorff, 6.0);
  EXPECT_EQ(a.mixedPolylines, 0);
  // Each crossing road comes out whole, through the crossing, only with the passes.
  for (const auto& [from, to] : {std::pair{Point{20, 100}, Point{560, 104}},
                                 std::pair{Point{300, 20}, Point{306, 380}}}) {
    EXPECT_TRUE(OnePrimitiveSpans(run, from, to));
    EXPECT_FALSE(OnePrimitiveSpans(without, from, to));
  }
}

}  // namespace

}  // namespace r2vtool_fidelity_maps_test
