// Raster Graphics RLE (id 21), write-only: header and packets byte for byte, and rows decoded
// again.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "tests/support/rio/device_rows.h"
#include "tests/support/rio/raster_page.h"

namespace rio_driver_rg_rle_test {

namespace {

constexpr int kRle = 21;
constexpr std::size_t kHeaderBytes = 76;

Bytes Header(char mode, std::uint32_t columns, std::uint32_t rows) {
  Bytes bytes(kHeaderBytes, 0);
  const std::string text = std::string("PG;XR") + mode + ";IN;ZN";
  std::copy(text.begin(), text.end(), bytes.begin());
  bytes[12] = 1;
  bytes[13] = 1;
  for (int i = 0; i < 4; ++i) {
    bytes[24 + i] = std::uint8_t(columns >> (8 * i));
    bytes[28 + i] = std::uint8_t(rows >> (8 * i));
  }
  return bytes;
}

Bytes Body(const RasterPageWrite& written) {
  return Bytes(written.bytes.begin() + kHeaderBytes, written.bytes.end());
}

// A one-row picture whose packed row starts with the given bytes.
BitPicture LineOf(const Bytes& bytes, std::uint32_t columns) {
  BitPicture picture(1, columns);
  SetRowFromPacked(picture, 0, bytes);
  return picture;
}

TEST(RasterGraphicsRle, HeaderAndResolutionSwitch) {
  struct Case {
    double across;
    char mode;
  };
  for (const Case& c : std::vector<Case>{{400, '1'}, {399.9, '0'}, {0, '0'}, {600, '1'}}) {
    RasterPageWrite written = WriteRasterBytes(BitPicture(2, 300), kRle, c.across, 200);
    ASSERT_EQ(written.openStatus, 0);
    EXPECT_EQ(Bytes(written.bytes.begin(), written.bytes.begin() + kHeaderBytes), Header(c.mode, 300, 2))
        << c.across;
  }
}

TEST(RasterGraphicsRle, PacketsByteForByte) {
  struct Case {
    const char* what;
    BitPicture line;
    Bytes packets;
  };
  Bytes alternating(299);
  for (std::size_t i = 0; i < alternating.size(); ++i) alternating[i] = i % 2 ? 0xAA : 0x55;
  Bytes alternatingPackets = {0x7F};
  alternatingPackets.insert(alternatingPackets.end(), alternating.begin(), alternating.begin() + 128);
  alternatingPackets.push_back(0x7F);
  alternatingPackets.insert(alternatingPackets.end(), alternating.begin() + 128, alternating.begin() + 256);
  alternatingPackets.push_back(0x2B);  // 43 bytes of pattern and the extra white byte
  alternatingPackets.insert(alternatingPackets.end(), alternating.begin() + 256, alternating.end());
  alternatingPackets.push_back(0x00);
  const std::vector<Case> cases = {
      {"white line of 64 columns", BitPicture(1, 64), {0xF8, 0x00}},
      {"literal then repeat", LineOf({0x00, 0xFF, 0x00, 0xFF, 0x00, 0x00}, 48),
       {0x03, 0x00, 0xFF, 0x00, 0xFF, 0xFE, 0x00}},
      {"two equal bytes stay literal", LineOf({0x0F, 0x00, 0x00, 0xF0}, 32), {0x04, 0x0F, 0x00, 0x00, 0xF0, 0x00}},
      {"three equal bytes repeat", LineOf({0x0F, 0x00, 0x00, 0x00, 0xF0}, 40), {0x00, 0x0F, 0xFE, 0x00, 0x01, 0xF0, 0x00}},
      {"300 bytes alternating", LineOf(alternating, 299 * 8), alternatingPackets},
  };
  for (const Case& c : cases) {
    RasterPageWrite written = WriteRasterBytes(c.line, kRle, 200, 200);
    EXPECT_EQ(Body(written), c.packets) << c.what;
  }
}

TEST(RasterGraphicsRle, RowsDecodeToThePicture) {
  std::mt19937 random(21);
  BitPicture page = RandomBlockPicture(35, 2500, random);
  RasterPageWrite written = WriteRasterBytes(page, kRle, 300, 300);
  const std::size_t lineBytes = 2500 / 8 + 1;
  std::size_t at = kHeaderBytes;
  BitPicture decoded(35, 2500);
  for (std::uint32_t y = 0; y < 35; ++y) {
    Bytes line;
    while (line.size() < lineBytes) {
      ASSERT_LT(at, written.bytes.size());
      std::int8_t code = std::int8_t(written.bytes[at]);
      if (code >= 0) {
        ASSERT_LE(at + 1 + code + 1, written.bytes.size());
        line.insert(line.end(), written.bytes.begin() + at + 1, written.bytes.begin() + at + 2 + code);
        at += 2 + code;
      } else {
        ASSERT_TRUE(code <= -2 && code >= -127);
        line.insert(line.end(), 1 - code, written.bytes[at + 1]);
        at += 2;
      }
    }
    ASSERT_EQ(line.size(), lineBytes);
    SetRowFromPacked(decoded, y, line);
  }
  EXPECT_EQ(at, written.bytes.size());  // no trailer
  EXPECT_EQ(decoded, page);
}

TEST(RasterGraphicsRle, Refusals) {
  // Reading passes the init and stops at the header.
  EXPECT_EQ(ReadRasterBytes({'P', 'G'}, kRle).openStatus, -16);
  EXPECT_EQ(WriteRasterBytes(BitPicture(0, 8), kRle, 0, 0).openStatus, -15);
  EXPECT_EQ(WriteRasterBytes(BitPicture(8, 0), kRle, 0, 0).openStatus, -14);
}

}  // namespace

}  // namespace rio_driver_rg_rle_test
