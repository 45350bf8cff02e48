// Boxes hatched at 45 degrees 8 px apart, converted with the conversion command's settings: a
// hatch line ending near a corner makes a junction of its own beside it, and the few pixels of
// the box's side between that junction and the corner came out as a short arc, the side as a
// line stopping short of the corner.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "tests/cr2vlib/cr2vlib_fixture.h"
#include "tests/r2vtool/fidelity_figures.h"

namespace r2vtool_hatched_box_corners_test {

namespace {

using namespace fidelity;
using HatchedBoxCornersTest = Cr2vTest;

constexpr double kLeft = 20, kTop = 20, kSide = 160;

// The box's four sides and its hatch lines x - y = c, `along` px apart along the sides and
// shifted by `shift`, clipped to the box.
Figure HatchedBox(double along, double shift, double pen) {
  Figure f;
  const double l = kLeft, t = kTop, r = l + kSide, b = t + kSide;
  f.strokes.push_back({l, t, r, t, pen});
  f.strokes.push_back({r, t, r, b, pen});
  f.strokes.push_back({r, b, l, b, pen});
  f.strokes.push_back({l, b, l, t, pen});
  for (double c = -kSide + shift; c < kSide; c += along) {
    const double x0 = std::max(0.0, c), y0 = x0 - c;
    const double y1 = std::min(kSide, kSide - c), x1 = y1 + c;
    if (std::hypot(x1 - x0, y1 - y0) < 3) continue;
    f.strokes.push_back({l + x0, t + y0, l + x1, t + y1, pen});
  }
  return f;
}

// Whether one line runs along the side from corner to corner, its ends within 2 px of them (a
// one-pixel pen's ink lies half a pixel off its centre-line).
bool SideWhole(const Stroke& side, const std::vector<Entity>& entities) {
  return std::any_of(entities.begin(), entities.end(), [&](const Entity& e) {
    if (e.kind != 1) return false;
    for (const bool swapped : {false, true}) {
      const double x0 = swapped ? e.v[2] : e.v[0], y0 = swapped ? e.v[3] : e.v[1];
      const double x1 = swapped ? e.v[0] : e.v[2], y1 = swapped ? e.v[1] : e.v[3];
      if (std::hypot(x0 - side.x0, y0 - side.y0) <= 2 &&
          std::hypot(x1 - side.x1, y1 - side.y1) <= 2)
        return true;
    }
    return false;
  });
}

// Hatch lines 8 px apart across their direction (11.3 px along the sides), one running through
// two corners or none; the corner a hatch line meets at its own pixel's width is drawn sharp.
TEST_F(HatchedBoxCornersTest, SidesRunStraightToTheCornersBesideHatchJunctions) {
  const double along = 8 * std::sqrt(2.0);
  for (const double shift : {0.0, 4.0}) {
    const Figure f = HatchedBox(along, shift, 1);
    const Conversion c = Convert(Render(f, 200, 200), 300, CommandSettings());
    const std::string what = "shift " + std::to_string(shift);
    EXPECT_EQ(c.count(2), 0) << what;
    for (int k = 0; k < 4; ++k) {
      EXPECT_TRUE(SideWhole(f.strokes[k], c.entities)) << what << " side " << k;
    }
  }
}

}  // namespace

}  // namespace r2vtool_hatched_box_corners_test
