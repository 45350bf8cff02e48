// Page cleaning of scans whose dark photograph touches the scanner's black band: the band goes,
// the photograph stays whole.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

#include "raster/cleantool/despeckle.h"
#include "raster/picture/scratch_heap.h"
#include "tests/support/picture_model.h"

namespace cleantool_despeckle_photo_test {

namespace {

struct Box {
  std::uint32_t x0, y0, x1, y1;  // inclusive
};

void Fill(BitPicture& page, const Box& b) {
  for (std::uint32_t y = b.y0; y <= b.y1; ++y)
    for (std::uint32_t x = b.x0; x <= b.x1; ++x) page.set(x, y, 1);
}

std::size_t BlackIn(const BitPicture& page, const Box& b) {
  std::size_t count = 0;
  for (std::uint32_t y = b.y0; y <= b.y1; ++y)
    for (std::uint32_t x = b.x0; x <= b.x1; ++x) count += std::size_t(page.at(x, y));
  return count;
}

// What the cleaning erased: the page it deskewed (before cleaning) less the cleaned page.
BitPicture Erased(const BitPicture& page, int dpi) {
  RastScratchScope scratch;
  TPicture* picture = MakePicture(page);
  picture->columnDpi = picture->rowDpi = float(dpi);
  TPicture* before = MakePicture(BitPicture(page.rows, page.columns));
  TPicture* cleaned = Despeckle(picture, before, 1);
  EXPECT_NE(cleaned, nullptr);
  const BitPicture erased = cleaned != nullptr ? AndNot(ReadPixels(before), ReadPixels(cleaned)) : page;
  if (cleaned != nullptr && cleaned != picture) FreeTPicture(cleaned);
  FreeTPicture(picture);
  FreeTPicture(before);
  return erased;
}

// A landscape magazine page at 300 dpi: the scanner's band along the bottom and the right edge,
// rows of letters, and a dark halftone photograph in the lower left that runs into the band.
TEST(DespecklePhoto, DarkPhotographJoinedToTheScannerBandStaysWhole) {
  BitPicture page(2550, 3312);
  const Box bottomBand{0, 2240, 3311, 2549}, rightBand{3240, 0, 3311, 2549};
  const Box photo{0, 860, 799, 2239};
  Fill(page, bottomBand);
  Fill(page, rightBand);
  for (std::uint32_t y = photo.y0; y <= photo.y1; ++y)
    for (std::uint32_t x = photo.x0; x <= photo.x1; ++x)
      if (x % 6 > 1 || y % 6 > 1) page.set(x, y, 1);
  for (std::uint32_t row = 0; row < 40; ++row)
    for (std::uint32_t x = 900; x + 24 < 3200; x += 36) Fill(page, Box{x, 150 + 50 * row, x + 24, 180 + 50 * row});
  const BitPicture erased = Erased(page, 300);
  EXPECT_EQ(BlackIn(erased, photo), 0u);
  // The bands are the scan's and go.
  EXPECT_GE(BlackIn(erased, Box{0, 2250, 3230, 2549}), std::size_t(0.99 * 3231 * 300));
  EXPECT_GE(BlackIn(erased, Box{3250, 0, 3311, 2230}), std::size_t(0.99 * 62 * 2231));
}

// The same on a real spread: a dark photograph of people near the lower scanner band. A few of
// its loose halftone dots may go as specks; no block of it goes with the band.
TEST(DespecklePhoto, RealSpreadKeepsItsPhotograph) {
  const std::string path = std::string(JOV_SHARED_DIR) + "/testdata/real/unlv-8071_093.tif";
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(("tifftopnm '" + path + "' 2>/dev/null").c_str(), "r"), pclose);
  char magic[3] = {};
  unsigned columns = 0, rows = 0;
  if (!pipe || std::fscanf(pipe.get(), "%2s %u %u", magic, &columns, &rows) != 3 ||
      std::string(magic) != "P4") {
    GTEST_SKIP() << "needs " << path << " (../shared/testdata) and tifftopnm";
  }
  std::fgetc(pipe.get());
  BitPicture page(rows, columns);
  const std::uint32_t bytes = (columns + 7) / 8;
  std::string row(bytes, '\0');
  for (std::uint32_t y = 0; y < rows; ++y) {
    ASSERT_EQ(std::fread(row.data(), 1, bytes, pipe.get()), bytes);
    for (std::uint32_t x = 0; x < columns; ++x) page.set(x, y, (row[x / 8] >> (7 - x % 8)) & 1);
  }
  const Box photo{0, 850, 849, 2229};
  const std::size_t photoBlack = BlackIn(page, photo);
  const BitPicture erased = Erased(page, 300);
  EXPECT_LT(BlackIn(erased, photo), photoBlack / 50) << "of " << photoBlack;
  // The scanner's band below it goes.
  EXPECT_GE(BlackIn(erased, Box{0, 2300, 3200, 2549}), std::size_t(0.9 * 3201 * 250));
}

}  // namespace

}  // namespace cleantool_despeckle_photo_test
