// The TIFF writer: files of every TIFF id pass libtiff's own checks and decode to the page
// written; the directory's layout, strips from JOV_STRIPS, rationals and header texts.
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <string>
#include <tuple>

#include "raster/rio/status.h"
#include "tests/rio/ccitt_test_rows.h"
#include "tests/rio/tiff_test_pages.h"
#include "tests/support/pbm_bridge.h"
#include "tests/support/rio/raster_page.h"
#include "tests/support/temp_file.h"

namespace rio_tiff_writer_test {

namespace {

using namespace tiff_test;

std::uint32_t Little16(const std::vector<std::uint8_t>& b, std::size_t at) {
  return std::uint32_t(b[at]) | std::uint32_t(b[at + 1]) << 8;
}
std::uint32_t Little32(const std::vector<std::uint8_t>& b, std::size_t at) {
  return Little16(b, at) | Little16(b, at + 2) << 16;
}

// The value field of the entry with the tag in the directory at offset 8, and its count.
struct EntryValue {
  bool found = false;
  std::uint32_t type = 0;
  std::uint32_t count = 0;
  std::uint32_t value = 0;
};
EntryValue FindEntry(const std::vector<std::uint8_t>& bytes, std::uint32_t tag) {
  std::uint32_t entries = Little16(bytes, 8);
  for (std::uint32_t i = 0; i < entries; ++i) {
    std::size_t at = 10 + 12 * i;
    if (Little16(bytes, at) == tag) {
      return {true, Little16(bytes, at + 2), Little32(bytes, at + 4), Little32(bytes, at + 8)};
    }
  }
  return {};
}

class ScopedStrips {
 public:
  explicit ScopedStrips(const char* value) {
    if (value == nullptr) {
      unsetenv("JOV_STRIPS");
    } else {
      setenv("JOV_STRIPS", value, 1);
    }
  }
  ~ScopedStrips() { unsetenv("JOV_STRIPS"); }
};

struct ToolCheck {
  std::string tiffinfo;
  std::optional<BitPicture> decoded;
};

// libtiff's view of a file: tiffinfo -D's messages and tifftopnm's pixels.
ToolCheck CheckWithLibtiff(const std::vector<std::uint8_t>& bytes) {
  TempFile file(".tif");
  WriteFileBytes(file.path(), bytes);
  ToolCheck check;
  std::FILE* pipe = popen(("tiffinfo -D '" + file.path() + "' 2>&1 >/dev/null").c_str(), "r");
  char block[4096];
  std::size_t count;
  while ((count = std::fread(block, 1, sizeof block, pipe)) > 0)
    check.tiffinfo.append(block, count);
  pclose(pipe);
  check.decoded = PbmFromCommand("tifftopnm '" + file.path() + "' 2>/dev/null");
  return check;
}

bool HaveLibtiffTools() { return ToolAvailable("tiffinfo") && ToolAvailable("tifftopnm"); }

struct FormatCase {
  int format;
  std::uint32_t rows;
  std::uint32_t columns;
  std::uint32_t compression;
};

TEST(TiffWriter, EveryIdPassesLibtiffAndDecodesExactly) {
  if (!HaveLibtiffTools()) GTEST_SKIP() << "libtiff tools not installed";
  ScopedStrips strips(nullptr);
  const FormatCase cases[] = {
      {10, 450, 1000, 4}, {15, 450, 1000, 4}, {17, 450, 1000, 4}, {22, 450, 1001, 1},
      {23, 450, 1000, 3}, {27, 700, 1000, 4}, {27, 200, 300, 4},  {27, 300, 1200, 4},
  };
  std::mt19937 random(12);
  for (const FormatCase& c : cases) {
    SCOPED_TRACE("id " + std::to_string(c.format) + " " + std::to_string(c.columns) + "x" +
                 std::to_string(c.rows));
    BitPicture page = RandomBlockPicture(c.rows, c.columns, random);
    RasterPageWrite written = WriteRasterBytes(page, c.format, 300, 300);
    ASSERT_EQ(written.openStatus, 0);
    EXPECT_EQ(written.writeStatus, 0);
    EXPECT_EQ(written.closeResult, 0);
    EXPECT_EQ(written.streamOk, 1);
    EXPECT_EQ(FindEntry(written.bytes, 259).value & 0xFFFF, c.compression);
    ToolCheck check = CheckWithLibtiff(written.bytes);
    EXPECT_EQ(check.tiffinfo, "");
    ASSERT_TRUE(check.decoded.has_value());
    EXPECT_TRUE(*check.decoded == page);
    RasterPageRead read = ReadTiffPage(written.bytes, 0);
    EXPECT_EQ(read.openStatus, 0);
    EXPECT_TRUE(read.picture == page);
    EXPECT_DOUBLE_EQ(read.xResolution, 300.0);
  }
}

TEST(TiffWriter, StripsFollowTheEnvironment) {
  struct StripCase {
    const char* variable;
    int format;
    std::uint32_t rows;
    std::uint32_t rowsPerStrip;
    std::uint32_t strips;
  };
  const StripCase cases[] = {
      {nullptr, 23, 450, 200, 3}, {"0x10", 15, 40, 16, 3}, {"0400", 22, 600, 256, 3},
      {"0", 17, 40, 40, 1},       {"-5", 23, 40, 40, 1},   {"16", 10, 40, 40, 1},
  };
  std::mt19937 random(3);
  for (const StripCase& c : cases) {
    SCOPED_TRACE(std::string(c.variable ? c.variable : "unset") + " id " +
                 std::to_string(c.format));
    ScopedStrips strips(c.variable);
    BitPicture page = RandomBlockPicture(c.rows, 70, random);
    RasterPageWrite written = WriteRasterBytes(page, c.format, 200, 200);
    ASSERT_EQ(written.closeResult, 0);
    EXPECT_EQ(FindEntry(written.bytes, 278).value, c.rowsPerStrip);
    EntryValue offsets = FindEntry(written.bytes, 273);
    EntryValue counts = FindEntry(written.bytes, 279);
    EXPECT_EQ(offsets.count, c.strips);
    EXPECT_EQ(counts.count, c.strips);
    if (c.strips > 1) {
      // Both tables follow the data, the byte counts first.
      EXPECT_LT(counts.value, offsets.value);
      EXPECT_EQ(offsets.value, counts.value + 4 * c.strips);
    }
    EXPECT_TRUE(ReadTiffPage(written.bytes, 0).picture == page);
  }
}

TEST(TiffWriter, SingleStripLayout) {
  BitPicture page(5, 20);
  page.set(3, 1, 1);
  RasterPageWrite written = WriteRasterBytes(page, 10, 0, 0);
  const std::vector<std::uint8_t>& b = written.bytes;
  ASSERT_GT(b.size(), 226u);
  EXPECT_EQ(std::string(b.begin(), b.begin() + 4), std::string("II*\0", 4));
  EXPECT_EQ(Little32(b, 4), 8u);
  EXPECT_EQ(Little16(b, 8), 15u);
  EXPECT_EQ(Little32(b, 10 + 15 * 12), 0u);  // no next directory
  EXPECT_EQ(FindEntry(b, 282).value, 194u);
  EXPECT_EQ(FindEntry(b, 287).value, 218u);
  EXPECT_EQ(FindEntry(b, 273).value, 226u);
  EXPECT_EQ(FindEntry(b, 273).count, 1u);
  EXPECT_EQ(FindEntry(b, 278).value, 5u);
  EXPECT_EQ(FindEntry(b, 257).value, 5u);
  // A resolution of 0 is written, and kept, as 200 dpi.
  EXPECT_EQ(Little32(b, 194), 200u);
  EXPECT_EQ(Little32(b, 198), 1u);
  EXPECT_DOUBLE_EQ(written.xResolution, 200.0);
  // The coded page ends with the end-of-facsimile block, padded to a whole word.
  EXPECT_EQ((b.size() - 226) % 4, 0u);
}

TEST(TiffWriter, RationalsAndUncompressedRowPadding) {
  BitPicture page(2, 9);
  for (std::uint32_t x = 0; x < 9; ++x) page.set(x, 0, 1);
  RasterPageWrite written = WriteRasterBytes(page, 22, 72.5, 300);
  const std::vector<std::uint8_t>& b = written.bytes;
  std::uint32_t x = FindEntry(b, 282).value;
  EXPECT_EQ(Little32(b, x), 2147483640u);
  EXPECT_EQ(Little32(b, x + 4), 29620464u);
  std::uint32_t y = FindEntry(b, 283).value;
  EXPECT_EQ(Little32(b, y), 300u);
  EXPECT_EQ(Little32(b, y + 4), 1u);
  std::uint32_t data = FindEntry(b, 273).value;
  EXPECT_EQ(FindEntry(b, 279).value, 4u);  // two rows of 2 bytes
  EXPECT_EQ(b[data], 0xFF);
  EXPECT_EQ(b[data + 1], 0x80);  // the 7 bits past the last column are 0
  RasterPageRead read = ReadTiffPage(b, 0);
  EXPECT_NEAR(read.xResolution, 72.5, 1e-6);
  EXPECT_TRUE(read.picture == page);
}

// Writes with an extension block handed to the control block.
std::vector<std::uint8_t> WriteWithBlock(const BitPicture& page, int format,
                                         const std::string& block) {
  RastScratchScope scope;
  std::FILE* file = std::tmpfile();
  Stream* stream = rioOpenStream(file, "w");
  int status = 0;
  RCB* rcb =
      rioOpenRasterOutput(stream, int(page.columns), int(page.rows), format, &status, nullptr);
  std::vector<char> copy(block.begin(), block.end());
  rioSetExtension(rcb, copy.data());
  rioSetExtensionSize(rcb, copy.size());
  for (std::uint32_t y = 0; y < page.rows; ++y) {
    std::vector<std::int32_t> runs = ModelRowRuns(page, y);
    std::copy(runs.begin(), runs.end(), rioGetRasterSline(rcb));
    rioWriteRasterSline(rcb);
    rioSwapRasterSline(rcb);
  }
  rioSetExtension(rcb, nullptr);
  rioCloseRaster(rcb);
  rioCloseStream(stream);
  std::vector<std::uint8_t> bytes = ccitt_test::FileBytes(file);
  std::fclose(file);
  return bytes;
}

TEST(TiffWriter, HeaderTextsSurviveALoadAndASave) {
  BitPicture page(3, 16);
  page.set(1, 1, 1);
  std::string block(
      "Tiff\0Plan\0Level 2\0"
      "2\0"
      "5\0",
      22);
  std::vector<std::uint8_t> bytes = WriteWithBlock(page, 10, block);
  // Texts go out with their terminating zero: 5 bytes of "Plan" land behind the directory.
  EXPECT_EQ(FindEntry(bytes, 269).count, 5u);
  EXPECT_EQ(FindEntry(bytes, 285).count, 8u);
  EntryValue number = FindEntry(bytes, 297);
  EXPECT_EQ(number.count, 2u);
  EXPECT_EQ(number.value, 2u | 5u << 16);
  RasterPageRead read = ReadTiffPage(bytes, 0);
  ASSERT_TRUE(read.hasExtension);
  EXPECT_EQ(std::string(read.extension.begin(), read.extension.end()), block);
  if (HaveLibtiffTools()) {
    EXPECT_EQ(CheckWithLibtiff(bytes).tiffinfo, "");
  }

  // An empty page name is left out; another kind of block is ignored.
  std::vector<std::uint8_t> unnamed = WriteWithBlock(page, 10,
                                                     std::string("Tiff\0Plan\0\0"
                                                                 "0\0"
                                                                 "0\0",
                                                                 15));
  EXPECT_FALSE(FindEntry(unnamed, 285).found);
  EXPECT_FALSE(FindEntry(unnamed, 297).found);
  std::vector<std::uint8_t> cals = WriteWithBlock(page, 10, std::string("Cals\0a\0b\0", 9));
  EXPECT_FALSE(FindEntry(cals, 269).found);
}

TEST(TiffWriter, ShortPageSaysWhatItHolds) {
  std::mt19937 random(5);
  BitPicture page = RandomBlockPicture(300, 64, random);
  for (int format : {10, 23, 27}) {
    SCOPED_TRACE(format);
    RasterPageWrite written = WriteRasterBytes(page, format, 200, 200, 250);
    EXPECT_EQ(written.closeResult, kRioBadRows);
    EXPECT_EQ(FindEntry(written.bytes, 257).value, 250u);
    RasterPageRead read = ReadTiffPage(written.bytes, 0);
    ASSERT_EQ(read.openStatus, 0);
    ASSERT_EQ(read.picture.rows, 250u);
    for (std::uint32_t y = 0; y < 250; ++y) {
      for (std::uint32_t x = 0; x < 64; ++x) ASSERT_EQ(read.picture.at(x, y), page.at(x, y));
    }
  }
}

TEST(TiffWriter, EmptyPagesAreRefused) {
  for (auto [columns, rows, code] : {std::tuple{0, 10, kRioBadColumns}, {10, 0, kRioBadRows}}) {
    RastScratchScope scope;
    std::FILE* file = std::tmpfile();
    Stream* stream = rioOpenStream(file, "w");
    int status = 0;
    for (int format : {10, 27}) {
      EXPECT_EQ(rioOpenRasterOutput(stream, columns, rows, format, &status, nullptr), nullptr);
      EXPECT_EQ(status, code);
    }
    rioCloseStream(stream);
    std::fclose(file);
  }
}

}  // namespace

}  // namespace rio_tiff_writer_test
