#include "raster/draw/fat_line.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <random>

#include "tests/draw/draw_fixture.h"

namespace draw_fat_line_test {

namespace {

BitPicture FatLine(std::uint32_t rows, std::uint32_t columns, int x1, int y1, int x2, int y2,
                   int width) {
  return DrawnOnWhite(
      rows, columns, [&](TPicture* p) { return DrawFatLineTPicture(p, x1, y1, x2, y2, width, 1); });
}

PixelSet Box(int c1, int r1, int c2, int r2) {
  PixelSet out;
  for (int y = r1; y <= r2; ++y)
    for (int x = c1; x <= c2; ++x) out.insert({x, y});
  return out;
}

// Signed distance from (px, py) to the ideal body: the rectangle of the given width centred on
// the segment, with square ends at the end points (negative inside).
double BodyDistance(double px, double py, double x1, double y1, double x2, double y2,
                    double width) {
  const double len = std::hypot(x2 - x1, y2 - y1);
  const double ux = (x2 - x1) / len, uy = (y2 - y1) / len;
  const double along = (px - x1) * ux + (py - y1) * uy;
  const double across = -(px - x1) * uy + (py - y1) * ux;
  const double a = std::max(-along, along - len), b = std::fabs(across) - width / 2;
  if (a <= 0 && b <= 0) return std::max(a, b);
  return std::hypot(std::max(a, 0.0), std::max(b, 0.0));
}

}  // namespace

TEST(FatLine, AxisParallelLinesAreRectangles) {
  EXPECT_EQ(BlackPixels(FatLine(20, 20, 10, 5, 10, 9, 4)), Box(8, 5, 11, 9));
  EXPECT_EQ(BlackPixels(FatLine(20, 20, 10, 5, 10, 9, 5)), Box(8, 5, 12, 9));
  EXPECT_EQ(BlackPixels(FatLine(20, 20, 3, 7, 12, 7, 4)), Box(3, 5, 12, 8));
  EXPECT_EQ(BlackPixels(FatLine(20, 20, 12, 7, 3, 7, 4)), Box(3, 5, 12, 8));
  EXPECT_EQ(BlackPixels(FatLine(20, 20, 10, 9, 10, 5, 4)), Box(8, 5, 11, 9));
  // Cut at the picture's edge.
  EXPECT_EQ(BlackPixels(FatLine(20, 20, 1, -5, 1, 30, 6)), Box(0, 0, 3, 19));
}

TEST(FatLine, DiagonalWorkedExample) {
  FatLineCorners c = FatLineGeometry(10, 10, 30, 30, 4);
  EXPECT_EQ(std::tuple(c.topColumn, c.topRow, c.bottomColumn, c.bottomRow),
            std::tuple(11, 9, 29, 31));
  EXPECT_EQ(std::tuple(c.m1, c.l1, c.r1), std::tuple(11, 9, 14));
  EXPECT_EQ(std::tuple(c.m2, c.l2, c.r2), std::tuple(29, 26, 31));
  EXPECT_EQ(c.bandDx, 20);
  EXPECT_EQ(c.bandDy, 20);
  BitPicture drawn = FatLine(40, 40, 10, 10, 30, 30, 4);
  for (int y = 0; y < 40; ++y) EXPECT_EQ(!RowRuns(drawn, y).empty(), y >= 9 && y <= 31) << y;
  EXPECT_EQ(RowRuns(drawn, 9), (std::vector<std::pair<int, int>>{{11, 11}}));
}

// Every pixel lies within a pixel and a half of the ideal body, every pixel deeper than that
// inside it is set, and the area differs from the body's by less than its perimeter. (Corners
// are rounded to whole pixels, and an edge stepped from a rounded corner can drift by a further
// pixel along a shallow side.)
void ExpectCoversIdealBody(const BitPicture& drawn, int x1, int y1, int x2, int y2, int width,
                           double tolerance = 1.5) {
  for (int y = 0; y < int(drawn.rows); ++y) {
    for (int x = 0; x < int(drawn.columns); ++x) {
      const double d = BodyDistance(x, y, x1, y1, x2, y2, width);
      if (drawn.at(x, y)) {
        ASSERT_LE(d, tolerance) << x1 << "," << y1 << " " << x2 << "," << y2 << " w " << width
                                << " at " << x << "," << y;
      } else {
        ASSERT_GT(d, -tolerance) << x1 << "," << y1 << " " << x2 << "," << y2 << " w " << width
                                 << " at " << x << "," << y;
      }
    }
  }
}

TEST(FatLine, CoversTheIdealBody) {
  std::mt19937 random(14);
  for (int i = 0; i < 400; ++i) {
    const int x1 = 20 + int(random() % 120), y1 = 20 + int(random() % 120);
    const int x2 = 20 + int(random() % 120), y2 = 20 + int(random() % 120);
    const int width = 2 + int(random() % 14);
    // The body's width is computed from the length rounded to a whole pixel, which for lines
    // much shorter than they are wide widens them noticeably.
    if (std::hypot(x2 - x1, y2 - y1) < std::max(8, width)) continue;
    BitPicture drawn = FatLine(160, 160, x1, y1, x2, y2, width);
    ExpectCoversIdealBody(drawn, x1, y1, x2, y2, width);
    const double len = std::hypot(x2 - x1, y2 - y1);
    EXPECT_LT(std::fabs(double(drawn.blackCount()) - len * width), 2 * (len + width)) << i;
  }
}

TEST(FatLine, LinesCrossingTheEdgeKeepTheirPixels) {
  // When the top piece lies inside the picture, the pixels inside are those of the same line in
  // a larger picture. A top piece cut at the edge restarts the middle piece from its rounded
  // corners instead of the stepped edges, and corners are rounded half away from zero, which is
  // not the same on both sides of 0; in those cases only the closeness to the ideal body holds.
  std::mt19937 random(6);
  const int pad = 100;
  int compared = 0;
  for (int i = 0; i < 400; ++i) {
    const int x1 = int(random() % 160) - 50, y1 = int(random() % 160) - 50;
    const int x2 = int(random() % 160) - 50, y2 = int(random() % 160) - 50;
    const int width = 2 + int(random() % 10);
    if (x1 == x2 || y1 == y2 || std::hypot(x2 - x1, y2 - y1) < std::max(8, width)) continue;
    BitPicture small = FatLine(60, 60, x1, y1, x2, y2, width);
    BitPicture large =
        FatLine(60 + 2 * pad, 60 + 2 * pad, x1 + pad, y1 + pad, x2 + pad, y2 + pad, width);
    BitPicture window(60, 60);
    for (int y = 0; y < 60; ++y)
      for (int x = 0; x < 60; ++x) window.set(x, y, large.at(x + pad, y + pad));
    const FatLineCorners c =
        y1 < y2 ? FatLineGeometry(x1, y1, x2, y2, width) : FatLineGeometry(x2, y2, x1, y1, width);
    const bool topInside =
        c.topRow >= c.m1 || (c.l1 >= 0 && c.r1 <= 59 && c.topRow >= 0 && c.m1 - 1 <= 59);
    const bool positive = std::min(x1, x2) > width && std::min(y1, y2) > width;
    if (topInside && positive) {
      ++compared;
      ASSERT_EQ(small, window) << x1 << "," << y1 << " " << x2 << "," << y2 << " w " << width;
    } else {
      // The restart from rounded corners adds up to half a pixel.
      ExpectCoversIdealBody(small, x1, y1, x2, y2, width, 2.0);
    }
  }
  EXPECT_GT(compared, 30);
}

TEST(FatLine, OutsideLinesDrawNothingAndWhiteUndoesBlack) {
  EXPECT_EQ(FatLine(50, 50, -40, 0, -10, 49, 6).blackCount(), 0u);
  EXPECT_EQ(FatLine(50, 50, 60, 0, 90, 49, 6).blackCount(), 0u);
  EXPECT_EQ(FatLine(50, 50, 0, -30, 49, -10, 6).blackCount(), 0u);
  EXPECT_EQ(FatLine(50, 50, 0, 60, 49, 80, 6).blackCount(), 0u);
  EXPECT_EQ(FatLine(50, 50, 5, 5, 40, 40, 0).blackCount(), 0u);
  std::mt19937 random(1);
  for (int i = 0; i < 50; ++i) {
    const int x1 = int(random() % 120) - 10, y1 = int(random() % 120) - 10;
    const int x2 = int(random() % 120) - 10, y2 = int(random() % 120) - 10;
    const int width = 2 + int(random() % 12);
    TPicture* picture = AllocTPicture(100, 100);
    ASSERT_EQ(DrawFatLineTPicture(picture, x1, y1, x2, y2, width, 1), 1);
    ASSERT_EQ(DrawFatLineTPicture(picture, x1, y1, x2, y2, width, 0), 1);
    EXPECT_EQ(ReadPixels(picture).blackCount(), 0u);
    FreeTPicture(picture);
  }
}

TEST(FatLine, HugeCoordinatesStayExactAndQuick) {
  const int big = 2000000000;
  const auto start = std::chrono::steady_clock::now();
  BitPicture drawn = FatLine(64, 64, -big, -big, big, big, 6);
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) {
      const double d = std::fabs(x - y) / std::sqrt(2.0);
      if (drawn.at(x, y)) {
        ASSERT_LE(d, 4.0) << x << "," << y;
      }
      if (d < 2.0) {
        ASSERT_EQ(drawn.at(x, y), 1) << x << "," << y;
      }
    }
  EXPECT_EQ(FatLine(64, 64, -big, 10, big, 11, 4).blackCount(), 64u * 4u);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
}

TEST(FatLine, RefusedWhileRecording) {
  ExpectRefusedWhileRecording("DrawFatLineTPicture", [](TPicture* p) {
    return DrawFatLineTPicture(p, 3, 4, 80, 60, 5, 1);
  });
  ExpectRefusedWhileRecording(
      "DrawFatLineTPicture", [](TPicture* p) { return DrawFatLineTPicture(p, 3, 4, 3, 60, 5, 1); });
  FillBand band{10, 12, 5, 20, 1, 2, 0, 1, 1, 1, 2, 0, 1, 1};
  const std::pair<const char*, int (*)(TPicture*, FillBand*, std::int32_t)> pieces[] = {
      {"FillRhombusTPicture", FillRhombusTPicture},
      {"FillParallelogramTPicture", FillParallelogramTPicture},
      {"ClipAndFillRhombusTPicture", ClipAndFillRhombusTPicture},
      {"ClipAndFillParallelogramTPicture", ClipAndFillParallelogramTPicture},
  };
  for (const auto& piece : pieces) {
    FillBand copy = band;
    auto fill = piece.second;
    ExpectRefusedWhileRecording(piece.first, [&](TPicture* p) { return fill(p, &copy, 1); });
  }
}

TEST(FatLine, FastAndClippingPiecesAgree) {
  std::mt19937 random(10);
  for (int i = 0; i < 200; ++i) {
    FillBand band{};
    band.left = 20 + int(random() % 20);
    band.right = band.left + int(random() % 10);
    band.firstRow = 10 + int(random() % 10);
    band.lastRow = band.firstRow + int(random() % 40);
    band.leftDx = int(random() % 21) - 10;
    band.leftDy = 1 + int(random() % 10);
    band.leftStep = band.leftDx / band.leftDy;
    band.leftRemainder = band.leftDx - band.leftStep * band.leftDy;
    band.leftError = band.leftDx < 0 ? -(band.leftDy / 2) : band.leftDy / 2;
    band.rightDx = int(random() % 21) - 10;
    band.rightDy = 1 + int(random() % 10);
    band.rightStep = band.rightDx / band.rightDy;
    band.rightRemainder = band.rightDx - band.rightStep * band.rightDy;
    band.rightError = band.rightDx < 0 ? -(band.rightDy / 2) : band.rightDy / 2;
    const bool parallel = i % 2;
    FillBand fastBand = band, clipBand = band;
    BitPicture fast = DrawnOnWhite(200, 200, [&](TPicture* p) {
      return parallel ? FillParallelogramTPicture(p, &fastBand, 1)
                      : FillRhombusTPicture(p, &fastBand, 1);
    });
    BitPicture clipped = DrawnOnWhite(200, 200, [&](TPicture* p) {
      return parallel ? ClipAndFillParallelogramTPicture(p, &clipBand, 1)
                      : ClipAndFillRhombusTPicture(p, &clipBand, 1);
    });
    ASSERT_EQ(fast, clipped) << i;
    ASSERT_EQ(std::tuple(fastBand.left, fastBand.right, fastBand.firstRow, fastBand.leftError,
                         fastBand.rightError),
              std::tuple(clipBand.left, clipBand.right, clipBand.firstRow, clipBand.leftError,
                         clipBand.rightError));
    EXPECT_EQ(clipBand.firstRow, band.lastRow + 1);
  }
}

}  // namespace draw_fat_line_test
