// Round strokes too small for their pen, converted by the CAD run with the settings the conversion
// command passes for everything: a circle or an arc whose radius is under half its pen covers its
// own centre, so no drawing holds it as a round stroke. Such strokes go out as lines or stay as
// pixels, never as a circle or an arc of that radius (a radius of 0 included).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/cr2vlib/cr2vlib_fixture.h"
#include "tests/r2vtool/fidelity_figures.h"
#include "tests/support/pbm_bridge.h"

namespace r2vtool_degenerate_entities_test {

namespace {

using namespace fidelity;
using DegenerateEntitiesTest = Cr2vTest;

// The circles and arcs of a conversion whose radius is under half their pen.
std::string UnderHalfPen(const Conversion& c) {
  std::string found;
  for (const Entity& e : c.entities) {
    if (e.kind != 2 && e.kind != 3) continue;
    const double radius = e.v[2], pen = e.kind == 2 ? e.v[7] : e.v[3];
    if (radius >= pen / 2) continue;
    found += (e.kind == 2 ? " ARC centre (" : " CIRCLE centre (") + std::to_string(e.v[0]) + ", " +
             std::to_string(e.v[1]) + ") radius " + std::to_string(radius) + " pen " +
             std::to_string(pen) + ";";
  }
  return found;
}

// Bold small rings and bowls, as heavy type and filled-in dots draw them: rings whose hole is a
// pixel or two across, and arcs of them, at the pens a bold face takes at 200 and 300 dpi.
TEST_F(DegenerateEntitiesTest, NoCircleOrArcUnderHalfItsPen) {
  struct Case {
    double radius, pen, sweep;  // sweep 0: a whole ring
  };
  const Case cases[] = {{2, 5, 0},   {2.5, 6, 0}, {3, 7, 0},   {3.5, 8, 0},  {4, 9, 0},
                        {3, 6, 0},   {5, 9, 0},   {3, 7, 4.5}, {4, 8, 4.0},  {5, 10, 3.5},
                        {6, 11, 0},  {2, 6, 5.0}, {4.5, 8, 0}, {6, 12, 3.0}, {7, 13, 0}};
  for (const double dpi : {200.0, 300.0}) {
    for (const Case& k : cases) {
      Figure f;
      for (int i = 0; i < 6; ++i) {
        const double cx = 30 + 40 * i + 0.25 * i, cy = 30 + 0.3 * i;
        if (k.sweep == 0) {
          f.rings.push_back({cx, cy, k.radius, k.pen});
        } else {
          f.arcs.push_back({cx, cy, k.radius, 0.7 * i, 0.7 * i + k.sweep, k.pen});
        }
      }
      for (const bool ragged : {false, true}) {
        const BitPicture clean = Render(f, 270, 60);
        const Conversion c =
            Convert(ragged ? RaggedEdges(clean, 7) : clean, dpi, CommandSettings());
        EXPECT_EQ(UnderHalfPen(c), "") << "radius " << k.radius << " pen " << k.pen << " sweep "
                                       << k.sweep << " at " << dpi << " dpi"
                                       << (ragged ? " ragged" : "");
      }
    }
  }
}

// The invoice form of the shared real pages: a bold word there once gave a circle of radius 0.
TEST_F(DegenerateEntitiesTest, BoldWordOfTheInvoiceFormGivesNoCircleOfNoRadius) {
  const std::string page = std::string(JOV_SHARED_DIR) + "/testdata/real/ccitt3.tif";
  if (!std::filesystem::exists(page) || !ToolAvailable("tifftopnm") || !ToolAvailable("pamcut"))
    GTEST_SKIP() << "needs " << page << " (the shared sample pages) and netpbm";
  // The word around (833.5, 1506.5), with room about it.
  const auto cut = PbmFromCommand("tifftopnm '" + page + "' 2>/dev/null | pamcut 633 1406 400 200");
  ASSERT_TRUE(cut.has_value());
  const Conversion c = Convert(*cut, 200, CommandSettings());
  EXPECT_EQ(c.answer, 0);
  EXPECT_EQ(UnderHalfPen(c), "");
}

}  // namespace

}  // namespace r2vtool_degenerate_entities_test
