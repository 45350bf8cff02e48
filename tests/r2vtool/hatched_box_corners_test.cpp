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

// The box's four sides drawn with `pen` and its hatch lines x - y = c drawn with `hatchPen`,
// `along` px apart along the sides and shifted by `shift`, clipped to the box.
Figure HatchedBox(double along, double shift, double pen, double hatchPen) {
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
    f.strokes.push_back({l + x0, t + y0, l + x1, t + y1, hatchPen});
  }
  return f;
}

// Whether one line runs along the side from corner to corner, its ends within 2 px of them (a
// one-pixel pen's ink lies half a pixel off its centre-line) at 300 dpi, within as many pixels
// more at `scale` times that.
bool SideWhole(const Stroke& side, const std::vector<Entity>& entities, double scale = 1) {
  return std::any_of(entities.begin(), entities.end(), [&](const Entity& e) {
    if (e.kind != 1) return false;
    for (const bool swapped : {false, true}) {
      const double x0 = swapped ? e.v[2] : e.v[0], y0 = swapped ? e.v[3] : e.v[1];
      const double x1 = swapped ? e.v[0] : e.v[2], y1 = swapped ? e.v[1] : e.v[3];
      if (std::hypot(x0 - side.x0, y0 - side.y0) <= 2 * scale &&
          std::hypot(x1 - side.x1, y1 - side.y1) <= 2 * scale)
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
    const Figure f = HatchedBox(along, shift, 1, 1);
    const Conversion c = Convert(Render(f, 200, 200), 300, CommandSettings());
    const std::string what = "shift " + std::to_string(shift);
    EXPECT_EQ(c.count(2), 0) << what;
    for (int k = 0; k < 4; ++k) {
      EXPECT_TRUE(SideWhole(f.strokes[k], c.entities)) << what << " side " << k;
    }
  }
}

// A hatch line starting on the top side 3-5 px from the top-left corner: its first pixels, the
// corner and the left side down to the next hatch line's junction came out as one short arc, the
// hatch line starting 5-7 px down its course and both sides short of the corner.
TEST_F(HatchedBoxCornersTest, HatchLineEndingBesideACornerRunsToTheSide) {
  const double along = 8 * std::sqrt(2.0);
  struct Case {
    double shift, pen, hatchPen;
  };
  for (const Case k : {Case{5, 1, 1}, Case{5, 1, 2}, Case{5, 2, 1}, Case{5, 2, 2}, Case{6, 3, 2}}) {
    const Figure f = HatchedBox(along, k.shift, k.pen, k.hatchPen);
    const Conversion c = Convert(Render(f, 200, 200), 300, CommandSettings());
    const std::string what = "shift " + std::to_string(k.shift) + " pen " +
                             std::to_string(k.pen) + " hatch pen " + std::to_string(k.hatchPen);
    const auto hatch = std::find_if(f.strokes.begin() + 4, f.strokes.end(), [](const Stroke& s) {
      return s.y0 == kTop && s.x0 > kLeft + 3 && s.x0 < kLeft + 5;
    });
    ASSERT_NE(hatch, f.strokes.end()) << what;
    EXPECT_TRUE(SideWhole(*hatch, c.entities)) << what << " hatch line";
    EXPECT_TRUE(SideWhole(f.strokes[0], c.entities)) << what << " top side";
    EXPECT_TRUE(SideWhole(f.strokes[3], c.entities)) << what << " left side";
  }
}

// A hatch line 7 to 11 px long cutting off a corner rings a white triangle of a few pixels,
// which was filled as a pinhole together with the hatch line and the corner: both sides stopped
// 5 to 7 px short of it. The same box scanned at 600 dpi, every length twice as long, keeps its
// corners too: the run a side may stop short is a length of the drawing.
TEST_F(HatchedBoxCornersTest, SidesRunToACornerAShortHatchLineCutsOff) {
  const double along = 8 * std::sqrt(2.0);
  struct Case {
    double shift, pen, hatchPen;
  };
  for (const double scale : {1.0, 2.0}) {
    for (const Case k : {Case{5.5, 1, 1}, Case{6.5, 1, 1}, Case{7.5, 1, 1}, Case{8.5, 1, 1},
                         Case{6, 2, 1}, Case{7, 2, 2}, Case{8, 2, 1}}) {
      const Figure f = ScaledFigure(HatchedBox(along, k.shift, k.pen, k.hatchPen), scale);
      const int size = int(200 * scale);
      const Conversion c = Convert(Render(f, size, size), 300 * scale, CommandSettings());
      const std::string what = "shift " + std::to_string(k.shift) + " pen " +
                               std::to_string(k.pen) + " hatch pen " +
                               std::to_string(k.hatchPen) + " at " + std::to_string(300 * scale) +
                               " dpi";
      for (int side = 0; side < 4; ++side) {
        EXPECT_TRUE(SideWhole(f.strokes[side], c.entities, scale)) << what << " side " << side;
      }
    }
  }
}

// Where recognition leaves the short hatch line cutting a corner off, it is straight and shorter
// than the bend a split corner leaves between its sides, but white paper lies between it and the
// corner: it was hidden as that bend. It stays, its ends on the sides, and the sides still meet.
TEST_F(HatchedBoxCornersTest, AShortHatchLineLeftByRecognitionStaysAcrossTheCorner) {
  const double along = 8 * std::sqrt(2.0);
  struct Case {
    double shift, pen, hatchPen;
    bool topRight;  // else bottom-left
  };
  for (const Case k : {Case{5.5, 1, 1, true}, Case{6.5, 1, 1, true}, Case{6, 2, 1, true},
                       Case{8.5, 1, 1, false}, Case{8, 2, 1, false}}) {
    const Figure f = HatchedBox(along, k.shift, k.pen, k.hatchPen);
    const Conversion c = Convert(Render(f, 200, 200), 300, CommandSettings());
    const std::string what = "shift " + std::to_string(k.shift) + " pen " +
                             std::to_string(k.pen) + " hatch pen " + std::to_string(k.hatchPen);
    const auto hatch = std::find_if(f.strokes.begin() + 4, f.strokes.end(), [&](const Stroke& s) {
      return std::hypot(s.x1 - s.x0, s.y1 - s.y0) < 16 && (s.y0 == kTop) == k.topRight;
    });
    ASSERT_NE(hatch, f.strokes.end()) << what;
    EXPECT_TRUE(SideWhole(*hatch, c.entities)) << what << " short hatch line";
    for (int side = 0; side < 4; ++side) {
      EXPECT_TRUE(SideWhole(f.strokes[side], c.entities)) << what << " side " << side;
    }
  }
}

}  // namespace

}  // namespace r2vtool_hatched_box_corners_test
