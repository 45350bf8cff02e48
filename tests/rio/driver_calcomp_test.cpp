// CalComp CCRF (id 12), write-only: preamble, parameter block, word groups and end byte for byte,
// and rows decoded again.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "tests/support/rio/device_rows.h"
#include "tests/support/rio/raster_page.h"

namespace rio_driver_calcomp_test {

namespace {

constexpr int kCalComp = 12;
const std::string kPreamble = "&&&&CALCOMP DEVICE CONTROL\nCCRF()\n^^^^END OF FILE\n";
const Bytes kEnd = {0x00, 0x02, 0x00, 0x03, 0x00, 0x00};

Bytes Head(std::uint32_t words, std::uint32_t inches) {
  Bytes bytes(kPreamble.begin(), kPreamble.end());
  return Concat(bytes, {0x02, 0x00, 0x06, 0x08, 0x00, 0x0A, 0x01, 0x00, 0x08, 0x20, 0x00, 0x04,
                        std::uint8_t(words >> 8), std::uint8_t(words), 0x00, 0x01,
                        std::uint8_t(inches >> 8), std::uint8_t(inches), 0x00});
}

Bytes Body(const RasterPageWrite& written, std::size_t head) {
  return Bytes(written.bytes.begin() + head, written.bytes.end() - kEnd.size());
}

TEST(CalComp, RowGroupsByteForByte) {
  struct Case {
    const char* what;
    std::uint32_t columns;
    std::int32_t black;  // one black pixel, or -1
    Bytes groups;
  };
  const std::vector<Case> cases = {
      {"white row of 64 columns", 64, -1, {0x02, 0, 0, 0, 0}},
      {"pixel 0 of 100 columns", 100, 0, {0x01, 0x80, 0, 0, 0, 0x03, 0, 0, 0, 0}},
      {"white row of 300 words", 9600, -1, {0x7F, 0, 0, 0, 0, 0x7F, 0, 0, 0, 0, 0x2E, 0, 0, 0, 0}},
      {"pixel 32 of 33 columns", 33, 32, {0x01, 0, 0, 0, 0, 0x01, 0x80, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    BitPicture row(1, c.columns);
    if (c.black >= 0) row.set(std::uint32_t(c.black), 0, 1);
    RasterPageWrite written = WriteRasterBytes(row, kCalComp, 200, 200);
    ASSERT_EQ(written.openStatus, 0) << c.what;
    std::uint32_t words = (c.columns + 31) / 32;
    Bytes head = Head(words, 1);
    ASSERT_EQ(head.size(), 69u);
    EXPECT_EQ(Bytes(written.bytes.begin(), written.bytes.begin() + 69), head) << c.what;
    EXPECT_EQ(Body(written, 69), c.groups) << c.what;
    EXPECT_EQ(Bytes(written.bytes.end() - 6, written.bytes.end()), kEnd);
  }
}

TEST(CalComp, PageLengthInWholeInches) {
  struct Case {
    std::uint32_t rows;
    double down;
    std::uint32_t inches;
  };
  for (const Case& c : std::vector<Case>{{2000, 200, 10}, {2001, 200, 11}, {1, 300, 1}, {2001, 0, 11}}) {
    RasterPageWrite written = WriteRasterBytes(BitPicture(c.rows, 8), kCalComp, 200, c.down, 1);
    EXPECT_EQ(Bytes(written.bytes.begin(), written.bytes.begin() + 69), Head(1, c.inches)) << c.rows;
  }
}

TEST(CalComp, RowsDecodeToThePicture) {
  std::mt19937 random(12);
  BitPicture page = RandomBlockPicture(30, 5000, random);
  RasterPageWrite written = WriteRasterBytes(page, kCalComp, 400, 400);
  const std::uint32_t words = (5000 + 31) / 32;
  std::size_t at = 69;
  BitPicture decoded(30, 5000);
  for (std::uint32_t y = 0; y < 30; ++y) {
    Bytes row;
    while (row.size() < words * 4) {
      ASSERT_LT(at + 4, written.bytes.size());
      std::uint8_t count = written.bytes[at];
      ASSERT_TRUE(count >= 1 && count <= 127);
      for (int i = 0; i < count; ++i) row.insert(row.end(), written.bytes.begin() + at + 1, written.bytes.begin() + at + 5);
      at += 5;
    }
    ASSERT_EQ(row.size(), words * 4);
    SetRowFromPacked(decoded, y, row);
  }
  EXPECT_EQ(Bytes(written.bytes.begin() + at, written.bytes.end()), kEnd);
  EXPECT_EQ(decoded, page);
}

TEST(CalComp, Refusals) {
  EXPECT_EQ(ReadRasterBytes({'&', '&'}, kCalComp).openStatus, -16);
  EXPECT_EQ(WriteRasterBytes(BitPicture(0, 8), kCalComp, 0, 0).openStatus, -15);
  EXPECT_EQ(WriteRasterBytes(BitPicture(8, 0), kCalComp, 0, 0).openStatus, -14);
  // A page longer than the 16-bit page length holds fails at its first row.
  RasterPageWrite tall = WriteRasterBytes(BitPicture(70000, 8), kCalComp, 200, 1, 1);
  EXPECT_EQ(tall.openStatus, 0);
  EXPECT_EQ(tall.writeStatus, -15);
}

}  // namespace

}  // namespace rio_driver_calcomp_test
