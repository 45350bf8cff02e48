// Two ragged strokes a few pixels apart, which the scan itself links here and there: each comes
// out as a line of its own along its whole length, and erasing takes neither stroke without it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "tests/cr2vlib/cr2vlib_fixture.h"
#include "tests/r2vtool/fidelity_figures.h"

namespace r2vtool_ragged_pairs_test {

namespace {

using namespace fidelity;

using RaggedPairs = Cr2vTest;

struct PairCase {
  double width, gap;
  int degrees;
  unsigned seed;
};

// Each pair 140 px long on a page of its own at 300 dpi. Before, a line joined through a node
// took on, as its last piece, the scan's bridge to the other stroke: its end left its stroke for
// the white between the two (1 px pens 3 px apart), or two lines crossed from stroke to stroke
// (2 px pens 1 px apart), and erasing took 30 to 50 pixels of strokes no line ran along.
TEST_F(RaggedPairs, ALineEndsOnItsStrokeNotOnABridgeToTheOther) {
  const PairCase cases[] = {{1, 3, 80, 315}, {2, 1, 90, 334}};
  for (const PairCase& c : cases) {
    const Figure f = ParallelPair(c.width, c.gap, c.degrees, 90.25, 90.25, 140);
    const Erasure e = ConvertAndErase(RaggedEdges(Render(f, 180, 180), c.seed), 300);
    ASSERT_EQ(e.conversion.answer, 0);
    for (const Stroke& s : f.strokes) {
      double longest = 0;
      for (const Entity& en : e.conversion.entities) {
        if (!RunsAlong(en, s)) continue;
        longest = std::max(longest, std::hypot(en.v[2] - en.v[0], en.v[3] - en.v[1]));
      }
      EXPECT_GE(longest, 0.8 * 140) << "width " << c.width << ", gap " << c.gap << ", "
                                    << c.degrees << " degrees";
      EXPECT_LE(ErasedWithoutEntity(e, {s}), 2) << "width " << c.width << ", gap " << c.gap
                                                << ", " << c.degrees << " degrees";
    }
  }
}

}  // namespace

}  // namespace r2vtool_ragged_pairs_test
