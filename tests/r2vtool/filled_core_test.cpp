// The test of whether a pixel lies in a filled core (ink a filled core's depth or more from white
// paper) reads a tile's words where the square about the pixel fits in one tile and row by row
// where it straddles tiles (two of them, or more at a fine scan's depth): both must agree with the square read pixel by pixel, at tile borders, at the
// picture's edges and over tiles held as wholly black.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "raster/draw/rectangle_fill.h"
#include "raster/picture/pixel_access.h"
#include "raster/r2vtool/large_filled_shapes.h"
#include "raster/rastedit/filled_shapes_whole.h"

namespace r2vtool_filled_core_test {

namespace {

bool CoreByPixels(const TPicture* p, int x, int y, int depth) {
  const int reach = depth - 1;
  for (int dy = -reach; dy <= reach; ++dy) {
    for (int dx = -reach; dx <= reach; ++dx) {
      const int px = x + dx, py = y + dy;
      if (px < 0 || py < 0 || std::uint32_t(px) >= p->columns || std::uint32_t(py) >= p->rows) return false;
      if (!PixelIsBlackTPicture(p, std::uint32_t(px), std::uint32_t(py))) return false;
    }
  }
  return true;
}

}  // namespace

TEST(FilledCore, AgreesWithThePixelsOfItsSquare) {
  // 110 columns and 100 rows: neither a whole number of tiles.
  TPicture* picture = AllocTPicture(100, 110);
  ASSERT_NE(picture, nullptr);
  struct Fill {
    std::uint32_t c1, r1, c2, r2;
    int colour;
  };
  const Fill fills[] = {
      {0, 0, 109, 99, 1},    // ink to every edge; the middle tiles become wholly black
      {31, 40, 31, 40, 0},   // pin-holes on a tile's last column,
      {64, 63, 64, 63, 0},   // first column and last row,
      {80, 10, 80, 10, 0},   // and inside a tile
      {10, 75, 16, 75, 0},   // a white row across the left tile border
      {45, 80, 52, 99, 0},   // a gap leaving a bar 7 px wide beside it, then one 6 px wide
      {59, 80, 59, 99, 0},
  };
  for (const Fill& f : fills) ASSERT_EQ(FillRectangleTPicture(picture, f.c1, f.r1, f.c2, f.r2, f.colour), 1);
  // The depths at 300 and 600 dpi, and one whose square spans more than a tile.
  for (const int depth : {4, 8, 20}) {
    int cores = 0;
    for (int y = -2; y < 102; ++y) {
      for (int x = -2; x < 112; ++x) {
        const bool expected = CoreByPixels(picture, x, y, depth);
        cores += expected;
        ASSERT_EQ(r2vInFilledCore(picture, x, y, depth), expected) << "at " << x << ", " << y << ", depth " << depth;
      }
    }
    EXPECT_GT(cores, 0) << "depth " << depth;
  }
  FreeTPicture(picture);
}

// A filled core is stated in the drawing's pens: a stroke of the thick pen holds one along its
// middle at every resolution, and a staff line (1/75 in) or a stroke two pixels thinner than the
// thick pen holds none, however finely the sheet is scanned.
TEST(FilledCore, AThickPensStrokeHoldsOneAndAStaffLineNoneAtEveryResolution) {
  for (const double dpi : {200.0, 300.0, 400.0, 450.0, 600.0, 800.0, 1200.0}) {
    const auto holdsCore = [&](int width) {
      TPicture* picture = AllocTPicture(std::uint32_t(width + 20), 200);
      if (picture == nullptr) return false;
      picture->rowDpi = picture->columnDpi = float(dpi);
      FillRectangleTPicture(picture, 10, 10, 189, std::uint32_t(9 + width), 1);
      bool any = false;
      for (int y = 0; y < width + 20 && !any; ++y) any = r2vInFilledCore(picture, 100, y);
      FreeTPicture(picture);
      return any;
    };
    TPicture* scan = AllocTPicture(1, 1);
    ASSERT_NE(scan, nullptr);
    scan->rowDpi = scan->columnDpi = float(dpi);
    const double thickPen = DrawingMeasuresOf(scan).thickPen;
    FreeTPicture(scan);
    EXPECT_TRUE(holdsCore(int(std::ceil(thickPen)))) << dpi << " dpi";
    EXPECT_FALSE(holdsCore(int(std::floor(thickPen)) - 2)) << dpi << " dpi";
    EXPECT_FALSE(holdsCore(int(std::lround(dpi / 75)))) << dpi << " dpi";
  }
}

}  // namespace r2vtool_filled_core_test
