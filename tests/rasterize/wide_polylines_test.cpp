// Polyline segments with widths, tapers and bulges burnt into the editing fixture (one drawing
// unit per pixel), judged against the ideal bands: every point inside a band has black within a
// pixel, and every burnt pixel lies within a pixel and a half of a band or of a pen stroke.
#include "rasterize/wide_polylines.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "tests/change_commands/engine_trace.h"
#include "tests/rasterize/burn_fixture.h"

namespace rasterize_wide_polylines_test {

namespace {

constexpr double kPi = std::numbers::pi;

// A convex polygon on the grid.
struct Band {
  std::vector<GridPoint> corners;

  bool Inside(GridPoint p) const {
    int sign = 0;
    for (std::size_t i = 0; i < corners.size(); ++i) {
      const GridPoint a = corners[i], b = corners[(i + 1) % corners.size()];
      const double cross = (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
      if (cross == 0) continue;
      const int s = cross > 0 ? 1 : -1;
      if (sign != 0 && s != sign) return false;
      sign = s;
    }
    return true;
  }
  StrokeFigure Outline() const {
    StrokeFigure outline;
    for (std::size_t i = 0; i < corners.size(); ++i) outline.Segment(corners[i], corners[(i + 1) % corners.size()]);
    return outline;
  }
  double Distance(GridPoint p) const { return Inside(p) ? 0 : Outline().Distance(p); }
};

// The band of a straight segment from a to b whose width goes from wa to wb.
Band Taper(GridPoint a, GridPoint b, double wa, double wb) {
  const double length = std::hypot(b.x - a.x, b.y - a.y);
  const double nx = -(b.y - a.y) / length, ny = (b.x - a.x) / length;
  return Band{{{a.x + nx * wa / 2, a.y + ny * wa / 2},
               {b.x + nx * wb / 2, b.y + ny * wb / 2},
               {b.x - nx * wb / 2, b.y - ny * wb / 2},
               {a.x - nx * wa / 2, a.y - ny * wa / 2}}};
}

struct Segment {
  GridPoint from, to;
  double startWidth, endWidth, bulge = 0;
};

class WidePolylineTest : public BurnTest {
 protected:
  // Draws the segments as one polyline, as the polyline handler does.
  int DrawSegments(const std::vector<Segment>& segments, double pen = 1, const LinetypePattern* pattern = nullptr,
                   const TransformChain* chain = nullptr) {
    return Burn([&] {
      PolylineSegmentState state;
      state.penWidth = pen;
      state.pattern = pattern;
      state.chain = chain;
      for (const Segment& s : segments) {
        state.start = World(s.from);
        state.end = World(s.to);
        state.startWidth = s.startWidth;
        state.endWidth = s.endWidth;
        state.bulge = s.bulge;
        if (DrawPolylineSegment(state) == 2) return 2;
      }
      return 0;
    });
  }

  // The bands (and strokes of the pen width) against the burnt pixels; band points on the
  // fixture's own black count as covered.
  ::testing::AssertionResult Fills(const std::vector<Band>& bands, const StrokeFigure& strokes = {},
                                   double pen = 1) const {
    const BitPicture burnt = Burnt();
    const BitPicture now = EnginePixels();
    int stray = 0, missed = 0;
    for (int r = 0; r < kHeight; ++r)
      for (int c = 0; c < kWidth; ++c) {
        const GridPoint centre{c + 0.5, r + 0.5};
        bool near = !strokes.paths.empty() && strokes.Distance(centre) <= pen / 2 * std::numbers::sqrt2 + 1;
        for (const Band& band : bands) near = near || band.Distance(centre) <= 1.5;
        if (burnt.at(c, r) && !near) ++stray;
        for (const Band& band : bands)
          if (band.Inside(centre) && !BlackNear(now, centre)) {
            ++missed;
            break;
          }
      }
    if (stray == 0 && missed == 0) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << stray << " pixels off the bands, " << missed << " band points without black";
  }

  int ColumnInk(int x, int top, int bottom) const {
    const BitPicture burnt = Burnt();
    int count = 0;
    for (int r = top; r <= bottom; ++r) count += burnt.at(x, r) ? 1 : 0;
    return count;
  }
};

TEST_F(WidePolylineTest, SegmentWithoutWidthTakesThePolylinesPen) {
  ASSERT_EQ(DrawSegments({{{20, 80}, {170, 80}, 0, 0}}, 3), 0);
  EXPECT_TRUE(Covers(StrokeFigure{}.Segment({20, 80}, {170, 80}), 3));
  EXPECT_EQ(ColumnInk(100, 60, 100), 3);
}

TEST_F(WidePolylineTest, EqualWidthsAreAPenOfThatWidthAfterTheChain) {
  // Widths 200 at one pixel per unit: the engine is handed a pen of 200 (which it narrows to the
  // picture's shorter side when drawing).
  EngineTrace trace;
  ASSERT_EQ(DrawSegments({{{20, 80}, {170, 80}, 200, 200}}), 0);
  EXPECT_EQ(trace.last("REDIT_LINE_WIDTH(aHandleLine)"), "200");
  // The same widths in a block scaled (0.5, 3): the larger scale makes the pen 600.
  const TransformChain node{0.5, 3, 0, 96, 80, 0, 0, nullptr};
  ASSERT_EQ(Burn([&] {
              PolylineSegmentState state;
              state.chain = &node;
              state.start = geoPoint{-100, 0};
              state.end = geoPoint{100, 0};
              state.startWidth = state.endWidth = 200;
              return DrawPolylineSegment(state);
            }),
            0);
  EXPECT_EQ(trace.last("REDIT_LINE_WIDTH(aHandleLine)"), "600");
}

TEST_F(WidePolylineTest, TaperFromNothingIsATrianglePointedAtItsStart) {
  ASSERT_EQ(DrawSegments({{{40, 80}, {150, 80}, 0, 40}}), 0);
  EXPECT_TRUE(Fills({Taper({40, 80}, {150, 80}, 0, 40)}));
  EXPECT_LE(ColumnInk(42, 60, 100), 3);
  EXPECT_GE(ColumnInk(148, 55, 105), 39);
}

TEST_F(WidePolylineTest, ConsecutiveTapersAreJoinedByWedges) {
  // Turning right at (90, 60): the outer corner above the vertex lies in neither band.
  const GridPoint start{30, 120}, vertex{90, 60}, end{160, 110};
  const GridPoint corner{90, 52};
  ASSERT_EQ(DrawSegments({{start, vertex, 10, 20}, {vertex, end, 20, 10}}), 0);
  const Band first = Taper(start, vertex, 10, 20), second = Taper(vertex, end, 20, 10);
  ASSERT_FALSE(first.Inside(corner) || second.Inside(corner));
  // The wedges span from the vertex to the ends of the two edges meeting there, side by side.
  const Band outer{{vertex, first.corners[1], second.corners[0]}};
  const Band inner{{vertex, first.corners[2], second.corners[3]}};
  EXPECT_TRUE(Fills({first, second, outer, inner}));
  EXPECT_TRUE(BlackNear(Burnt(), corner, 0));
  // After a band ending in a point the next one starts without wedges.
  Reactivate();
  ASSERT_EQ(DrawSegments({{start, vertex, 10, 0}, {vertex, end, 20, 10}}), 0);
  EXPECT_TRUE(Fills({Taper(start, vertex, 10, 0), second}));
  EXPECT_FALSE(BlackNear(Burnt(), corner, 0));
}

TEST_F(WidePolylineTest, TaperAfterAConstantWidthSegmentMakesNoWedge) {
  // A taper, a thin constant-width diagonal, a taper: the last joins nothing, least of all the
  // end of the first.
  const GridPoint a{20, 130}, b{50, 130}, c{110, 70}, d{170, 70};
  ASSERT_EQ(DrawSegments({{a, b, 10, 20}, {b, c, 2, 2}, {c, d, 20, 10}}), 0);
  EXPECT_TRUE(Fills({Taper(a, b, 10, 20), Taper(c, d, 20, 10)}, StrokeFigure{}.Segment(b, c), 2));
}

TEST_F(WidePolylineTest, TaperNarrowerThanAPixelIsAOnePixelLine) {
  ASSERT_EQ(DrawSegments({{{20, 80}, {170, 80}, 0.5, 0.8}}), 0);
  EXPECT_TRUE(Covers(StrokeFigure{}.Segment({20, 80}, {170, 80}), 1));
  EXPECT_EQ(ColumnInk(100, 60, 100), 1);
}

TEST_F(WidePolylineTest, BulgeOneIsAHalfCircleBelowTheChord) {
  const ArcRecord arc = BulgeArc({0, 0}, {2, 0}, 1);
  EXPECT_NEAR(arc.centreX, 1, 1e-12);
  EXPECT_NEAR(arc.centreY, 0, 1e-12);
  EXPECT_NEAR(arc.radiusX, 1, 1e-12);
  EXPECT_NEAR(arc.startAngle, kPi, 1e-12);
  EXPECT_NEAR(arc.endAngle, 0, 1e-12);
  const ArcRecord clockwise = BulgeArc({0, 0}, {2, 0}, -1);
  EXPECT_NEAR(clockwise.startAngle, 0, 1e-12);
  EXPECT_NEAR(clockwise.endAngle, kPi, 1e-12);
  // On the grid (y down) the half circle counter-clockwise from (60, 80) to (140, 80) lies below.
  ASSERT_EQ(DrawSegments({{{60, 80}, {140, 80}, 4, 4, 1}}), 0);
  const StrokeFigure half = StrokeFigure{}.Sampled(
      [](double t) { return GridPoint{100 + 40 * std::cos(t), 80 + 40 * std::sin(t)}; }, 0, kPi);
  EXPECT_TRUE(Covers(half, 4));
  EXPECT_EQ(ColumnInk(100, 30, 70), 0);
  // A bulged segment whose width changes keeps its start width all along: it burns exactly what
  // the same arc of constant width 3 burns.
  Reactivate();
  ASSERT_EQ(DrawSegments({{{60, 80}, {140, 80}, 3, 3, 1}}), 0);
  const BitPicture constant = Burnt();
  Reactivate();
  ASSERT_EQ(DrawSegments({{{60, 80}, {140, 80}, 3, 9, 1}}), 0);
  EXPECT_TRUE(Burnt() == constant);
  EXPECT_GT(BurntCount(), 0);
}

TEST_F(WidePolylineTest, DashedTaperIsCutIntoBandsAlongThePattern) {
  // {20, -10} on 150: five whole patterns, nothing over, so the first dash is 10 long: dashes
  // 0-10, 20-40, 50-70, 80-100, 110-130 and the final 140-150, each as wide as the taper there.
  const LinetypePattern pattern{{20, -10}, 30};
  const GridPoint a{20, 80}, b{170, 80};
  ASSERT_EQ(DrawSegments({{a, b, 10, 40}}, 1, &pattern), 0);
  std::vector<Band> dashes;
  for (const auto& [from, to] : std::vector<std::pair<double, double>>{
           {0, 10}, {20, 40}, {50, 70}, {80, 100}, {110, 130}, {140, 150}}) {
    dashes.push_back(Taper({20 + from, 80}, {20 + to, 80}, 10 + 30 * from / 150, 10 + 30 * to / 150));
  }
  EXPECT_TRUE(Fills(dashes));
  for (double gap : {15.0, 45.0, 75.0, 105.0, 135.0}) EXPECT_EQ(ColumnInk(20 + gap, 40, 120), 0) << gap;
}

}  // namespace

}  // namespace rasterize_wide_polylines_test
