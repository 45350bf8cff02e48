// The reader that remembers the last pixel it read must answer as a fresh reading of each point
// does, whatever the step between reads: within a pixel, across tile borders, onto a pixel read
// two reads before, and from its very first read on.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>

#include "raster/draw/rectangle_fill.h"
#include "raster/r2vtool/ink_at.h"

namespace r2vtool_ink_reader_test {

TEST(InkReader, AnswersAsEachPixelReadAfresh) {
  // 70 columns and 66 rows: neither a whole number of tiles.
  TPicture* picture = AllocTPicture(66, 70);
  ASSERT_NE(picture, nullptr);
  // A checkerboard of 3 px squares, so that neighbouring pixels differ often, and a wholly black
  // tile held as such.
  for (std::uint32_t y = 0; y < 66; y += 3) {
    for (std::uint32_t x = (y / 3) % 2 * 3; x < 70; x += 6)
      ASSERT_EQ(FillRectangleTPicture(picture, x, y, std::min(x + 2, 69u), std::min(y + 2, 65u), 1), 1);
  }
  ASSERT_EQ(FillRectangleTPicture(picture, 32, 32, 63, 63, 1), 1);
  // Walks of half-pixel and random steps; the first point of each walk is the first a new reader
  // reads, and a pixel (0, 0) first checks that nothing was taken as read before.
  std::mt19937 random(7);
  std::uniform_real_distribution<double> place(-0.49, 64.49), step(-1.5, 1.5);
  int reads = 0;
  for (int walk = 0; walk < 200; ++walk) {
    R2vInkReader reader(picture);
    double x = walk == 0 ? 0 : place(random), y = walk == 0 ? 0 : place(random);
    const double dx = walk % 2 == 0 ? 0.5 : step(random), dy = walk % 3 == 0 ? 0 : step(random) / 3;
    for (int k = 0; k < 40; ++k, x += dx, y += dy) {
      if (!r2vInsidePicture(picture, x, y)) break;
      ASSERT_EQ(reader.AtInside(x, y), r2vInkAtInside(picture, x, y)) << "at " << x << ", " << y;
      ++reads;
    }
  }
  EXPECT_GT(reads, 2000);
  FreeTPicture(picture);
}

}  // namespace r2vtool_ink_reader_test
