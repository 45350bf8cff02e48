// Small fillets converted by the CAD run with the settings the conversion command passes for
// everything: two sides meeting at a right angle through a quarter circle of a few pens' radius,
// at 200 dpi. Recognition hands such a corner over as two sides meeting sharp, out on the white
// paper beyond the fillet; the fillet must come back as an arc, or at least as lines that follow
// it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "tests/cr2vlib/cr2vlib_fixture.h"
#include "tests/r2vtool/fillet_figures.h"

namespace r2vtool_fillets_test {

namespace {

using namespace fidelity;
using FilletsTest = Cr2vTest;

TEST_F(FilletsTest, SmallFilletsComeOutAsArcsOrLinesFollowingThem) {
  int cases = 0, arcs = 0;
  for (const double radius : {6.0, 8.0, 10.0, 12.0, 14.0}) {
    for (const double pen : {1.0, 2.0, 3.0}) {
      for (const double turn : {0.0, 10.0, 20.0, 30.0, 45.0, 65.0, 80.0}) {
        const FilletFigure f = MakeFillet(radius, pen, turn);
        const BitPicture page = Render(f.figure, 200, 200);
        const Conversion c = Convert(page, 200, CommandSettings());
        const FilletOutcome o = ScoreFillet(f, page, c.entities);
        EXPECT_TRUE(o.followed) << "radius " << radius << " pen " << pen << " turn " << turn;
        ++cases;
        arcs += o.arc;
      }
    }
  }
  EXPECT_GE(arcs, cases * 3 / 4) << "of " << cases;
}

// Scanned edges widen the pen recognition measures, and half of it reached the bumps on the
// fillet's outer edge from the corner as recognised, which leans towards the fillet: such
// corners were taken as drawn sharp and kept their sides meeting out on the white paper.
TEST_F(FilletsTest, RaggedFilletsOfWiderPensComeOutAsArcsFollowingThem) {
  int cases = 0, arcs = 0;
  unsigned seed = 0;
  for (const double radius : {6.0, 8.0, 10.0}) {
    for (const double pen : {2.0, 3.0}) {
      for (const double turn : {0.0, 30.0, 65.0}) {
        const FilletFigure f = MakeFillet(radius, pen, turn);
        const BitPicture drawing = Render(f.figure, 200, 200);
        const BitPicture page = RaggedEdges(drawing, ++seed);
        const Conversion c = Convert(page, 200, CommandSettings());
        const FilletOutcome o = ScoreFillet(f, PageOrDrawing(page, drawing), c.entities);
        EXPECT_TRUE(o.followed) << "radius " << radius << " pen " << pen << " turn " << turn;
        ++cases;
        arcs += o.arc;
      }
    }
  }
  EXPECT_GE(arcs, cases * 3 / 4) << "of " << cases;
}

}  // namespace

}  // namespace r2vtool_fillets_test
