#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <random>

#include "raster/cleantool/despeckle.h"
#include "raster/cleantool/deskew.h"
#include "raster/picture/rast_error.h"
#include "platform/heap/win32_heap.h"
#include "raster/picture/scratch_heap.h"
#include "tests/cleantool/despeckle_pages.h"
#include "tests/cleantool/letter_page.h"
#include "tests/support/sanitizer_sample.h"

namespace cleantool_despeckle_spread_test {

namespace {

// Rows of character boxes inside [x0, x1] x [y0, y1], turned by the angle about (cx, cy).
void DrawTurnedText(BitPicture& page, int dpi, int x0, int y0, int x1, int y1, double degrees,
                    unsigned seed) {
  std::mt19937 rng{seed};
  const double cx = (x0 + x1) / 2.0, cy = (y0 + y1) / 2.0;
  const double c = std::cos(Radians(degrees)), s = std::sin(Radians(degrees));
  const int pitch = dpi / 6, height = dpi / 10;
  for (int y = y0; y + height <= y1; y += pitch) {
    for (int x = x0; x < x1;) {
      const int w = dpi / 30 + int(rng() % unsigned(dpi / 20));
      const double top = y + (rng() % 3 == 0 ? 0 : height / 4);
      const double us[4] = {double(x), double(std::min(x + w, x1)), double(std::min(x + w, x1)), double(x)};
      const double vs[4] = {top, top, double(y + height), double(y + height)};
      double px[4], py[4];
      for (int k = 0; k < 4; ++k) {
        px[k] = cx + (us[k] - cx) * c - (vs[k] - cy) * s;
        py[k] = cy + (us[k] - cx) * s + (vs[k] - cy) * c;
      }
      FillQuad(page, px, py);
      x += w + dpi / 50 + int(rng() % unsigned(dpi / 15));
    }
  }
}

// An open book side by side: two pages of text turned by their own angles and a dark crease
// between them.
BitPicture BookSpread(int dpi, double leftDegrees, double rightDegrees, double longerInches = 17,
                      double shorterInches = 11) {
  const int longer = int(longerInches * dpi), shorter = int(shorterInches * dpi), half = longer / 2;
  BitPicture page{std::uint32_t(shorter), std::uint32_t(longer)};
  DrawTurnedText(page, dpi, dpi, dpi, half - dpi, shorter - dpi, leftDegrees, 1);
  DrawTurnedText(page, dpi, half + dpi, dpi, longer - dpi, shorter - dpi, rightDegrees, 2);
  synthetic::Fill(page, half - dpi / 14, dpi / 3, half + dpi / 14, shorter - dpi / 3);
  return page;
}

// Box of the black pixels of the columns [x0, x1).
TruthBox InkBox(const BitPicture& p, int x0, int x1) {
  TruthBox b{x1, int(p.rows), -1, -1};
  for (int y = 0; y < int(p.rows); ++y)
    for (int x = x0; x < x1; ++x)
      if (p.at(x, y)) synthetic::Grow(b, x, y, x, y);
  return b;
}

// The spread is first deskewed whole, about its centre, then each page about its own window's
// centre: the pages come back straight and undistorted, moved only as far as the whole-page turn
// moves their centres.
// The skew left in the columns [x0, x1) of the page, in degrees.
double ResidualDegrees(const BitPicture& result, int x0, int x1, int dpi) {
  BitPicture page(result.rows, std::uint32_t(x1 - x0));
  for (std::uint32_t y = 0; y < result.rows; ++y)
    for (int x = x0; x < x1; ++x) page.set(std::uint32_t(x - x0), y, result.at(std::uint32_t(x), y));
  TPicture* check = MakePicture(page);
  check->columnDpi = check->rowDpi = float(dpi);
  double angle = 0;
  TPicture* again = Deskew(check, &angle);
  if (again != nullptr && again != check) FreeTPicture(again);
  FreeTPicture(check);
  return Degrees(angle);
}

// The page cleaned in mode 1, as the picture now holding it.
BitPicture Cleaned(const BitPicture& page, int dpi) {
  TPicture* picture = MakePicture(page);
  picture->columnDpi = picture->rowDpi = float(dpi);
  TPicture* cleaned = Despeckle(picture, nullptr, 1);
  if (cleaned != nullptr && cleaned != picture) FreeTPicture(picture);
  TPicture* result = cleaned != nullptr ? cleaned : picture;
  BitPicture pixels = ReadPixels(result);
  FreeTPicture(result);
  return pixels;
}

// Only spreads of size class 2 and below, and of class 1 below 13 inches, are split at the gutter;
// the others are deskewed whole, so one page keeps part of its skew.
TEST(DespeckleSpread, OnlyModerateSizesAreSplit) {
  struct Case {
    double longer, shorter;
    bool split;
  };
  const int dpi = 150;
  for (const Case c : {Case{17, 11, true}, Case{12.9, 8.5, true}, Case{13.2, 8.5, false}, Case{21, 13, false}}) {
    RastScratchScope scope;
    const BitPicture result = Cleaned(BookSpread(dpi, 1.2, -0.8, c.longer, c.shorter), dpi);
    const int half = int(c.longer * dpi) / 2, margin = dpi / 2;
    const double left = ResidualDegrees(result, 0, half - margin, dpi);
    const double right = ResidualDegrees(result, half + margin, int(result.columns), dpi);
    std::printf("[spread %.1f x %.1f in] residual skew %.2f and %.2f degrees\n", c.longer, c.shorter, left, right);
    // Pages turned apart come back within a fraction of a degree; a whole-page turn leaves one page
    // about two degrees off.
    const bool straight = std::fabs(left) < 0.5 && std::fabs(right) < 0.5;
    EXPECT_EQ(straight, c.split) << c.longer;
  }
}

TEST(DespeckleSpread, PagesTurnedApartAreStraightenedAndPutBack) {
  RastScratchScope scope;
  const int dpi = 200;
  const BitPicture straight = BookSpread(dpi, 0, 0);
  const BitPicture turned = BookSpread(dpi, 1.2, -0.8);
  TPicture* picture = MakePicture(turned);
  picture->columnDpi = picture->rowDpi = float(dpi);
  rastClearLastError();
  // A page of 14 inches or more comes back deskewed as a new picture.
  TPicture* cleaned = Despeckle(picture, nullptr, 1);
  ASSERT_NE(cleaned, nullptr);
  if (cleaned != picture) FreeTPicture(picture);
  picture = cleaned;
  EXPECT_EQ(rastGetLastError(), 0);
  const BitPicture result = ReadPixels(picture);
  const int half = 17 * dpi / 2, margin = dpi / 2;
  // How far the whole-page turn (the mean of the two angles at most) moves a page's centre.
  const double wholeTurnShift = (half / 2.0) * std::sin(Radians(1.2));
  for (int k = 0; k < 2; ++k) {
    const int x0 = k == 0 ? 0 : half + margin, x1 = k == 0 ? half - margin : int(result.columns);
    const TruthBox want = InkBox(straight, x0, x1), got = InkBox(result, x0, x1);
    const double residual = ResidualDegrees(result, x0, x1, dpi);
    const double shiftX = (got.xmin + got.xmax - want.xmin - want.xmax) / 2.0;
    const double shiftY = (got.ymin + got.ymax - want.ymin - want.ymax) / 2.0;
    std::printf("[spread page %d] straight box %d %d %d %d, cleaned %d %d %d %d; residual angle %.3f deg; "
                "centre moved %.1f %.1f px\n", k + 1, want.xmin, want.ymin, want.xmax, want.ymax, got.xmin,
                got.ymin, got.xmax, got.ymax, residual, shiftX, shiftY);
    EXPECT_LT(std::fabs(residual), 0.05) << k;
    EXPECT_NEAR(got.xmax - got.xmin, want.xmax - want.xmin, 3) << k;
    EXPECT_NEAR(got.ymax - got.ymin, want.ymax - want.ymin, 3) << k;
    EXPECT_LE(std::fabs(shiftX), 2.0) << k;
    EXPECT_LE(std::fabs(shiftY), wholeTurnShift + 2.0) << k;
  }
  FreeTPicture(picture);
}

// Whatever allocation fails on the way through a spread, neither page is left out: the page
// answered holds both halves, cleaned or as they were.
TEST(DespeckleSpread, MemoryShortageNeverLosesAPage) {
  const int dpi = 200;
  const BitPicture turned = BookSpread(dpi, 1.2, -0.8);
  const int half = 17 * dpi / 2;
  std::size_t inkLeft = 0, inkRight = 0;
  for (std::uint32_t y = 0; y < turned.rows; ++y)
    for (std::uint32_t x = 0; x < turned.columns; ++x) (int(x) < half - dpi / 2 ? inkLeft : inkRight) += turned.at(x, y);
  int reported = 0;
  for (std::uint64_t n = 1;; n += 1 + n / 6) {
    if (!FailsAllocationInSample(n)) continue;
    RastScratchScope scope;
    const std::uint64_t heaps = heapfault::LiveHeaps();
    TPicture* picture = MakePicture(turned);
    picture->columnDpi = picture->rowDpi = float(dpi);
    rastClearLastError();
    heapfault::FailNthAllocation(n);
    TPicture* cleaned = Despeckle(picture, nullptr, 1);
    const bool hit = heapfault::AttemptedAllocations() >= n;
    heapfault::FailNthAllocation(0);
    TPicture* result = cleaned != nullptr ? cleaned : picture;
    const BitPicture pixels = ReadPixels(result);
    std::size_t left = 0, right = 0;
    for (std::uint32_t y = 0; y < pixels.rows; ++y)
      for (std::uint32_t x = 0; x < pixels.columns; ++x) (int(x) < half - dpi / 2 ? left : right) += pixels.at(x, y);
    EXPECT_GT(left, inkLeft * 9 / 10) << n;
    EXPECT_GT(right, inkRight * 8 / 10) << n;
    reported += rastGetLastError() == 1;
    if (cleaned != nullptr && cleaned != picture) FreeTPicture(cleaned);
    FreeTPicture(picture);
    EXPECT_EQ(heapfault::LiveHeaps(), heaps) << n;
    if (!hit) break;
  }
  EXPECT_GT(reported, 0);
}

}  // namespace

}  // namespace cleantool_despeckle_spread_test
