#include "raster/rio/driver_c4.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "raster/picture/scratch_heap.h"
#include "raster/rio/status.h"
#include "tests/rio/tiled_test_support.h"
#include "tests/support/rio/raster_page.h"

namespace rio_driver_c4_test {

namespace {

using namespace tiled_test;

constexpr int kC4 = 32;
constexpr std::size_t kTable = 128;

// 1100 x 700: three tile columns and two tile rows, the right and bottom tiles partly outside.
BitPicture SamplePage() {
  std::mt19937 random(32);
  return RandomBlockPicture(700, 1100, random);
}

struct TileEntry {
  std::uint32_t number;
  bool raw;
  std::uint32_t size;
  std::size_t offset;
};

std::vector<TileEntry> TableOf(const Bytes& bytes, std::size_t count) {
  std::vector<TileEntry> entries;
  std::size_t offset = kTable + 4 * count;
  for (std::size_t k = 0; k < count; ++k) {
    std::uint32_t first = GetLittle(bytes, kTable + 4 * k, 2);
    std::uint32_t size = GetLittle(bytes, kTable + 4 * k + 2, 2);
    bool raw = (first & 0x8000) != 0 || size == 0;
    if (size == 0) size = 32768;
    entries.push_back({first & 0x7FFF, raw, size, offset});
    offset += size;
  }
  return entries;
}

// Writes the page with an extension block, through the row interface.
Bytes WriteWithExtension(const BitPicture& page, int format, const Bytes& block) {
  RastScratchScope scope;
  std::FILE* file = std::tmpfile();
  Stream* stream = rioOpenStream(file, "w");
  int status = 0;
  RCB* rcb = rioOpenRasterOutput(stream, int(page.columns), int(page.rows), format, &status, nullptr);
  EXPECT_EQ(status, 0);
  std::vector<char> copy(block.begin(), block.end());
  rioSetExtension(rcb, copy.data());
  rioSetExtensionSize(rcb, copy.size());
  for (std::uint32_t y = 0; y < page.rows; ++y) {
    std::vector<std::int32_t> runs = ModelRowRuns(page, y);
    std::copy(runs.begin(), runs.end(), rioGetRasterSline(rcb));
    EXPECT_EQ(rioWriteRasterSline(rcb), 0);
    rioSwapRasterSline(rcb);
  }
  EXPECT_EQ(rioCloseRaster(rcb), 0);
  EXPECT_EQ(rioCloseStream(stream), 1);
  Bytes bytes = ccitt_test::FileBytes(file);
  std::fclose(file);
  return bytes;
}

TEST(C4Format, RoundTripWithHeaderResolutionAndAnnotation) {
  BitPicture page = SamplePage();
  Bytes block = {'C', '4', 0};
  const char* text = "DRAWING 1234 SHEET 2";
  block.insert(block.end(), text, text + std::strlen(text));
  Bytes bytes = WriteWithExtension(page, kC4, block);
  EXPECT_EQ(GetLittle(bytes, 0, 4), 128u);
  EXPECT_EQ(GetLittle(bytes, 4, 2), 700u);
  EXPECT_EQ(GetLittle(bytes, 6, 2), 138u);
  EXPECT_EQ(GetBig(bytes, 8, 4), 128u + 4 * 6);
  EXPECT_EQ(bytes[12], 6);
  EXPECT_EQ(GetBig(bytes, 28, 2), 1u);
  EXPECT_EQ(bytes[36], 4);
  EXPECT_EQ(std::memcmp(bytes.data() + 41, text, std::strlen(text)), 0);
  EXPECT_EQ(bytes[41 + std::strlen(text)], 0);

  RasterPageRead read = ReadRasterBytes(bytes, 0);
  ASSERT_EQ(read.openStatus, 0);
  EXPECT_EQ(read.format, kC4);
  EXPECT_EQ(read.status, kRioEndOfPage);
  EXPECT_TRUE(read.wellFormed);
  // The width comes back whole bytes wide, the added columns white.
  EXPECT_EQ(read.picture, Widened(page, 1104));
  ASSERT_TRUE(read.hasExtension);
  ASSERT_EQ(read.extension.size(), 83u);
  EXPECT_EQ(std::memcmp(read.extension.data(), "C4", 3), 0);
  EXPECT_EQ(std::memcmp(read.extension.data() + 3, text, std::strlen(text)), 0);

  // The resolution is written and read back (0 in the header leaves the reader's alone).
  RasterPageWrite written = WriteRasterBytes(page, kC4, 400.7, 400.7);
  EXPECT_EQ(written.closeResult, 0);
  EXPECT_EQ(GetLittle(written.bytes, 38, 2), 400u);
  EXPECT_EQ(ReadRasterBytes(written.bytes, kC4).xResolution, 400);
  RasterPageRead unset = ReadRasterBytes(WriteRasterBytes(page, kC4, 0, 0).bytes, kC4);
  EXPECT_EQ(unset.xResolution, 0);
  EXPECT_EQ(unset.yResolution, 0);
}

TEST(C4Format, LibtiffDecodesEveryTile) {
  if (!Fax2TiffPresent()) GTEST_SKIP() << "libtiff-tools not installed";
  BitPicture page = SamplePage();
  Bytes bytes = WriteRasterBytes(page, kC4, 300, 300).bytes;
  std::vector<TileEntry> table = TableOf(bytes, 6);
  for (std::uint32_t k = 0; k < 6; ++k) {
    ASSERT_EQ(table[k].number, k);
    ASSERT_FALSE(table[k].raw);
    Bytes tile(bytes.begin() + std::ptrdiff_t(table[k].offset),
               bytes.begin() + std::ptrdiff_t(table[k].offset + table[k].size));
    // Every tile is a page of 512 x 512, white outside the picture.
    std::optional<BitPicture> theirs = DecodeWithFax2Tiff(tile, 512, 512);
    ASSERT_TRUE(theirs.has_value()) << "tile " << k;
    EXPECT_EQ(*theirs, Region(page, 512 * (k % 3), 512 * (k / 3), 512, 512)) << "tile " << k;
  }
}

TEST(C4Format, CheckerboardTilesAreStoredRaw) {
  BitPicture page = Checkerboard(600, 520);
  RasterPageWrite written = WriteRasterBytes(page, kC4, 200, 200);
  ASSERT_EQ(written.closeResult, 0);
  // The full tile codes to about 98 KB, more than its entry can say; the narrow ones fit.
  std::vector<TileEntry> table = TableOf(written.bytes, 4);
  EXPECT_TRUE(table[0].raw);
  EXPECT_EQ(GetLittle(written.bytes, 128 + 2, 2), 0x8000u);
  for (std::size_t k = 1; k < 4; ++k) EXPECT_FALSE(table[k].raw);
  EXPECT_EQ(table[3].offset + table[3].size, written.bytes.size());
  RasterPageRead read = ReadRasterBytes(written.bytes, kC4);
  EXPECT_EQ(read.status, kRioEndOfPage);
  EXPECT_EQ(read.picture, page);
}

// A hand-built file of tiles coded by the codec, the table in the order given.
Bytes BuildC4(const BitPicture& page, const std::vector<std::uint32_t>& order, bool sequential,
              std::uint32_t firstWord = 128) {
  const std::uint32_t across = (page.columns + 511) / 512;
  Bytes bytes(128 + 4 * order.size(), 0);
  PutLittle(bytes, 0, firstWord, 4);
  PutLittle(bytes, 4, page.rows, 2);
  PutLittle(bytes, 6, (page.columns + 7) / 8, 2);
  bytes[36] = sequential ? 8 : 4;
  for (std::size_t k = 0; k < order.size(); ++k) {
    const std::uint32_t t = order[k];
    Bytes tile = G4Of(Region(page, 512 * (t % across), 512 * (t / across), 512, 512));
    PutLittle(bytes, 128 + 4 * k, sequential ? 0 : t, 2);
    PutLittle(bytes, 128 + 4 * k + 2, std::uint32_t(tile.size()), 2);
    Append(bytes, tile);
  }
  return bytes;
}

TEST(C4Format, TableLayouts) {
  std::mt19937 random(4);
  BitPicture page = RandomBlockPicture(600, 1024, random);
  // Indexed: the entries in any order, each tile's data where the entries before it end.
  Bytes shuffled = BuildC4(page, {3, 1, 0, 2}, false, 0);
  RasterPageRead read = ReadRasterBytes(shuffled, 0);
  EXPECT_EQ(read.status, kRioEndOfPage);
  EXPECT_EQ(read.picture, page);

  // More than 252 tiles whose first ten entries start with a zero byte: tile order.
  BitPicture wide(40, 512 * 254);
  for (std::uint32_t x = 512 * 250; x < 512 * 250 + 700; ++x) wide.set(x, 39, 1);
  std::vector<std::uint32_t> order(254);
  for (std::uint32_t k = 0; k < 254; ++k) order[k] = k;
  Bytes many = BuildC4(wide, order, true);
  RasterPageRead long_table = ReadRasterBytes(many, kC4);
  EXPECT_EQ(long_table.status, kRioEndOfPage);
  EXPECT_EQ(long_table.picture, wide);
  // Our writer's files of more than 252 tiles use that layout and read back.
  RasterPageWrite written = WriteRasterBytes(wide, kC4, 100, 100);
  EXPECT_EQ(written.bytes[36], 8);
  EXPECT_EQ(written.bytes[12], 0);
  EXPECT_EQ(ReadRasterBytes(written.bytes, kC4).picture, wide);
}

TEST(C4Format, Refusals) {
  BitPicture page = SamplePage();
  const Bytes good = WriteRasterBytes(page, kC4, 300, 300).bytes;
  struct Case {
    const char* what;
    std::size_t at;
    std::uint32_t value;
    int width;
    int status;
  } cases[] = {
      {"table offset", 0, 64, 4, kRioBadHeader},
      {"layout byte", 36, 9, 1, kRioBadHeader},
      {"negative rows", 4, 0x8000, 2, kRioBadRows},
      {"negative bytes per row", 6, 0xFFFF, 2, kRioBadColumns},
      {"tile number beyond the table", 128 + 8, 7, 2, kRioBadHeader},
  };
  for (const Case& c : cases) {
    Bytes bytes = good;
    PutLittle(bytes, c.at, c.value, c.width);
    EXPECT_EQ(ReadRasterBytes(bytes, kC4).openStatus, c.status) << c.what;
  }
  // Data cut short: the rows delivered before stay, the page ends with an error.
  Bytes cut(good.begin(), good.begin() + std::ptrdiff_t(good.size() / 2));
  RasterPageRead read = ReadRasterBytes(cut, kC4);
  ASSERT_EQ(read.openStatus, 0);
  EXPECT_NE(read.status, kRioEndOfPage);
  EXPECT_LT(read.picture.rows, page.rows);
  EXPECT_EQ(ReadRasterBytes(Bytes(good.begin(), good.begin() + 100), kC4).openStatus,
            kRioStreamError);
  // Pages the 16-bit header fields cannot describe are refused before anything is written.
  EXPECT_EQ(WriteRasterBytes(BitPicture(32768, 8), kC4, 0, 0).openStatus, kRioBadRows);
  EXPECT_EQ(WriteRasterBytes(BitPicture(1, 8 * 32767 + 8), kC4, 0, 0).openStatus, kRioBadColumns);
}

TEST(C4Format, ShortPageKeepsItsRowsAndFails) {
  BitPicture page = SamplePage();
  RasterPageWrite written = WriteRasterBytes(page, kC4, 300, 300, 600);
  EXPECT_EQ(written.closeResult, kRioBadRows);
  RasterPageRead read = ReadRasterBytes(written.bytes, kC4);
  ASSERT_EQ(read.openStatus, 0);
  // The first tile row is whole; the second holds the rows written, the rest white.
  BitPicture expected = Region(Region(page, 0, 0, 1100, 600), 0, 0, 1104, 700);
  EXPECT_EQ(read.picture, expected);
}

}  // namespace

}  // namespace rio_driver_c4_test
