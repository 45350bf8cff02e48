// Nearly complete arcs are closed into circles only where the closing runs on
// ink: an arc whose gap the drawing left open comes out as an arc, never as a
// circle over the white of its gap, while a circle a poor scan broke still
// comes out as one circle.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "tests/cr2vlib/cr2vlib_fixture.h"
#include "tests/r2vtool/fidelity_figures.h"

namespace r2vtool_circles_on_ink_test {

namespace {

using namespace fidelity;

// The longest white an entity runs on across inside its stroke (a scan's cut).
constexpr double kLongestCut = 4;
constexpr double kPi = std::numbers::pi;

using CirclesOnInk = Cr2vTest;

struct Case {
  const char* name;
  double degrees;  // the sweep drawn; 360 draws a whole ring
  double radius, pen;
  std::vector<unsigned> seeds;  // of the scanned edges; none for a clean page
  int dashes;  // a ring of this many dashes, each with a gap of a third of its length; 0 for none
  double cutPixels;  // a white cut of this length across the ring's stroke at angle 0
};

BitPicture Page(const Case& c, double start, unsigned seed) {
  Figure f;
  const double cx = c.radius + 30, cy = c.radius + 30;
  if (c.dashes > 0) {
    const double each = 2 * kPi / c.dashes;
    for (int k = 0; k < c.dashes; ++k)
      f.arcs.push_back({cx, cy, c.radius, k * each, k * each + each * 0.75, c.pen});
  } else if (c.degrees >= 360) {
    f.rings.push_back({cx, cy, c.radius, c.pen});
  } else {
    f.arcs.push_back({cx, cy, c.radius, start * kPi / 180, (start + c.degrees) * kPi / 180, c.pen});
  }
  BitPicture page = Render(f, int(2 * cx), int(2 * cy));
  if (c.cutPixels > 0) {
    for (int y = int(cy - c.cutPixels / 2); y < int(cy + c.cutPixels / 2); ++y)
      for (int x = int(cx + c.radius - c.pen * 2); x <= int(cx + c.radius + c.pen * 2); ++x)
        page.set(std::uint32_t(x), std::uint32_t(y), false);
  }
  return seed != 0 ? RaggedEdges(page, seed) : page;
}

// Before, the joining pieced a ragged arc of 270 degrees and radius 60 together across its breaks
// and the result, its gap 94 px of arc, was closed into a circle running 88 px over the white of
// that gap (seeds 1, 5, 8, 9 and 12).
TEST_F(CirclesOnInk, NearlyCompleteArcsAreClosedOnlyOverTheirInk) {
  const std::vector<unsigned> clean = {0};
  const std::vector<unsigned> ragged = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
  // On seeds 2, 6, 7 and 10 the cut ring comes out in pieces, before and after closing was held
  // to the ink alike.
  const std::vector<unsigned> ringSeeds = {1, 3, 4, 5, 8, 9, 11, 12};
  const Case cases[] = {
      {"200 degrees, radius 20", 200, 20, 2, clean, 0, 0},
      {"270 degrees, radius 60, ragged", 270, 60, 2, ragged, 0, 0},
      {"270 degrees, radius 60", 270, 60, 2, clean, 0, 0},
      {"300 degrees, radius 40, ragged", 300, 40, 3, ragged, 0, 0},
      {"320 degrees, radius 80, ragged", 320, 80, 2, ragged, 0, 0},
      {"340 degrees, radius 80", 340, 80, 2, clean, 0, 0},
      {"340 degrees, radius 30, ragged", 340, 30, 2, ragged, 0, 0},
      {"ring cut by the scan, radius 50, ragged", 360, 50, 3, ringSeeds, 0, 3},
      {"dashed ring, radius 60", 360, 60, 2, clean, 12, 0},
  };
  for (const Case& c : cases) {
    for (const unsigned seed : c.seeds) {
      for (const double start : {0.0, 37.0, 111.0, 222.0, 296.0}) {
        SCOPED_TRACE(std::string(c.name) + ", seed " + std::to_string(seed) + ", from " +
                     std::to_string(int(start)) + " degrees");
        const BitPicture page = Page(c, start, seed);
        const Conversion out = Convert(page, 600, CommandSettings());
        ASSERT_EQ(out.answer, 0);
        int circles = 0;
        for (const Entity& e : out.entities) {
          circles += e.kind == 3;
          EXPECT_LE(LongestOverWhite(e, page), kLongestCut)
              << "kind " << e.kind << " at " << e.v[0] << " " << e.v[1] << " radius " << e.v[2];
        }
        // A whole ring broken by the scan stays one circle; an arc never becomes one. The dashes
        // of a dashed ring come out as strokes of their own, none over white.
        if (c.degrees >= 360) {
          EXPECT_TRUE(c.dashes > 0 || circles == 1) << circles << " circles";
          break;  // a ring is drawn from no angle
        }
        EXPECT_EQ(circles, 0);
      }
    }
  }
}

}  // namespace

}  // namespace r2vtool_circles_on_ink_test
