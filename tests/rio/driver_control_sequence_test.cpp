#include "raster/rio/driver_control_sequence.h"

#include <gtest/gtest.h>

#include <random>

#include "raster/rio/status.h"
#include "tests/rio/ccitt_test_rows.h"
#include "tests/support/rio/raster_page.h"

namespace rio_driver_control_sequence_test {

namespace {

using namespace ccitt_test;

constexpr int kSequence = 34;

using Bytes = std::vector<std::uint8_t>;

TEST(ControlSequence, GoldenPage) {
  BitPicture page = PictureOf({{3, 9}, {0, 16}}, 16);
  RasterPageWrite written = WriteRasterBytes(page, kSequence, 300, 300);
  ASSERT_EQ(written.openStatus, 0);
  EXPECT_EQ(written.closeResult, 0);
  const Bytes& bytes = written.bytes;
  Bytes coded = Encode(Code::G4, RowsOf(page), 16, {.reverseBits = true});
  std::uint32_t length = std::uint32_t(coded.size() - 2);
  Bytes expected = {
      0x9B, 'N', 0x00, 0x02, 0x30, 0x31,                          // 0
      0x9B, 'R', 0x00, 0x02, 0x00, 0x01,                          // 6: above 200 dpi
      0x9B, '_', 0x00, 0x12, 0x00, 0x00, 0x00, 0x00,              // 12
      0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x10,             // 20: rows, columns
      0x00, 0x00, 0x00, 0x02, 0x00, 0x00,                         // 28: rows, zero bytes
      0x9B, ']', 0x00, 0x02, 0x00, 0x07,                          // 34: LSB first, Group 4
      0x9B, '\\', std::uint8_t(length >> 24), std::uint8_t(length >> 16),
      std::uint8_t(length >> 8), std::uint8_t(length),            // 40: coded length
  };
  // The closing record replaces the coded page's last two bytes.
  expected.insert(expected.end(), coded.begin(), coded.end() - 2);
  expected.insert(expected.end(), {0x9B, ']', 0x00, 0x02, 0x00, 0x00});
  EXPECT_EQ(bytes, expected);

  RasterPageRead read = ReadRasterBytes(bytes, 0);
  ASSERT_EQ(read.openStatus, 0);
  EXPECT_EQ(read.format, kSequence);
  EXPECT_EQ(read.status, kRioEndOfPage);
  EXPECT_EQ(read.picture, page);
  EXPECT_EQ(read.xResolution, 400);
  EXPECT_EQ(WriteRasterBytes(page, kSequence, 200, 200).bytes[11], 0);
}

TEST(ControlSequence, RoundTripsALargerPage) {
  std::mt19937 random(9);
  BitPicture page = PictureOf(RandomRows(random, 60, 2000), 2000);
  RasterPageRead read = ReadRasterBytes(WriteRasterBytes(page, kSequence, 200, 200).bytes, 0);
  EXPECT_EQ(read.status, kRioEndOfPage);
  EXPECT_EQ(read.picture, page);
  EXPECT_EQ(read.xResolution, 200);
}

// A header of the records given, a short '_' record for the size, then the coded page.
Bytes Page(const Bytes& records, const BitPicture& page, bool reverse) {
  Bytes bytes = records;
  bytes.insert(bytes.end(), {0x9B, '_', 0x00, 0x01, 0, 0, 0, std::uint8_t(page.columns), 0, 0, 0,
                             std::uint8_t(page.rows), 0, 0, 0});
  Bytes coded = Encode(Code::G4, RowsOf(page), std::int32_t(page.columns), {.reverseBits = reverse});
  bytes.insert(bytes.end(), coded.begin(), coded.end());
  return bytes;
}

TEST(ControlSequence, HeaderRecords) {
  BitPicture page = PictureOf({{1, 2}, {}, {0, 40}}, 40);
  const Bytes msbFirst = {0x9B, ']', 0x00, 0x02, 0x02, 0x07};
  const Bytes lsbFirst = {0x9B, ']', 0x00, 0x02, 0x01, 0x07};
  RasterPageRead read = ReadRasterBytes(Page(msbFirst, page, false), 0);
  EXPECT_EQ(read.status, kRioEndOfPage);
  EXPECT_EQ(read.picture, page);
  EXPECT_EQ(ReadRasterBytes(Page(lsbFirst, page, true), 0).picture, page);

  struct Case {
    const char* name;
    Bytes records;
    int status;
  };
  Bytes tooLong;
  for (int i = 0; i < 22; ++i) tooLong.insert(tooLong.end(), {0x9B, 'N', 0, 0, 0, 0});
  tooLong.insert(tooLong.end(), msbFirst.begin(), msbFirst.end());
  const Case cases[] = {
      {"unknown final character", {0x9B, 'P', 0, 0, 0, 0, 0x9B, ']', 0, 2, 2, 7}, kRioBadHeader},
      {"compression 4", {0x9B, ']', 0x00, 0x02, 0x02, 0x04}, kRioNotImplemented},
      {"no compression record", {0x9B, 'N', 0x00, 0x02, 0x30, 0x31}, kRioNotImplemented},
      {"undefined bit order", {0x9B, ']', 0x00, 0x02, 0x04, 0x07}, kRioBadHeader},
      {"header beyond 128 bytes", tooLong, kRioBadHeader},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ReadRasterBytes(Page(c.records, page, false), kSequence).openStatus, c.status)
        << c.name;
  }
}

}  // namespace

}  // namespace rio_driver_control_sequence_test
