// JDL plotter streams, write-only: Express (11) and 4000E (28), byte for byte, with their rows
// decoded again so the pixels are checked.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "tests/support/rio/device_rows.h"
#include "tests/support/rio/raster_page.h"

namespace rio_driver_jdl_test {

namespace {

constexpr int kExpress = 11;
constexpr int kJdl4000 = 28;

// Neither the picture's size nor its resolution appears in these bytes, so the same constant
// serves the 20-column and the 2100-column test.
const Bytes kExpressHeader = {0x1B, 0x0D, 0x50, 0x1B, 0x7A, 0x4D, 0x01};
const Bytes kExpressEnd = {0x1B, 0x19, 0x52};

// Builds the expected 4000E header. Dots and rows are stored low byte first. The caller passes
// dots already rounded up to whole bytes, and pageSizes as finished text, width before height,
// with its closing colon.
Bytes Jdl4000Header(std::uint32_t dots, std::uint32_t rows, const std::string& pageSizes) {
  Bytes bytes = {0x1B, 0x2A, 0x40, 0x1B, 0x2F, 0x40, 'J', 'D', 'R', 'L', ':', 0x1B, 0x2A, 0x48,
                 std::uint8_t(dots), std::uint8_t(dots >> 8), 0x1B, 0x2A, 0x49, std::uint8_t(rows),
                 std::uint8_t(rows >> 8), 0x1B, 0x2F, 0x41, '0', ',', '0', ','};
  return Concat(Concat(bytes, TextBytes(pageSizes)), {0x1B, 0x2A, 0x45, 0x01, 0x1B, 0x2A, 0x51});
}

const Bytes kJdl4000End = {0x1B, 0x2A, 0x5A};

TEST(Jdl, ExpressStream) {
  BitPicture page = PictureOfRuns(20, {{0, 1, 19, 20}, {}});
  RasterPageWrite written = WriteRasterBytes(page, kExpress, 200, 200);
  ASSERT_EQ(written.openStatus, 0);
  EXPECT_EQ(written.closeResult, 0);
  Bytes expected = kExpressHeader;
  // Twenty columns take 3 bytes, counted low byte first as 03 00. Pixel 0 is the top bit of the
  // first byte, 80; pixel 19 is 3 places below the top bit of the third byte, 10.
  expected = Concat(expected, {0x1B, 0x67, 0x49, 0x01, 0x03, 0x00, 0x80, 0x00, 0x10, 0x0D, 0x1B, 0x76});
  // An empty row is still written in full, with its count and its zero bytes.
  expected = Concat(expected, {0x1B, 0x67, 0x49, 0x01, 0x03, 0x00, 0x00, 0x00, 0x00, 0x0D, 0x1B, 0x76});
  EXPECT_EQ(written.bytes, Concat(expected, kExpressEnd));
}

TEST(Jdl, ExpressRowsDecodeToThePicture) {
  std::mt19937 random(11);
  BitPicture page = RandomBlockPicture(21, 2100, random);  // 263 bytes a row: a two-byte count
  RasterPageWrite written = WriteRasterBytes(page, kExpress, 0, 0);
  // Command, count, pixels and closing bytes. Rows are not compressed, so row y starts at a fixed
  // offset.
  const std::size_t rowBytes = 4 + 2 + 263 + 3;
  // The exact size is asserted first because the loop below takes raw pointers into the buffer.
  ASSERT_EQ(written.bytes.size(), kExpressHeader.size() + 21 * rowBytes + kExpressEnd.size());
  BitPicture decoded(21, 2100);
  for (std::uint32_t y = 0; y < 21; ++y) {
    const std::uint8_t* row = written.bytes.data() + kExpressHeader.size() + y * rowBytes;
    ASSERT_EQ(row[4] | row[5] << 8, 263);
    SetRowFromPacked(decoded, y, Bytes(row + 6, row + 6 + 263));
  }
  EXPECT_EQ(decoded, page);
}

TEST(Jdl, Jdl4000Stream) {
  // 10 columns: 2 bytes a row, a raster 16 dots wide; 300 rows are written as 2C 01.
  BitPicture page(300, 10);
  // Column 9 is the second bit of the second byte, 40. The row's two bytes differ, so each needs
  // its own pair: 00 00, then 00 40.
  page.set(9, 0, 1);
  RasterPageWrite written = WriteRasterBytes(page, kJdl4000, 400, 400);
  ASSERT_EQ(written.openStatus, 0);
  Bytes expected = Jdl4000Header(16, 300, "83,83:");
  expected = Concat(expected, {0x00, 0x00, 0x00, 0x40});
  for (int y = 1; y < 300; ++y) expected = Concat(expected, {0x01, 0x00});
  EXPECT_EQ(written.bytes, Concat(expected, kJdl4000End));
}

TEST(Jdl, Jdl4000PageSizesAndPairs) {
  struct Case {
    std::uint32_t rows, columns;
    double across, down;
    std::string sizes;
  };
  // Tenths of an inch after adding 0.09 inch, at least 83; no resolution means 200 dpi.
  for (const Case& c : std::vector<Case>{{4400, 3400, 400, 400, "85,110:"},
                                         {100, 1000, 400, 400, "83,83:"},
                                         {2200, 1700, 0, 0, "85,110:"}}) {
    // One row is enough here, since only the header is compared. For 3400 columns at 400 dpi the
    // width is 8.5 + 0.09 = 8.59 inches, cut to 85 tenths.
    RasterPageWrite written = WriteRasterBytes(BitPicture(c.rows, c.columns), kJdl4000, c.across,
                                               c.down, 1);
    // The header gives the width in whole bytes: 1700 columns take 213 bytes, so 1704 dots.
    Bytes header = Jdl4000Header((c.columns + 7) / 8 * 8, c.rows, c.sizes);
    ASSERT_GE(written.bytes.size(), header.size());
    EXPECT_EQ(Bytes(written.bytes.begin(), written.bytes.begin() + header.size()), header) << c.sizes;
  }
  // A row of 3 bytes 00 00 F0, and 600 equal bytes split into pairs of at most 256 bytes.
  struct RowCase {
    BitPicture row;
    // Each pair is a repeat count less one, then the byte. 600 bytes split as 256 + 256 + 88,
    // which gives the counts FF, FF and 57.
    Bytes pairs;
  };
  for (const RowCase& c : std::vector<RowCase>{{PictureOfRuns(24, {{16, 20}}), {0x01, 0x00, 0x00, 0xF0}},
                                              {PictureOfRuns(4800, {{0, 4800}}), {0xFF, 0xFF, 0xFF, 0xFF, 0x57, 0xFF}},
                                              {BitPicture(1, 4800), {0xFF, 0x00, 0xFF, 0x00, 0x57, 0x00}}}) {
    RasterPageWrite written = WriteRasterBytes(c.row, kJdl4000, 200, 200);
    // The picture has one row, so its pairs stand right before the end bytes and can be cut out by
    // counting back, without the header's length.
    Bytes body(written.bytes.end() - kJdl4000End.size() - c.pairs.size(), written.bytes.end() - kJdl4000End.size());
    EXPECT_EQ(body, c.pairs);
  }
}

TEST(Jdl, Jdl4000RowsDecodeToThePicture) {
  std::mt19937 random(28);
  BitPicture page = RandomBlockPicture(40, 3000, random);
  RasterPageWrite written = WriteRasterBytes(page, kJdl4000, 300, 300);
  const Bytes header = Jdl4000Header(3000, 40, "100,83:");
  ASSERT_EQ(Bytes(written.bytes.begin(), written.bytes.begin() + header.size()), header);
  std::size_t at = header.size();
  BitPicture decoded(40, 3000);
  for (std::uint32_t y = 0; y < 40; ++y) {
    Bytes row;
    while (row.size() < 375) {
      // Both bytes of the pair must exist before they are read; a short stream fails here instead
      // of running past the buffer.
      ASSERT_LT(at + 1, written.bytes.size());
      // The addition is done in int, so a stored FF gives 256 copies and does not wrap to 0.
      row.insert(row.end(), written.bytes[at] + 1, written.bytes[at + 1]);
      at += 2;
    }
    // Exactly 375 bytes means that no pair runs on from one row into the next, even where the
    // bytes on both sides are equal.
    ASSERT_EQ(row.size(), 375u);
    SetRowFromPacked(decoded, y, row);
  }
  // After the last row only the end bytes may be left.
  EXPECT_EQ(Bytes(written.bytes.begin() + at, written.bytes.end()), kJdl4000End);
  EXPECT_EQ(decoded, page);
}

TEST(Jdl, Refusals) {
  for (int format : {kExpress, kJdl4000}) {
    // Both formats are write-only, so opening one for reading gives -16 whatever the data. On
    // writing, -15 stands for a bad row count and -14 for a bad column count.
    EXPECT_EQ(ReadRasterBytes({0x1B}, format).openStatus, -16);
    EXPECT_EQ(WriteRasterBytes(BitPicture(0, 8), format, 0, 0).openStatus, -15);
    EXPECT_EQ(WriteRasterBytes(BitPicture(8, 0), format, 0, 0).openStatus, -14);
  }
  // Sizes the 16-bit fields cannot hold are refused instead of wrapping.
  EXPECT_EQ(WriteRasterBytes(BitPicture(1, 524281), kExpress, 0, 0, 0).openStatus, -14);
  // 524280 columns are 65535 bytes, the largest count two bytes can hold; one more column would
  // need 65536.
  EXPECT_EQ(WriteRasterBytes(BitPicture(1, 524280), kExpress, 0, 0, 0).openStatus, 0);
  EXPECT_EQ(WriteRasterBytes(BitPicture(1, 65529), kJdl4000, 0, 0, 0).openStatus, -14);
  // The limit applies to the rounded width: 65528 is a multiple of 8 and fits, while 65529 would
  // round up to 65536 dots.
  EXPECT_EQ(WriteRasterBytes(BitPicture(1, 65528), kJdl4000, 0, 0, 0).openStatus, 0);
  EXPECT_EQ(WriteRasterBytes(BitPicture(65536, 8), kJdl4000, 0, 0, 0).openStatus, -15);
}

}  // namespace

}  // namespace rio_driver_jdl_test
