// Corners whose tip the picture's edge cuts off: the CAD run may round them, but every line and
// arc it hands out ends on the picture's pixels.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

#include "tests/cr2vlib/cr2vlib_fixture.h"
#include "tests/r2vtool/fidelity_figures.h"

namespace r2vtool_corners_at_edges_test {

namespace {

using namespace fidelity;
using CornersAtEdges = Cr2vTest;

// Whether (x, y), in the renderer's coordinates, lies on a pixel centre's span of the page.
bool OnPage(const BitPicture& page, double x, double y) {
  return x >= 0.5 && y >= 0.5 && x <= page.columns - 0.5 && y <= page.rows - 0.5;
}

// Two sides meeting at the top edge, their tip from 3 px beyond it to 2 px inside. Before a
// rounded corner's ends were kept to the picture, a fillet drawn through the ink along the top
// row ended 0.003 px above it.
TEST_F(CornersAtEdges, LinesAndArcsEndOnThePicture) {
  for (const double pen : {1.0, 2.0, 3.0}) {
    for (const double opening : {50.0, 70.0, 90.0, 110.0, 130.0}) {
      for (const double tip : {-3.0, -2.0, -1.0, -0.5, 0.0, 1.0, 2.0}) {
        for (const double lean : {-15.0, 0.0, 15.0}) {
          const double half = opening / 2 * std::numbers::pi / 180;
          const double tilt = lean * std::numbers::pi / 180;
          constexpr double kSide = 40, kTipX = 50;
          Figure f;
          f.strokes.push_back({kTipX, tip, kTipX - kSide * std::sin(half + tilt),
                               tip + kSide * std::cos(half + tilt), pen});
          f.strokes.push_back({kTipX, tip, kTipX + kSide * std::sin(half - tilt),
                               tip + kSide * std::cos(half - tilt), pen});
          const BitPicture page = Render(f, 100, 52);
          const Conversion c = Convert(page, 200, CommandSettings());
          const std::string what = "pen " + std::to_string(pen) + ", opening " +
                                   std::to_string(opening) + ", tip " + std::to_string(tip) +
                                   ", lean " + std::to_string(lean);
          for (const Entity& e : c.entities) {
            if (e.kind == 1) {
              EXPECT_TRUE(OnPage(page, e.v[0], e.v[1]) && OnPage(page, e.v[2], e.v[3]))
                  << what << ": line " << e.v[0] << " " << e.v[1] << " " << e.v[2] << " " << e.v[3];
            } else if (e.kind == 2) {
              EXPECT_TRUE(OnPage(page, e.v[3], e.v[4]) && OnPage(page, e.v[5], e.v[6]))
                  << what << ": arc " << e.v[3] << " " << e.v[4] << " " << e.v[5] << " " << e.v[6];
            }
          }
        }
      }
    }
  }
}

}  // namespace

}  // namespace r2vtool_corners_at_edges_test
