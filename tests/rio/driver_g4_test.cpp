/*
 * Checks format 5, which shares the 128-byte header layout of format 4 but carries a Group 4 page.
 * The writer's header fields and body are compared with expected values, and the reader is run
 * both with detection (0) and with the format named. The remaining tests build unusual files from
 * the writer's header: reversed bit order, missing rows, cut data and an unsupported code.
 */
#include "raster/rio/driver_g4.h"

#include <gtest/gtest.h>

#include <random>

#include "raster/rio/status.h"
#include "tests/rio/ccitt_test_rows.h"
#include "tests/support/rio/raster_page.h"

namespace rio_driver_g4_test {

namespace {

using namespace ccitt_test;

constexpr int kNativeG4 = 5;
constexpr std::size_t kHeader = 128;

BitPicture SamplePage() {
  std::mt19937 random(5);
  return PictureOf(RandomRows(random, 25, 900), 900);
}

TEST(NativeG4, WritesTheHeaderAndTheCodedPage) {
  BitPicture page = SamplePage();
  RasterPageWrite written = WriteRasterBytes(page, kNativeG4, 300, 300);
  ASSERT_EQ(written.openStatus, 0);
  EXPECT_EQ(written.closeResult, 0);
  EXPECT_EQ(written.streamOk, 1);
  const std::vector<std::uint8_t>& bytes = written.bytes;
  ASSERT_GT(bytes.size(), kHeader);
  EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "JOV ");
  EXPECT_EQ(bytes[4], 2);   // Group 4
  EXPECT_EQ(bytes[51], 0);  // K
  EXPECT_EQ(bytes[53], 0);  // not byte aligned
  EXPECT_EQ(bytes[54], 0);  // most significant bit first
  // The body is the codec's page, which libtiff and netpbm read (ccitt_oracle_test).
  EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin() + kHeader, bytes.end()),
            Encode(Code::G4, RowsOf(page), std::int32_t(page.columns)));

  for (int format : {0, kNativeG4}) {
    RasterPageRead read = ReadRasterBytes(bytes, format);
    ASSERT_EQ(read.openStatus, 0);
    EXPECT_EQ(read.format, kNativeG4);
    EXPECT_EQ(read.status, kRioEndOfPage);
    EXPECT_EQ(read.picture, page);
    EXPECT_EQ(read.xResolution, 300);
    EXPECT_EQ(read.yResolution, 300);
  }
}

TEST(NativeG4, ReadsDataStoredLeastSignificantBitFirst) {
  BitPicture page = SamplePage();
  std::vector<std::uint8_t> bytes = WriteRasterBytes(page, kNativeG4, 200, 200).bytes;
  // Keeps the header and replaces the body. Byte 54 and the encoder's reverseBits have to change
  // together, or the reader would take the bits in the wrong order.
  bytes.resize(kHeader);
  bytes[54] = 1;
  std::vector<std::uint8_t> body =
      Encode(Code::G4, RowsOf(page), std::int32_t(page.columns), {.reverseBits = true});
  bytes.insert(bytes.end(), body.begin(), body.end());
  RasterPageRead read = ReadRasterBytes(bytes, 0);
  EXPECT_EQ(read.status, kRioEndOfPage);
  EXPECT_EQ(read.picture, page);
}

TEST(NativeG4, ShortPagesAreReportedOnBothSides) {
  BitPicture page = SamplePage();
  // Three rows of twenty-five: the end of the page is still coded, the close reports the gap.
  RasterPageWrite written = WriteRasterBytes(page, kNativeG4, 200, 200, 3);
  EXPECT_EQ(written.warning, 0);
  EXPECT_EQ(written.closeResult, kRioBadRows);
  std::string bits = BitString(written.bytes);
  // Drops the zero bits that pad the file's end, so that the text ends on the final 1 of the end
  // code. That code is twice eleven zeros and a one, 24 bits.
  bits.erase(bits.find_last_of('1') + 1);
  EXPECT_TRUE(bits.ends_with("000000000001000000000001"));
  RasterPageRead read = ReadRasterBytes(written.bytes, 0);
  EXPECT_EQ(read.status, kRioBadRows);
  EXPECT_EQ(read.picture.rows, 3u);

  // No row at all: the header still goes out, so the file opens.
  RasterPageWrite empty = WriteRasterBytes(page, kNativeG4, 200, 200, 0);
  // With no rows the body is only the 24-bit end code, 3 bytes, padded to 4.
  EXPECT_EQ(empty.bytes.size(), kHeader + 4);
  EXPECT_EQ(ReadRasterBytes(empty.bytes, 0).openStatus, 0);
}

TEST(NativeG4, DecoderFailuresReachTheStatus) {
  std::vector<std::uint8_t> bytes = WriteRasterBytes(SamplePage(), kNativeG4, 200, 200).bytes;
  // 40 bytes of body stop in the middle of the page, before its end code.
  std::vector<std::uint8_t> truncated(bytes.begin(), bytes.begin() + kHeader + 40);
  EXPECT_EQ(ReadRasterBytes(truncated, 0).status, kRioUnexpectedEof);
  std::vector<std::uint8_t> extension = bytes;
  extension.resize(kHeader);
  // The bytes are 00000011 11000000: the seven-bit extension prefix 0000001, then 111 for the
  // mode.
  extension.insert(extension.end(), {0x03, 0xC0});  // 0000001111: uncompressed mode
  EXPECT_EQ(ReadRasterBytes(extension, 0).status, kRioExtensionUnsupported);
}

}  // namespace

}  // namespace rio_driver_g4_test
