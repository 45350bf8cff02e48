// Line-type patterns laid along arcs, circles and ellipses, read back from the burnt pixels at
// points of the ideal curves (the fixture shows one drawing unit per pixel).
#include <cmath>
#include <numbers>
#include <vector>

#include "rasterize/entity_geometry_curves.h"
#include "tests/rasterize/burn_fixture.h"

namespace rasterize_dashed_curves_test {

namespace {

constexpr double kPi = std::numbers::pi;
constexpr GridPoint kCentre{96, 80};

class DashedCurveTest : public BurnTest {
 protected:
  static ArcRecord Record(double rx, double ry, double start, double end, GridPoint centre = kCentre) {
    const geoPoint c = World(centre);
    return ArcRecord{c.x, c.y, rx, ry, start, end, 0};
  }
  // The point of the ellipse (or circle) at the parameter as the grid shows it.
  static GridPoint On(double rx, double ry, double t, GridPoint centre = kCentre) {
    return GridPoint{centre.x + rx * std::cos(t), centre.y - ry * std::sin(t)};
  }
  static StrokeFigure Curve(double rx, double ry, double t0, double t1, GridPoint centre = kCentre) {
    return StrokeFigure{}.Sampled([=](double t) { return On(rx, ry, t, centre); }, t0, t1);
  }

  // Which of the half-degree steps round the centre hold burnt pixels lying on the circle of the
  // radius (within two pixels).
  std::vector<bool> InkedAngles(double radius, GridPoint centre = kCentre) const {
    const BitPicture burnt = Burnt();
    std::vector<bool> inked(kSteps);
    for (int r = 0; r < kHeight; ++r)
      for (int c = 0; c < kWidth; ++c) {
        const double dx = c + 0.5 - centre.x, dy = centre.y - (r + 0.5);
        if (!burnt.at(c, r) || std::fabs(std::hypot(dx, dy) - radius) > 2) continue;
        // A pixel covers the angles within a pixel and a half of its centre along the circle.
        const double angle = std::atan2(dy, dx), spread = 1.5 / radius;
        for (double a = angle - spread; a <= angle + spread; a += kPi / kSteps) inked[Step(a)] = true;
      }
    return inked;
  }
  static int Step(double angle) {
    const double turns = angle / (2 * kPi) - std::floor(angle / (2 * kPi));
    return static_cast<int>(turns * kSteps) % kSteps;
  }
  static bool InkAt(const std::vector<bool>& inked, double angle) { return inked[Step(angle)]; }
  // The number of dashes met going once round the circle (a dash running over angle 0 counts
  // once).
  int DashesRound(double radius) const {
    const std::vector<bool> inked = InkedAngles(radius);
    int starts = 0;
    for (int i = 0; i < kSteps; ++i) starts += inked[i] && !inked[(i + kSteps - 1) % kSteps] ? 1 : 0;
    return starts;
  }
  static constexpr int kSteps = 720;
};

TEST_F(DashedCurveTest, ChordsDepartHalfAPixelFromTheCurve) {
  // Radius 100: half-pixel chords step 2 acos(99.5 / 100) = 0.2003 rad, 32 round a circle.
  EXPECT_EQ(CurveChordCount(100, 2 * kPi, 2), 32);
  for (double radius : {3.0, 10.0, 100.0, 5000.0}) {
    const int count = CurveChordCount(radius, 2 * kPi, 2);
    EXPECT_LE(radius * (1 - std::cos(kPi / count)), 0.5) << radius;
    EXPECT_GT(radius * (1 - std::cos(kPi / (count - 2))), 0.5) << radius << ": not needlessly many";
  }
  // Below half a pixel no chord can stray: the fewest asked for.
  EXPECT_EQ(CurveChordCount(0.2, 2 * kPi, 2), 2);
  EXPECT_EQ(CurveChordCount(0.2, 2 * kPi, 7), 7);
  EXPECT_EQ(CurveChordCount(-100, 2 * kPi, 2), 32);
}

TEST_F(DashedCurveTest, CirclesTakeWholePatternsStretchedOrOneMore) {
  // Radius 10 and patterns of length 10, 12, 11.8 and 9, six times larger: the circumference
  // 62.83 holds 6, 5, 5 and 6 patterns; only with 9 is the leftover (8.83) at least 0.516 of a
  // pattern, giving 7. Every pattern is half dash, half gap, the first dash starting at angle 0.
  struct Case {
    double length;
    int patterns;
  };
  for (const Case c : {Case{10, 6}, Case{12, 5}, Case{11.8, 5}, Case{9, 7}}) {
    SCOPED_TRACE(c.length);
    Reactivate();
    const double radius = 60, length = 6 * c.length;
    const LinetypePattern pattern{{length / 2, -length / 2}, length};
    ArcRecord circle = Record(radius, radius, 0, 0);
    ASSERT_EQ(Burn([&] { return DrawPatternCircle(circle, &pattern, 3, nullptr); }), 0);
    EXPECT_EQ(DashesRound(radius), c.patterns);
    const double dash = 2 * kPi / c.patterns / 2;
    const std::vector<bool> inked = InkedAngles(radius);
    EXPECT_TRUE(InkAt(inked, 0.05) && InkAt(inked, dash - 0.05)) << "the first dash starts at angle 0";
    EXPECT_FALSE(InkAt(inked, -0.1) || InkAt(inked, dash + 0.1)) << "gaps on either side";
    const BitPicture burnt = Burnt();
    // Nothing off the circle.
    StrokeFigure whole = Curve(radius, radius, 0, 2 * kPi);
    int stray = 0;
    for (int r = 0; r < kHeight; ++r)
      for (int col = 0; col < kWidth; ++col)
        if (burnt.at(col, r) && whole.Distance(GridPoint{col + 0.5, r + 0.5}) > 3 / std::numbers::sqrt2 + 1) ++stray;
    EXPECT_EQ(stray, 0);
  }
}

TEST_F(DashedCurveTest, CircleHoldingOnePatternGetsTwoHalves) {
  // Circumference 188.5 holds a pattern of 150 once (leftover 38.5 below 0.516 x 150): two
  // patterns at half size, dashes over the first and third quarters.
  const double radius = 30;
  const LinetypePattern pattern{{75, -75}, 150};
  ArcRecord circle = Record(radius, radius, 0, 0);
  ASSERT_EQ(Burn([&] { return DrawPatternCircle(circle, &pattern, 1, nullptr); }), 0);
  EXPECT_EQ(DashesRound(radius), 2);
  const std::vector<bool> inked = InkedAngles(radius);
  for (double t : {kPi / 4, 5 * kPi / 4}) EXPECT_TRUE(InkAt(inked, t)) << t;
  for (double t : {3 * kPi / 4, 7 * kPi / 4}) EXPECT_FALSE(InkAt(inked, t)) << t;
}

TEST_F(DashedCurveTest, ArcPatternsAreCentredWithTheLeftoverAtBothEnds) {
  // Radius 50 from 0 to pi with {20, -10, 10} (0.8 rad a pattern): 3 patterns, 0.74 rad left, so
  // the first dash and the final piece are 0.5708 rad; gaps 0.5708-0.7708, 1.3708-1.5708 and
  // 2.1708-2.3708.
  const LinetypePattern pattern{{20, -10, 10}, 40};
  ArcRecord arc = Record(50, 50, 0, kPi);
  ASSERT_EQ(Burn([&] { return DrawPatternArc(arc, &pattern, 1, nullptr); }), 0);
  const std::vector<bool> inked = InkedAngles(50);
  for (double t : {0.02, 0.3, 0.87, 1.17, 1.67, 1.97, 2.47, 2.85, kPi - 0.02}) EXPECT_TRUE(InkAt(inked, t)) << t;
  for (double t : {0.6708, 1.4708, 2.2708, 3 * kPi / 2}) EXPECT_FALSE(InkAt(inked, t)) << t;
}

TEST_F(DashedCurveTest, ArcShorterThanAPatternIsDrawnWhole) {
  // 0 to pi / 4 at radius 50 is 39 long, shorter than patterns of 60.
  const LinetypePattern dashes{{30, -30}, 60};
  const LinetypePattern dots{{0, -60}, 60};
  for (const LinetypePattern* pattern : {&dashes, &dots}) {
    Reactivate();
    ArcRecord arc = Record(50, 50, 0, kPi / 4);
    ASSERT_EQ(Burn([&] { return DrawPatternArc(arc, pattern, 1, nullptr); }), 0);
    EXPECT_TRUE(Covers(Curve(50, 50, 0, kPi / 4), 1));
  }
}

TEST_F(DashedCurveTest, DottedEllipticalArcPutsADotAtEveryChordEnd) {
  // Chords of the 60 x 30 ellipse are all shorter than the pattern of 30: each becomes one dot at
  // its end, the pattern starting afresh on every chord.
  const LinetypePattern dots{{0, -30}, 30};
  const ArcRecord ellipse = Record(60, 30, 0, kPi);
  ASSERT_EQ(Burn([&] { return DrawPatternEllipseArc(ellipse, &dots, 1, nullptr); }), 0);
  const int chords = CurveChordCount(60, kPi, 2);
  ASSERT_GT(chords, 6);
  const BitPicture burnt = Burnt();
  for (int i = 1; i <= chords; ++i) EXPECT_TRUE(BlackNear(burnt, On(60, 30, kPi * i / chords))) << i;
  for (int i = 0; i < chords; ++i) {
    const GridPoint middle = On(60, 30, kPi * (i + 0.5) / chords);
    const GridPoint from = On(60, 30, kPi * i / chords);
    if (std::hypot(from.x - middle.x, from.y - middle.y) > 3) {
      EXPECT_FALSE(BlackNear(burnt, middle, 0)) << i;
    }
  }
  EXPECT_LE(BurntCount(), 4 * chords) << "dots, not dashes";
}

TEST_F(DashedCurveTest, WholeEllipseSpreadsItsPatternsByParameter) {
  // 60 x 30: perimeter estimate 90 pi = 282.7 holds 4 patterns of 60 and 42.7 over, which is
  // more than 0.516 of one: 5 patterns, each dash a tenth of a turn of the parameter.
  const LinetypePattern pattern{{30, -30}, 60};
  ArcRecord ellipse = Record(60, 30, 0, 2 * kPi);
  ASSERT_EQ(Burn([&] { return DrawPatternEllipse(ellipse, &pattern, 1, nullptr); }), 0);
  const BitPicture burnt = Burnt();
  for (int k = 0; k < 5; ++k) {
    const double t = 2 * kPi * k / 5;
    EXPECT_TRUE(BlackNear(burnt, On(60, 30, t + kPi / 10))) << k;
    EXPECT_FALSE(BlackNear(burnt, On(60, 30, t + 3 * kPi / 10), 0)) << k;
  }
}

TEST_F(DashedCurveTest, CircleInAStretchedBlockIsDashedAlongItsChords) {
  // Radius 15 in a block scaled (1, 2) is the 15 x 30 ellipse; its chords each lay the pattern.
  const TransformChain node{1, 2, 0, kCentre.x, kHeight - kCentre.y, 0, 0, nullptr};
  const LinetypePattern pattern{{4, -4}, 8};
  ArcRecord circle{0, 0, 15, 15, 0, 0, 0};
  ASSERT_EQ(Burn([&] { return DrawPatternCircle(circle, &pattern, 1, &node); }), 0);
  const BitPicture burnt = Burnt();
  const StrokeFigure ellipse = Curve(15, 30, 0, 2 * kPi);
  int stray = 0, white = 0;
  for (int r = 0; r < kHeight; ++r)
    for (int c = 0; c < kWidth; ++c)
      if (burnt.at(c, r) && ellipse.Distance(GridPoint{c + 0.5, r + 0.5}) > 1 / std::numbers::sqrt2 + 2) ++stray;
  for (int i = 0; i < 360; ++i) white += BlackNear(burnt, On(15, 30, 2 * kPi * i / 360), 0) ? 0 : 1;
  EXPECT_EQ(stray, 0) << "an ellipse, not the engine's circle";
  EXPECT_GT(white, 36) << "with gaps";
  EXPECT_GT(BurntCount(), 60);
}

}  // namespace

}  // namespace rasterize_dashed_curves_test
