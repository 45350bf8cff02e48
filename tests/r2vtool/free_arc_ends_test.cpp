// Free ends of arcs with scanned edges run on along their circles to where their strokes end: the
// recognised arc of a ragged 6 px pen stopped about 8 px short of its stroke, and that of a 1 px
// pen cut near its end stopped short of the cut-off end piece, so erasing the conversion left the
// strokes' ends on the page.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

#include "tests/cr2vlib/cr2vlib_fixture.h"
#include "tests/r2vtool/fidelity_figures.h"
#include "tests/r2vtool/fillet_figures.h"

namespace r2vtool_free_arc_ends_test {

namespace {

using namespace fidelity;
using FreeArcEndsTest = Cr2vTest;

TEST_F(FreeArcEndsTest, RaggedArcEndsWhereItsStrokeEnds) {
  struct Case {
    double pen, degrees;
    unsigned seed;
  };
  for (const Case& c : {Case{6, 90, 111}, Case{1, 135, 21}}) {
    const double a = c.degrees * std::numbers::pi / 180;
    Figure f;
    f.arcs.push_back({100, 100, 60, a, a + 2.0, c.pen});
    const BitPicture page = RaggedEdges(Render(f, 200, 200), c.seed);
    const Erasure e = ConvertAndErase(page, 300);
    const std::string what = "pen " + std::to_string(int(c.pen));
    ASSERT_EQ(e.conversion.answer, 0) << what;
    ASSERT_EQ(e.conversion.entities.size(), 1u) << what;
    const Entity& arc = e.conversion.entities[0];
    ASSERT_EQ(arc.kind, 2) << what;
    const ArcStroke& drawn = f.arcs[0];
    // Each end stands on its stroke's last pen width: within half the pen and a pixel and a half
    // of the drawn end.
    for (const bool last : {false, true}) {
      const double x = arc.v[last ? 5 : 3], y = arc.v[last ? 6 : 4];
      EXPECT_LE(std::hypot(x - drawn.endX(last), y - drawn.endY(last)), c.pen / 2 + 1.5)
          << what << (last ? " end" : " start");
    }
  }
}

// A fillet's ends run on into its sides, which leave its circle: a walk along the circle there
// would take the parting of side and circle for the stroke's end and pull the arc off its ink.
TEST_F(FreeArcEndsTest, FilletEndsStayWhereTheirSidesBegin) {
  const FilletFigure f = MakeFillet(8, 1, 65);
  const BitPicture clean = Render(f.figure, 200, 200);
  const BitPicture page = RaggedEdges(clean, 227);
  const Conversion c = Convert(page, 200, CommandSettings());
  ASSERT_EQ(c.answer, 0);
  EXPECT_TRUE(ScoreFillet(f, PageOrDrawing(page, clean), c.entities).followed);
}

}  // namespace

}  // namespace r2vtool_free_arc_ends_test
