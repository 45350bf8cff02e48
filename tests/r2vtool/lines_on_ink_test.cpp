// Lines handed out by the CAD run lie on their strokes' ink over their whole length: no part of a
// line runs over white paper farther than the pen's half width and a pixel from the ink, but for
// the cuts a poor scan leaves in a stroke.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "tests/cr2vlib/cr2vlib_fixture.h"
#include "tests/r2vtool/fidelity_figures.h"

namespace r2vtool_lines_on_ink_test {

namespace {

using namespace fidelity;

// The longest white a line runs on across inside its stroke (a cut of 3 px across a slant).
constexpr double kLongestCut = 4;

using LinesOnInk = Cr2vTest;

// Rows of short dashes with scanned edges beside a rule. Before lines were drawn back to their
// ink, the dashes 6 px long and 3 px wide at 52 degrees (third seed) gave a line that ran 6 px
// beyond its dash over white paper.
TEST_F(LinesOnInk, ShortRaggedDashesGiveNoLineOverWhitePaper) {
  for (const double width : {2.0, 3.0}) {
    for (int degrees = 0; degrees < 180; degrees += 13) {
      for (unsigned seed = 1; seed <= 3; ++seed) {
        const double a = degrees * std::numbers::pi / 180, ux = std::cos(a), uy = -std::sin(a);
        Figure f;
        for (int k = 0; k < 6; ++k) {
          const double x = 30 + k * 12 * ux, y = 100 + k * 12 * uy;
          f.strokes.push_back({x, y, x + 6 * ux, y + 6 * uy, width});
        }
        f.strokes.push_back({30, 30, 170, 33, width + 1});
        const BitPicture page =
            RaggedEdges(Render(f, 200, 200), seed * 977 + unsigned(degrees));
        const Conversion c = Convert(page, 300, CommandSettings());
        ASSERT_EQ(c.answer, 0);
        for (const Entity& e : c.entities) {
          EXPECT_LE(LongestOverWhite(e, page), kLongestCut)
              << "width " << width << ", " << degrees << " degrees, seed " << seed << ": line "
              << e.v[0] << " " << e.v[1] << " " << e.v[2] << " " << e.v[3];
        }
      }
    }
  }
}

}  // namespace

}  // namespace r2vtool_lines_on_ink_test
