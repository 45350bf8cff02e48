/*
 * Checks format 4, a 128-byte header followed by a Group 3 page. Random pages are written and
 * compared with the output of the test codec, then read back by the driver and, where netpbm is
 * installed, by g3topbm. The last test limits the rows written or cuts the file, to see which
 * status reaches the caller.
 */
#include "raster/rio/driver_g3.h"

#include <gtest/gtest.h>

#include <random>

#include "raster/rio/status.h"
#include "tests/rio/ccitt_test_rows.h"
#include "tests/support/pbm_bridge.h"
#include "tests/support/rio/raster_page.h"
#include "tests/support/temp_file.h"

namespace rio_driver_g3_test {

namespace {

using namespace ccitt_test;

constexpr int kNativeG3 = 4;
constexpr std::size_t kHeader = 128;

BitPicture SamplePage() {
  std::mt19937 random(6);
  return PictureOf(RandomRows(random, 25, 1728), 1728);
}

TEST(NativeG3, WritesTheHeaderAndTheCodedPage) {
  BitPicture page = SamplePage();
  RasterPageWrite written = WriteRasterBytes(page, kNativeG3, 200, 200);
  ASSERT_EQ(written.openStatus, 0);
  EXPECT_EQ(written.closeResult, 0);
  const std::vector<std::uint8_t>& bytes = written.bytes;
  ASSERT_GT(bytes.size(), kHeader);
  EXPECT_EQ(bytes[4], 1);   // Group 3
  EXPECT_EQ(bytes[51], 1);  // K
  EXPECT_EQ(bytes[53], 1);  // rows after the first begin on a byte boundary
  EXPECT_EQ(bytes[54], 1);  // least significant bit first
  EXPECT_EQ((bytes.size() - kHeader) % 4, 0u);
  // The body must be encoded with reversed bits to agree with byte 54; in the other order 0x80
  // would stand where 0x01 belongs.
  EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin() + kHeader, bytes.end()),
            Encode(Code::G3, RowsOf(page), std::int32_t(page.columns), {.reverseBits = true}));

  RasterPageRead read = ReadRasterBytes(bytes, 0);
  ASSERT_EQ(read.openStatus, 0);
  EXPECT_EQ(read.format, kNativeG3);
  EXPECT_EQ(read.status, kRioEndOfPage);
  EXPECT_EQ(read.picture, page);
}

TEST(NativeG3, NetpbmReadsTheBody) {
  if (!ToolAvailable("g3topbm")) GTEST_SKIP() << "netpbm not installed";
  BitPicture page = SamplePage();
  TempFile file(".g3");
  ASSERT_TRUE(WriteFileBytes(file.path(), WriteRasterBytes(page, kNativeG3, 200, 200).bytes));
  // tail counts from 1, so +129 skips exactly the 128 header bytes, which g3topbm would take for
  // coded data.
  std::optional<BitPicture> theirs =
      PbmFromCommand("tail -c +129 '" + file.path() + "' | g3topbm -reversebits 2>/dev/null");
  ASSERT_TRUE(theirs.has_value());
  EXPECT_EQ(*theirs, page);
}

TEST(NativeG3, RowsBeyondTheEndOfPageAreMissing) {
  BitPicture page = SamplePage();
  // Only 10 of the 25 rows are written, while the header is made for the full page. The close
  // reports the gap, and the reader finds it again.
  RasterPageWrite written = WriteRasterBytes(page, kNativeG3, 200, 200, 10);
  EXPECT_EQ(written.closeResult, kRioBadRows);
  RasterPageRead read = ReadRasterBytes(written.bytes, 0);
  EXPECT_EQ(read.status, kRioBadRows);
  EXPECT_EQ(read.picture.rows, 10u);
  // Here the data stops without an end of page, so the status differs from that of a short but
  // properly ended page.
  std::vector<std::uint8_t> cut(written.bytes.begin(), written.bytes.begin() + kHeader + 30);
  EXPECT_EQ(ReadRasterBytes(cut, 0).status, kRioUnexpectedEof);
}

}  // namespace

}  // namespace rio_driver_g3_test
