#include "raster/rio/driver_fixed_page.h"

#include <gtest/gtest.h>

#include "raster/rio/status.h"
#include "tests/support/rio/raster_page.h"

namespace rio_driver_fixed_page_test {

namespace {

constexpr int kFixedPage = 30;

struct Variant {
  const char* name;
  std::uint8_t mark[2];
  std::uint32_t columns;
  std::uint32_t rows;
  std::size_t dataAt;
  std::size_t black;
};

const Variant kVariants[] = {
    {"large", {0xFF, 0xFF}, 6976, 4524, 869, 13},
    // The small page's pixels start at the mark: its first eight pixels are black.
    {"small", {0xFF, 0x00}, 6736, 4500, 839, 21},
};

// A fixture: byte 0 is 18, the mark at 839 and 840, the first three rows: a black run reaching
// the last column, a white row, a black pixel at column 0; the file ends after them.
std::vector<std::uint8_t> Fixture(const Variant& variant) {
  std::vector<std::uint8_t> bytes(variant.dataAt, 0);
  bytes[0] = 18;
  std::size_t rowBytes = (variant.columns + 7) / 8;
  std::vector<std::uint8_t> rows(3 * rowBytes, 0);
  rows[rowBytes - 2] = 0x0F;
  rows[rowBytes - 1] = 0xFF;
  rows[2 * rowBytes] = 0x80;
  bytes.insert(bytes.end(), rows.begin(), rows.end());
  bytes[839] = variant.mark[0];
  bytes[840] = variant.mark[1];
  return bytes;
}

TEST(FixedPage, ReadsBothSizesAndWhitensMissingRows) {
  for (const Variant& variant : kVariants) {
    // Detected, and named (the large page).
    for (int format : {0, variant.rows == 4524 ? kFixedPage : 0}) {
      RasterPageRead read = ReadRasterBytes(Fixture(variant), format);
      ASSERT_EQ(read.openStatus, 0) << variant.name;
      EXPECT_EQ(read.format, kFixedPage);
      EXPECT_EQ(read.status, kRioEndOfPage) << variant.name;
      EXPECT_EQ(read.xResolution, 0);
      ASSERT_EQ(read.picture.rows, variant.rows) << variant.name;
      ASSERT_EQ(read.picture.columns, variant.columns) << variant.name;
      EXPECT_EQ(read.picture.blackCount(), variant.black) << variant.name;
      EXPECT_EQ(read.picture.at(variant.columns - 1, 0), 1) << variant.name;
      EXPECT_EQ(read.picture.at(variant.columns - 12, 0), 1) << variant.name;
      EXPECT_EQ(read.picture.at(0, 2), 1) << variant.name;
    }
  }
  // Too short to hold the mark: the small page, all white.
  RasterPageRead tiny = ReadRasterBytes({18, 0, 0, 0, 0, 0}, 0);
  EXPECT_EQ(tiny.status, kRioEndOfPage);
  EXPECT_EQ(tiny.picture.columns, 6736u);
  EXPECT_EQ(tiny.picture.blackCount(), 0u);
}

TEST(FixedPage, WritingIsRefused) {
  EXPECT_EQ(WriteRasterBytes(BitPicture(2, 8), kFixedPage, 200, 200).openStatus,
            kRioNotImplemented);
}

}  // namespace

}  // namespace rio_driver_fixed_page_test
