// The nearest reduced colour: squared RGB distance, the first of equals, alpha untouched.
#include "image/colour_nearest.h"

#include <gtest/gtest.h>

namespace image_colour_nearest_test {

namespace {

QuantizerColor Bgra(int r, int g, int b) { return {std::uint8_t(b), std::uint8_t(g), std::uint8_t(r), 255}; }

TEST(NearestPaletteColor, TakesTheFirstOfTheNearestAndIgnoresAlpha) {
  const QuantizerColor palette[] = {Bgra(0, 0, 0), Bgra(10, 0, 0), Bgra(0, 10, 0), Bgra(200, 200, 200)};
  struct Case {
    Ztil::RgbColor colour;
    int n, index;
  } cases[] = {
      {{6, 6, 0, 7}, 4, 1},      // equally far from 1 and 2: the lower index
      {{0, 0, 0, 0}, 4, 0},      // exact
      {{190, 210, 200}, 4, 3},
      {{190, 210, 200}, 3, 2},   // only the entries given are compared
      {{9, 9, 9}, 0, 0},         // none: unchanged
  };
  for (const Case& c : cases) {
    Ztil::RgbColor colour = c.colour;
    EXPECT_EQ(NearestPaletteColor(colour, palette, c.n), c.index);
    if (c.n > 0) {
      EXPECT_EQ(colour.red, palette[c.index].red);
      EXPECT_EQ(colour.blue, palette[c.index].blue);
    } else {
      EXPECT_EQ(colour, c.colour);
    }
    EXPECT_EQ(colour.alpha, c.colour.alpha) << "alpha stays";
  }
}

}  // namespace

}  // namespace image_colour_nearest_test
