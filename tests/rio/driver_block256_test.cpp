#include "raster/rio/driver_block256.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <random>

#include "raster/rio/status.h"
#include "tests/rio/ccitt_test_rows.h"
#include "tests/rio/tiff_builder.h"
#include "tests/support/pbm_bridge.h"
#include "tests/support/temp_file.h"
#include "tests/support/rio/raster_page.h"

namespace rio_driver_block256_test {

namespace {

using namespace ccitt_test;

constexpr int kBlocks = 31;
constexpr std::size_t kData = 1024;

using Bytes = std::vector<std::uint8_t>;

BitPicture SamplePage() {
  std::mt19937 random(10);
  return PictureOf(RandomRows(random, 25, 800), 800);
}

TEST(BlockHeader, WritesFourBlocksAndGroup4LeastSignificantBitFirst) {
  BitPicture page = SamplePage();
  RasterPageWrite written = WriteRasterBytes(page, kBlocks, 300.7, 300.7);
  ASSERT_EQ(written.openStatus, 0);
  EXPECT_EQ(written.closeResult, 0);
  const Bytes& bytes = written.bytes;
  Bytes expected(kData, 0);
  expected[0] = 0x08;
  expected[1] = 0x09;
  expected[2] = 0xFE;  // 510: the data at 2 x 510 + 4
  expected[3] = 0x01;
  expected[4] = 24;
  expected[6] = 3;
  expected[184] = 0x20;  // 800 columns
  expected[185] = 0x03;
  expected[188] = 25;
  expected[192] = 0xD4;  // -300
  expected[193] = 0xFE;
  expected[511] = 3;
  ASSERT_GT(bytes.size(), kData);
  EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + kData), expected);
  EXPECT_EQ(Bytes(bytes.begin() + kData, bytes.end()),
            Encode(Code::G4, RowsOf(page), std::int32_t(page.columns), {.reverseBits = true}));

  RasterPageRead read = ReadRasterBytes(bytes, 0);
  ASSERT_EQ(read.openStatus, 0);
  EXPECT_EQ(read.format, kBlocks);
  EXPECT_EQ(read.status, kRioEndOfPage);
  EXPECT_EQ(read.picture, page);
  EXPECT_EQ(read.xResolution, 300);
  EXPECT_EQ(read.yResolution, 300);

  // A resolution field of 0 or above leaves the resolutions unset.
  Bytes positive = bytes;
  positive[192] = 44;
  positive[193] = 1;
  EXPECT_EQ(ReadRasterBytes(positive, 0).xResolution, 0);
}

TEST(BlockHeader, RefusesPagesItsFieldsCannotHold) {
  BitPicture wide(1, 70000);
  EXPECT_EQ(WriteRasterBytes(wide, kBlocks, 200, 200).openStatus, kRioBadColumns);
}

// A first block for a page of byte-run rows (coding 9) of the given size, data from byte 256.
Bytes ByteRunPage(int columns, int rows, std::uint8_t coding, const Bytes& data) {
  Bytes bytes(256 + data.size(), 0);
  bytes[0] = 0x08;
  bytes[2] = 126;  // data at 256
  bytes[4] = coding;
  bytes[184] = std::uint8_t(columns);
  bytes[188] = std::uint8_t(rows);
  std::copy(data.begin(), data.end(), bytes.begin() + 256);
  return bytes;
}

TEST(BlockHeader, ByteRunRows) {
  struct Case {
    const char* name;
    Bytes data;
    int rows;
    std::vector<Row> expected;
    int status;
  };
  const Case cases[] = {
      {"a repeated byte", {0xC2, 0x00}, 1, {{0, 16}}, kRioEndOfPage},
      {"inverted literal bytes", {0x0F, 0x01}, 1, {{0, 4, 8, 15}}, kRioEndOfPage},
      // A count past the row's end: the rest of the item is dropped, the next row follows.
      {"count past the row", {0xC5, 0x00, 0xC1, 0xFF, 0xC1, 0x00}, 2, {{0, 16}, {8, 16}},
       kRioEndOfPage},
      {"data ending early", {0xC1, 0x00}, 1, {}, kRioUnexpectedEof},
  };
  for (const Case& c : cases) {
    RasterPageRead read = ReadRasterBytes(ByteRunPage(16, c.rows, 9, c.data), 0);
    ASSERT_EQ(read.openStatus, 0) << c.name;
    EXPECT_EQ(read.status, c.status) << c.name;
    EXPECT_EQ(read.picture, PictureOf(c.expected, 16)) << c.name;
  }
  RasterPageRead unsupported = ReadRasterBytes(ByteRunPage(16, 1, 65, {0xC2, 0x00}), 0);
  EXPECT_EQ(unsupported.openStatus, 0);
  EXPECT_EQ(unsupported.status, kRioNotImplemented);
  RasterPageRead unknown = ReadRasterBytes(ByteRunPage(16, 2, 3, {}), 0);
  EXPECT_EQ(unknown.status, kRioEndOfPage);
  EXPECT_EQ(unknown.picture, BitPicture(2, 16));
}

// The byte-run coder the writer holds for coding 9 writes PackBits: libtiff decodes its rows.
TEST(BlockHeader, ByteRunCoderWritesPackBits) {
  auto coded = [](const Bytes& row) {
    RastScratchScope scope;
    std::FILE* file = std::tmpfile();
    Stream* stream = rioOpenStream(file, "w");
    rioPackBitsRow(stream, row.data(), std::int32_t(row.size()));
    EXPECT_EQ(rioCloseStream(stream), 1);
    Bytes bytes = FileBytes(file);
    std::fclose(file);
    return bytes;
  };
  EXPECT_EQ(coded({0xAA, 0xAA, 0xAA, 0x12, 0x34}), (Bytes{0xFE, 0xAA, 0x01, 0x12, 0x34}));
  EXPECT_EQ(coded({1, 2, 2, 3}), (Bytes{0x03, 1, 2, 2, 3}));
  Bytes long_run(300, 0xFF);
  EXPECT_EQ(coded(long_run), (Bytes{0x81, 0xFF, 0x81, 0xFF, 0xD5, 0xFF}));

  if (!ToolAvailable("tifftopnm")) GTEST_SKIP() << "libtiff-tools (tifftopnm) not installed";
  // Rows of long runs, short runs and literals longer than one group.
  std::mt19937 random(9);
  BitPicture page(40, 1600);
  for (std::uint32_t y = 0; y < page.rows; ++y) {
    for (std::uint32_t x = 0; x < page.columns; ++x) {
      const bool noise = (x / 8) % 300 < 160;
      page.set(x, y, noise ? int(random() % 2) : int((x / 640 + y) % 2));
    }
  }
  Bytes strip;
  for (std::uint32_t y = 0; y < page.rows; ++y) {
    Bytes packed((page.columns + 7) / 8, 0);
    for (std::uint32_t x = 0; x < page.columns; ++x) {
      if (page.at(x, y)) packed[x / 8] |= std::uint8_t(0x80 >> (x % 8));
    }
    Bytes row = coded(packed);
    strip.insert(strip.end(), row.begin(), row.end());
  }
  tiff_test::TiffBuilder tiff;
  tiff.Page(page.columns, page.rows, 32773).Short(262, {0}).Long(278, {page.rows});
  TempFile file(".tif");
  ASSERT_TRUE(WriteFileBytes(file.path(), tiff.Segments({strip}).Build()));
  std::optional<BitPicture> theirs = PbmFromCommand("tifftopnm '" + file.path() + "' 2>/dev/null");
  ASSERT_TRUE(theirs.has_value());
  EXPECT_EQ(*theirs, page);
}

}  // namespace

}  // namespace rio_driver_block256_test
