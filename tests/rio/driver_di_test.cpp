/*
 * Checks format 13 through in-memory files, both writing and reading. A page goes through
 * WriteRasterBytes, its header is compared with one assembled here by PutDiLittle, and
 * ReadRasterBytes must give the page back. The other tests start from the writer's output, patch
 * header fields, insert bytes or cut the file short, and check what the reader reports. Header
 * numbers are little-endian, and the coded data follows the 164-byte header unless block lengths
 * push it further back.
 */
#include "raster/rio/driver_di.h"

#include <gtest/gtest.h>

#include <random>

#include "raster/rio/status.h"
#include "tests/rio/ccitt_test_rows.h"
#include "tests/support/rio/raster_page.h"

namespace rio_driver_di_test {

namespace {

using namespace ccitt_test;

constexpr int kDi = 13;
constexpr std::size_t kHeader = 164;

// Starts from the highest byte, so bytes 2D 01 with width 2 give 0x012D = 301.
std::uint32_t Little(const std::vector<std::uint8_t>& bytes, std::size_t at, int width) {
  std::uint32_t value = 0;
  for (int i = width - 1; i >= 0; --i) value = value << 8 | bytes[at + std::size_t(i)];
  return value;
}

// Overwrites in place, low byte first: 1992 = 0x07C8 is stored as C8 07. The vector must already
// reach at + width, since nothing here grows it.
void PutDiLittle(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t value, int width) {
  for (int i = 0; i < width; ++i) bytes[at + std::size_t(i)] = std::uint8_t(value >> (8 * i));
}

BitPicture SamplePage() {
  std::mt19937 random(8);
  return PictureOf(RandomRows(random, 30, 500), 500);
}

TEST(DiFormat, WritesTheHeaderAndFillsInTheCodedLength) {
  BitPicture page = SamplePage();
  RasterPageWrite written = WriteRasterBytes(page, kDi, 300.4, 300.4);
  ASSERT_EQ(written.openStatus, 0);
  EXPECT_EQ(written.closeResult, 0);
  const std::vector<std::uint8_t>& bytes = written.bytes;
  std::vector<std::uint8_t> expected(kHeader, 0);
  expected[0] = 'D';
  expected[1] = 'I';
  PutDiLittle(expected, 2, 1992, 2);
  PutDiLittle(expected, 4, 0x01010101, 4);
  PutDiLittle(expected, 8, 1992, 2);
  PutDiLittle(expected, 10, 0x01010101, 4);
  PutDiLittle(expected, 40, 300, 2);
  PutDiLittle(expected, 128, std::uint32_t(bytes.size() - kHeader), 4);
  PutDiLittle(expected, 132, 4, 2);
  PutDiLittle(expected, 134, 500, 4);
  PutDiLittle(expected, 138, 30, 4);
  ASSERT_GT(bytes.size(), kHeader);
  EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + kHeader), expected);
  EXPECT_EQ((bytes.size() - kHeader) % 4, 0u);
  EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin() + kHeader, bytes.end()),
            Encode(Code::G4, RowsOf(page), std::int32_t(page.columns)));

  RasterPageRead read = ReadRasterBytes(bytes, 0);
  ASSERT_EQ(read.openStatus, 0);
  EXPECT_EQ(read.format, kDi);
  EXPECT_EQ(read.status, kRioEndOfPage);
  EXPECT_EQ(read.picture, page);
  EXPECT_EQ(read.xResolution, 300);
  EXPECT_EQ(read.yResolution, 300);
  // The stored resolution is rounded to the nearest whole number: 300.4 above became 300, 300.5
  // becomes 301.
  EXPECT_EQ(Little(WriteRasterBytes(page, kDi, 300.5, 300.5).bytes, 40, 2), 301u);
}

TEST(DiFormat, BlocksBetweenHeaderAndData) {
  BitPicture page = SamplePage();
  std::vector<std::uint8_t> bytes = WriteRasterBytes(page, kDi, 200, 200).bytes;
  // Block lengths of 10, 20, 30 and 40: the data starts at 264.
  for (int entry = 0; entry < 4; ++entry) PutDiLittle(bytes, 48 + 16 * std::size_t(entry), 10 * (entry + 1), 4);
  // The filler must be as long as the lengths add up to, 100 bytes; a reader that ignored them
  // would decode 0xAB bytes at 164 instead of the page.
  bytes.insert(bytes.begin() + kHeader, 100, 0xAB);
  RasterPageRead read = ReadRasterBytes(bytes, 0);
  EXPECT_EQ(read.status, kRioEndOfPage);
  EXPECT_EQ(read.picture, page);
}

TEST(DiFormat, HeaderRefusals) {
  std::vector<std::uint8_t> good = WriteRasterBytes(SamplePage(), kDi, 200, 200).bytes;
  struct Case {
    const char* name;
    std::size_t at;
    std::uint32_t value;
    int width;
    int status;
  };
  // Each case changes one field of a readable file. 0xFFFFFFF0 is -16 when taken as a signed
  // 32-bit number.
  const Case cases[] = {
      {"coding 3", 132, 3, 2, kRioNotImplemented},
      {"negative columns", 134, 0xFFFFFFF0, 4, kRioBadColumns},
      {"two million rows", 138, 2000000, 4, kRioBadRows},
      {"blocks beyond any file", 48, 0xFFFFFFFF, 4, kRioBadHeader},
  };
  for (const Case& c : cases) {
    std::vector<std::uint8_t> bytes = good;
    PutDiLittle(bytes, c.at, c.value, c.width);
    // With two such lengths the sum is 0x1FFFFFFFE, which a 32-bit total would wrap.
    if (c.at == 48) PutDiLittle(bytes, 64, 0xFFFFFFFF, 4);
    EXPECT_EQ(ReadRasterBytes(bytes, 0).openStatus, c.status) << c.name;
  }
  // 100 bytes end inside the header, so the open itself fails.
  std::vector<std::uint8_t> cut(good.begin(), good.begin() + 100);
  EXPECT_EQ(ReadRasterBytes(cut, 0).openStatus, kRioUnexpectedEof);
}

}  // namespace

}  // namespace rio_driver_di_test
