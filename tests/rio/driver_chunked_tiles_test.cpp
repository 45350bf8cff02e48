#include "raster/rio/driver_chunked_tiles.h"

#include <gtest/gtest.h>

#include <random>

#include "raster/picture/scratch_heap.h"
#include "raster/rio/status.h"
#include "tests/rio/tiled_fixtures.h"
#include "tests/support/rio/raster_page.h"

namespace rio_driver_chunked_tiles_test {

namespace {

using namespace tiled_test;

constexpr int kChunked = 35;

// 1000 x 700 in tiles of 512: the right tiles reach past the picture.
BitPicture SamplePage() {
  std::mt19937 random(35);
  return RandomBlockPicture(700, 1000, random);
}

TEST(ChunkedTilesFormat, ReadsTilesFoundThroughTheDirectory) {
  BitPicture page = SamplePage();
  // Black pixels in the tiles beyond column 999 must not reach the rows.
  BitPicture coded = Region(page, 0, 0, 1024, 700);
  for (std::uint32_t y = 0; y < 700; ++y) coded.set(1010, y, 1);
  ChunkedFixture fixture;
  fixture.absent = {2};
  BuiltFile built = BuildChunked(coded, fixture);
  PutBig(built.bytes, 476 + 16 + 64, 1000, 4);  // the image is 1000 wide
  RasterPageRead read = ReadRasterBytes(built.bytes, 0);
  ASSERT_EQ(read.openStatus, 0);
  EXPECT_EQ(read.format, kChunked);
  EXPECT_EQ(read.status, kRioEndOfPage);
  EXPECT_EQ(read.picture, Region(built.expected, 0, 0, 1000, 700));
  EXPECT_DOUBLE_EQ(read.xResolution, 254);
  EXPECT_DOUBLE_EQ(read.yResolution, 254);
}

TEST(ChunkedTilesFormat, ResolutionUnitsAndCompressionCodes) {
  BitPicture page = Region(SamplePage(), 0, 0, 300, 200);
  struct Case {
    std::uint32_t unit;
    double resolution;
    double dotsPerInch;
  } units[] = {{3, 25.0, 300}, {4, 10.0, 254}, {5, 10000.0, 254}, {6, 100.0, 254}, {9, 123.0, 123}};
  for (const Case& c : units) {
    ChunkedFixture fixture;
    fixture.unit = c.unit;
    fixture.resolution = c.resolution;
    fixture.secondBlock = false;
    RasterPageRead read = ReadRasterBytes(BuildChunked(page, fixture).bytes, kChunked);
    EXPECT_EQ(read.status, kRioEndOfPage);
    EXPECT_EQ(read.picture, page) << c.unit;
    EXPECT_NEAR(read.xResolution, c.dotsPerInch, 1e-9) << c.unit;
  }
  for (std::uint32_t code : {4u, 7u, 8207u, 40975u, 3u, 0u, 99u}) {
    ChunkedFixture fixture;
    fixture.compression = code;
    RasterPageRead read = ReadRasterBytes(BuildChunked(page, fixture).bytes, kChunked);
    const bool group4 = code == 4 || code == 7 || code == 8207 || code == 40975;
    EXPECT_EQ(read.openStatus, group4 ? 0 : kRioNotImplemented) << code;
  }
}

TEST(ChunkedTilesFormat, TileRowsRestartOnAWhiteReference) {
  // Tiles of 64 x 50: every tile row after the first begins against a white row, never
  // against the last row of the tile above.
  std::mt19937 random(36);
  BitPicture page = RandomBlockPicture(170, 200, random);
  ChunkedFixture fixture;
  fixture.tileWidth = 64;
  fixture.tileHeight = 50;
  fixture.absent = {5, 9};
  BuiltFile built = BuildChunked(page, fixture);
  RasterPageRead read = ReadRasterBytes(built.bytes, kChunked);
  EXPECT_EQ(read.status, kRioEndOfPage);
  EXPECT_EQ(read.picture, built.expected);
}

TEST(ChunkedTilesFormat, Refusals) {
  BitPicture page = Region(SamplePage(), 0, 0, 300, 200);
  const Bytes good = BuildChunked(page, {}).bytes;
  const std::size_t raster = 476 + 16;
  struct Case {
    const char* what;
    std::size_t at;
    std::uint32_t value;
    int status;
  } cases[] = {
      {"zero word of the first chunk", 12, 0, kRioBadHeader},
      {"first chunk tag", 8, 0x30464458, kRioBadHeader},
      {"raster chunk tag", raster, 0x36524958, kRioBadHeader},
      {"directory chunk tag (no raster found)", 476, 0x30415258, kRioBadHeader},
      {"tile width 0", raster + 72, 0, kRioBadHeader},
      {"tile height 0", raster + 76, 0, kRioBadHeader},
      {"width 0: no tile", raster + 64, 0, kRioBadHeader},
      {"a table longer than the file", raster + 64, 1000000, kRioBadHeader},
      {"too wide", raster + 64, 0x7FFFFFFF, kRioBadColumns},
  };
  for (const Case& c : cases) {
    Bytes bytes = good;
    PutBig(bytes, c.at, c.value, 4);
    EXPECT_EQ(ReadRasterBytes(bytes, kChunked).openStatus, c.status) << c.what;
  }
  // A chain of directory blocks that returns to itself ends the search.
  ChunkedFixture loop;
  loop.loop = true;
  EXPECT_EQ(ReadRasterBytes(BuildChunked(page, loop).bytes, kChunked).openStatus, kRioBadHeader);
  EXPECT_EQ(ReadRasterBytes(Bytes(good.begin(), good.begin() + 6), kChunked).openStatus,
            kRioStreamError);
  // A tile cut short ends the page with an error.
  RasterPageRead cut = ReadRasterBytes(Bytes(good.begin(), good.begin() + 700), kChunked);
  ASSERT_EQ(cut.openStatus, 0);
  EXPECT_NE(cut.status, kRioEndOfPage);
}

TEST(ChunkedTilesFormat, WritingIsRefused) {
  RasterPageWrite written = WriteRasterBytes(SamplePage(), kChunked, 300, 300);
  EXPECT_EQ(written.openStatus, kRioNotImplemented);
}

}  // namespace

}  // namespace rio_driver_chunked_tiles_test
