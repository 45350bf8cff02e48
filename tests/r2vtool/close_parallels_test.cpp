// Two parallel lines a few pixels apart (double borders, rails, pipe walls, table rules) come out
// as two entities, and erasing the converted raster takes no stroke that no entity runs along.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "tests/cr2vlib/cr2vlib_fixture.h"
#include "tests/r2vtool/fidelity_figures.h"

namespace r2vtool_close_parallels_test {

namespace {

using namespace fidelity;

using CloseParallels = Cr2vTest;

// Before the smoothing of ragged edges kept the gaps between close strokes open, it took a clean
// picture with such gaps for a ragged one and filled them: a pair 1 px apart along the rows, or
// 2 px apart at 17 or 80 degrees, came out as one wide line over both strokes.
TEST_F(CloseParallels, ComeOutAsTwoLinesAndNeitherIsErasedWithoutItsOwn) {
  for (const double width : {1.0, 2.0, 3.0, 4.0}) {
    for (const double gap : {1.0, 2.0, 3.0, 5.0}) {
      for (const int degrees : {0, 17, 45, 80, 90}) {
        // A quarter pixel off the grid: at 0 and 90 degrees the gap is exactly `gap` pixels.
        const Figure f = ParallelPair(width, gap, degrees, 100.25, 100.25, 140);
        const std::vector<Stroke>& strokes = f.strokes;
        const Erasure e = ConvertAndErase(Render(f, 200, 200), 300);
        ASSERT_EQ(e.conversion.answer, 0);
        // Lines 1 px apart at a slant touch at their pixels' corners: one stroke on the pixels.
        if (gap < 2 && degrees % 90 != 0) continue;
        EXPECT_LE(ErasedWithoutEntity(e, strokes), 2)
            << "width " << width << ", gap " << gap << ", " << degrees << " degrees";
        for (const Stroke& s : strokes) {
          int along = 0;
          for (const Entity& en : e.conversion.entities) along += RunsAlong(en, s);
          EXPECT_GE(along, 1) << "width " << width << ", gap " << gap << ", " << degrees
                              << " degrees";
        }
      }
    }
  }
}

struct RaggedPair {
  double width, gap;
  int degrees;
  unsigned seed;
};

// Converts each ragged pair with its erasing and expects neither stroke taken without its own.
void ExpectNeitherStrokeTakenWithoutItsOwn(const std::vector<RaggedPair>& cases) {
  for (const RaggedPair& c : cases) {
    const Figure f = ParallelPair(c.width, c.gap, c.degrees, 90.25, 90.25, 140);
    const Erasure e = ConvertAndErase(RaggedEdges(Render(f, 180, 180), c.seed), 300);
    ASSERT_EQ(e.conversion.answer, 0);
    for (const Stroke& s : f.strokes) {
      EXPECT_LE(ErasedWithoutEntity(e, {s}), 2)
          << "width " << c.width << ", gap " << c.gap << ", " << c.degrees << " degrees";
    }
  }
}

// Ragged pairs where recognition joins pieces of both strokes into lines that cross from one
// stroke to the other (an X of two lines over a pair 1 px apart, a line zig-zagging over a pair
// of 1 px strokes 2 px apart). Before, erasing took up to 400 pixels of a stroke with those
// lines, though none runs along it; now such a line takes nothing and the strokes stay.
TEST_F(CloseParallels, LinesCrossingARaggedPairTakeNeitherStroke) {
  ExpectNeitherStrokeTakenWithoutItsOwn({{1, 2, 0, 306}, {1, 2, 80, 309}, {2, 1, 0, 330},
                                         {2, 2, 17, 337}, {3, 1, 0, 360}, {3, 1, 90, 364}});
}

// Ragged pairs whose ends recognition turns into a small arc from one stroke across the white
// gap into the other (3 px apart, pens 3 px), or a circle of radius 4 over both ends (pens 4 px).
// Before, that arc or circle took 10 to 80 pixels of strokes it does not run along.
TEST_F(CloseParallels, SmallTurnsAcrossTheGapOfARaggedPairTakeNeitherStroke) {
  ExpectNeitherStrokeTakenWithoutItsOwn({{3, 3, 0, 372}, {4, 3, 45, 345}, {4, 3, 80, 405}});
}

// Ragged pairs of strokes 3 px apart whose edge pixels bridge the gap in places: recognition
// makes short lines of the bridges, rungs across the gap. Before, such a rung took 5 to 16 pixels
// of both strokes where neither stroke's own line runs.
TEST_F(CloseParallels, RungsAcrossTheGapOfARaggedPairTakeNeitherStroke) {
  ExpectNeitherStrokeTakenWithoutItsOwn({{1, 3, 45, 336}, {3, 3, 0, 349}});
}

// Ragged pairs whose edges spread beyond one stroke's pen on both sides where they bridge the
// gap (4 px strokes 3 px apart), or whose strokes touch at their pixels' corners (3 px strokes
// 1 px apart at 80 degrees): such a stretch was taken for a filled shape, and solids written over
// both strokes (a strip along one of them) took 50 to 170 pixels with no line along them.
TEST_F(CloseParallels, BridgedStretchesOfARaggedPairAreNoFilledShape) {
  ExpectNeitherStrokeTakenWithoutItsOwn({{4, 3, 45, 404}, {3, 1, 80, 363}});
}

// A ragged pair of 1 px strokes 3 px apart at 45 degrees where recognition makes a short line
// skewed off one stroke, its end run on over the white paper beside it. Before, that line took 17
// pixels of the stroke, which no entity runs along.
TEST_F(CloseParallels, AShortLineStrayingOffTheInkTakesNoStroke) {
  ExpectNeitherStrokeTakenWithoutItsOwn({{1, 3, 45, 314}});
}

struct ConcentricPair {
  double pen, gap;
  unsigned seed;
};

// Two concentric ragged arcs of radius 300 px, their pens `gap` pixels apart (a pipe bend's
// walls, a road's kerbs): every arc written (but the small turns across the gap, which erasing
// leaves alone) runs along one of them, its ends and its middle within half a pen and half a
// pixel of that stroke's centre-line.
void ExpectArcsOnTheirOwnStrokes(const std::vector<ConcentricPair>& cases) {
  constexpr double kPi = std::numbers::pi, cx = 260, cy = 320, outer = 300;
  for (const ConcentricPair& c : cases) {
    const double inner = outer - c.pen - c.gap;
    Figure f;
    f.arcs.push_back({cx, cy, outer, 40 * kPi / 180, 140 * kPi / 180, c.pen});
    f.arcs.push_back({cx, cy, inner, 50 * kPi / 180, 130 * kPi / 180, c.pen});
    const Erasure e = ConvertAndErase(RaggedEdges(Render(f, 520, 150), c.seed), 300);
    ASSERT_EQ(e.conversion.answer, 0);
    for (const Entity& en : e.conversion.entities) {
      const std::vector<double>& v = en.v;
      if (en.kind != 2 || v[2] < 50) continue;
      const double a0 = UpAngle(v[0], v[1], v[3], v[4]);
      const double sweep = std::fmod(UpAngle(v[0], v[1], v[5], v[6]) - a0 + 4 * kPi, 2 * kPi);
      const double middle = a0 + sweep / 2;
      const double radii[3] = {
          std::hypot(v[3] - cx, v[4] - cy), std::hypot(v[5] - cx, v[6] - cy),
          std::hypot(v[0] + v[2] * std::cos(middle) - cx, v[1] - v[2] * std::sin(middle) - cy)};
      bool alongOne = false;
      for (const double stroke : {outer, inner}) {
        bool along = true;
        for (const double r : radii) along = along && std::fabs(r - stroke) <= c.pen / 2 + 0.5;
        alongOne = alongOne || along;
      }
      EXPECT_TRUE(alongOne) << "pen " << c.pen << ", gap " << c.gap << ", seed " << c.seed
                            << ": an arc's ends and middle lie " << radii[0] << ", " << radii[1]
                            << " and " << radii[2] << " px from the strokes' centre";
    }
  }
}

// Recognition made one arc of pieces of both strokes where the scan's ragged edges bridge the
// white between them: the joining across a gap took a piece of the other stroke for the next
// one along the arc, and its circle crossed from one stroke to the other (an end on the inner
// stroke, its middle on the outer, with strokes 2 px apart), so erasing took nothing for it.
TEST_F(CloseParallels, ConcentricRaggedArcsComeOutOnTheirOwnStrokes) {
  std::vector<ConcentricPair> cases;
  for (unsigned seed = 1; seed <= 5; ++seed) {
    cases.push_back({2, 2, seed});
    cases.push_back({2.5, 3.5, seed});
  }
  ExpectArcsOnTheirOwnStrokes(cases);
}

}  // namespace

}  // namespace r2vtool_close_parallels_test
