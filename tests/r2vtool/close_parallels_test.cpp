// Two parallel lines a few pixels apart (double borders, rails, pipe walls, table rules) come out
// as two entities, and erasing the converted raster takes no stroke that no entity runs along.
#include <gtest/gtest.h>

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

}  // namespace

}  // namespace r2vtool_close_parallels_test
