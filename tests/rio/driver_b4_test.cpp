#include "raster/rio/driver_b4.h"

#include <gtest/gtest.h>

#include <random>

#include "raster/rio/status.h"
#include "tests/rio/tiled_test_support.h"
#include "tests/support/rio/raster_page.h"

namespace rio_driver_b4_test {

namespace {

using namespace tiled_test;

constexpr int kB4 = 33;

BitPicture SamplePage() {
  std::mt19937 random(33);
  return RandomBlockPicture(530, 1030, random);
}

TEST(B4Format, RoundTripAndHeader) {
  BitPicture page = SamplePage();
  RasterPageWrite written = WriteRasterBytes(page, kB4, 0, 0);
  ASSERT_EQ(written.closeResult, 0);
  // A resolution of 0 goes out as 200.
  EXPECT_EQ(written.xResolution, 200);
  EXPECT_EQ(written.yResolution, 200);
  const Bytes& bytes = written.bytes;
  EXPECT_EQ(GetLittle(bytes, 0, 4), 128u);
  EXPECT_EQ(GetLittle(bytes, 4, 2), 530u);
  EXPECT_EQ(GetLittle(bytes, 6, 2), 129u);
  EXPECT_EQ(GetBig(bytes, 8, 4), 128u + 4 * 6);
  EXPECT_EQ(GetLittle(bytes, 12, 2), 6u);
  EXPECT_EQ(GetBig(bytes, 28, 2), 1u);
  EXPECT_EQ(bytes[36], 4);
  EXPECT_EQ(GetBig(bytes, 121, 2), 200u);
  for (std::uint32_t k = 0; k < 6; ++k) EXPECT_EQ(GetLittle(bytes, 128 + 4 * k, 2), k);

  // Detection takes the file for a C4 file; named, it reads as B4 with its resolution.
  EXPECT_EQ(ReadRasterBytes(bytes, 0).format, 32);
  RasterPageRead read = ReadRasterBytes(bytes, kB4);
  ASSERT_EQ(read.openStatus, 0);
  EXPECT_EQ(read.status, kRioEndOfPage);
  EXPECT_EQ(read.picture, Widened(page, 1032));
  EXPECT_EQ(read.xResolution, 200);
  ASSERT_EQ(read.extension.size(), 83u);
  EXPECT_EQ(std::string(read.extension.begin(), read.extension.begin() + 3), std::string("B4\0", 3));
  EXPECT_EQ(GetBig(WriteRasterBytes(page, kB4, 300.9, 300.9).bytes, 121, 2), 300u);
}

TEST(B4Format, LibtiffDecodesEveryTile) {
  if (!Fax2TiffPresent()) GTEST_SKIP() << "libtiff-tools not installed";
  BitPicture page = SamplePage();
  Bytes bytes = WriteRasterBytes(page, kB4, 300, 300).bytes;
  std::size_t offset = 128 + 4 * 6;
  for (std::uint32_t k = 0; k < 6; ++k) {
    std::int32_t size = std::int16_t(GetLittle(bytes, 128 + 4 * k + 2, 2));
    ASSERT_GT(size, 0);
    Bytes tile(bytes.begin() + std::ptrdiff_t(offset), bytes.begin() + std::ptrdiff_t(offset) + size);
    std::optional<BitPicture> theirs = DecodeWithFax2Tiff(tile, 512, 512);
    ASSERT_TRUE(theirs.has_value()) << "tile " << k;
    EXPECT_EQ(*theirs, Region(page, 512 * (k % 3), 512 * (k / 3), 512, 512)) << "tile " << k;
    offset += std::size_t(size);
  }
}

TEST(B4Format, CheckerboardTilesAreStoredRaw) {
  BitPicture page = Checkerboard(520, 600);
  RasterPageWrite written = WriteRasterBytes(page, kB4, 200, 200);
  ASSERT_EQ(written.closeResult, 0);
  // The full tile is stored raw: 32768 as a signed 16-bit size is 0 or less. The narrow tiles
  // code small enough.
  EXPECT_EQ(GetLittle(written.bytes, 128 + 2, 2), 0x8000u);
  std::size_t end = 128 + 16 + 32768;
  for (std::size_t k = 1; k < 4; ++k) {
    std::int32_t size = std::int16_t(GetLittle(written.bytes, 128 + 4 * k + 2, 2));
    EXPECT_GT(size, 0);
    end += std::size_t(size);
  }
  EXPECT_EQ(written.bytes.size(), end);
  RasterPageRead read = ReadRasterBytes(written.bytes, kB4);
  EXPECT_EQ(read.status, kRioEndOfPage);
  EXPECT_EQ(read.picture, page);
}

TEST(B4Format, OffsetsFromTheHeaderAndFormatWord) {
  BitPicture page = SamplePage();
  Bytes bytes = WriteRasterBytes(page, kB4, 200, 200).bytes;
  // Move the table to 160 and the data 40 bytes further on.
  Bytes moved(bytes.begin(), bytes.begin() + 128);
  moved.resize(160, 0xEE);
  moved.insert(moved.end(), bytes.begin() + 128, bytes.begin() + 152);
  moved.resize(192, 0xEE);
  moved.insert(moved.end(), bytes.begin() + 152, bytes.end());
  PutLittle(moved, 0, 160, 4);
  PutBig(moved, 8, 192, 4);
  RasterPageRead read = ReadRasterBytes(moved, kB4);
  EXPECT_EQ(read.status, kRioEndOfPage);
  EXPECT_EQ(read.picture, Widened(page, 1032));

  Bytes wrongWord = bytes;
  PutBig(wrongWord, 28, 2, 2);
  EXPECT_EQ(ReadRasterBytes(wrongWord, kB4).openStatus, kRioNotImplemented);
  Bytes badTile = bytes;
  PutLittle(badTile, 128 + 4, 0xFFFF, 2);  // tile -1
  EXPECT_EQ(ReadRasterBytes(badTile, kB4).openStatus, kRioBadHeader);
}

}  // namespace

}  // namespace rio_driver_b4_test
