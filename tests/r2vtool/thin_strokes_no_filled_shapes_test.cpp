// Thin strokes a few pixels apart are no filled shape: where the ragged edges of a scan bridge the
// white between them (a report's plot of a noisy signal, drawn as a dense wave with a thin pen),
// their ink fills its hull about as a filled shape does, and the conversion wrote filled triangles
// over the wave's crests and between its sides. Filled shapes next to such strokes stay as they
// were: shapes_cut_by_strokes_test.cpp and filled_shapes_test.cpp keep them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "tests/cr2vlib/cr2vlib_fixture.h"
#include "tests/r2vtool/fidelity_figures.h"
#include "tests/r2vtool/thin_waves.h"

namespace r2vtool_thin_strokes_no_filled_shapes_test {

namespace {

using namespace fidelity;
using ThinStrokesNoFilledShapes = Cr2vTest;

using thin_waves::Wave;

}  // namespace

// Waves of 1 to 2 px pens, their sides 4 to 6 px apart at half height, on ragged scans: the
// conversion wrote 2 to 6 filled triangles over each, and writes none now.
TEST_F(ThinStrokesNoFilledShapes, ADenseThinWaveIsWrittenWithoutFilledTriangles) {
  struct Case {
    double pen, white, amplitude;
    unsigned seed;
  };
  for (const Case& c : {Case{1.0, 4.0, 15, 2}, Case{1.5, 4.0, 15, 1}, Case{2.0, 4.0, 15, 1},
                        Case{1.5, 6.0, 50, 2}}) {
    const BitPicture clean = Render(Wave(c.pen, c.white, c.amplitude), 460, int(c.amplitude) + 40);
    const Erasure e = ConvertAndErase(RaggedEdges(clean, c.seed), 300);
    ASSERT_EQ(e.conversion.answer, 0);
    int solids = 0;
    for (const Entity& en : e.conversion.entities) solids += en.kind == 4;
    EXPECT_EQ(solids, 0) << "pen " << c.pen << ", white " << c.white << ", amplitude "
                         << c.amplitude << ", seed " << c.seed;
  }
}

// Where a wave's two sides close in on a crest, the scan's ragged edges fill the wedge between
// them solid and the sides stop a few pixels short of its tip: the crest's ink spread beyond
// each side's stroke, filled its hull and was written as filled triangles (1 or 2 a wave here).
// The sides run on into the crest instead, over its ink and nowhere over white.
TEST_F(ThinStrokesNoFilledShapes, AWaveCrestIsTakenByItsSidesNotFilledTriangles) {
  struct Case {
    double pen, white, amplitude;
    unsigned seed;
  };
  for (const Case& c : {Case{1.5, 3.0, 30, 3}, Case{2.0, 6.0, 30, 2}, Case{1.5, 6.0, 50, 1}}) {
    const BitPicture page =
        RaggedEdges(Render(Wave(c.pen, c.white, c.amplitude), 460, int(c.amplitude) + 40), c.seed);
    const Erasure e = ConvertAndErase(page, 300);
    ASSERT_EQ(e.conversion.answer, 0);
    int solids = 0;
    double overWhite = 0;
    for (const Entity& en : e.conversion.entities) {
      solids += en.kind == 4;
      overWhite = std::max(overWhite, LongestOverWhite(en, page));
    }
    EXPECT_EQ(solids, 0) << "pen " << c.pen << ", white " << c.white << ", seed " << c.seed;
    EXPECT_LE(overWhite, 1.0) << "pen " << c.pen << ", white " << c.white << ", seed " << c.seed;
  }
}

}  // namespace r2vtool_thin_strokes_no_filled_shapes_test
