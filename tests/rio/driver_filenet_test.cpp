/*
 * Checks formats 25 and 26, tiled pages whose tiles are cut into separately coded pieces. Files
 * come from two sources: the writer, whose output PiecesOf takes apart so that pieces can be
 * checked one by one, and BuildFilenet, which supplies kinds, layouts and codings for the reader.
 * Numbers are big-endian, and tile offsets count from the descriptor, not from the start of the
 * file. The descriptor lies at 1024 in written files but at 32 in the fixtures that the refusal
 * test patches.
 */
#include "raster/rio/driver_filenet.h"

#include <gtest/gtest.h>

#include <random>

#include "raster/rio/status.h"
#include "tests/rio/tiled_fixtures.h"
#include "tests/support/rio/raster_page.h"

namespace rio_driver_filenet_test {

namespace {

using namespace tiled_test;

constexpr int kFilenet = 26;

// 1500 x 1100: tiles of 1024, the right column and the bottom row partial.
BitPicture SamplePage() {
  std::mt19937 random(25);
  return RandomBlockPicture(1100, 1500, random);
}

// One coded strip of a tile, with its place and size in page pixels, so that it can be compared
// with the same region of the page.
struct WrittenPiece {
  std::uint8_t coding;
  std::uint32_t rows;
  Bytes data;
  std::uint32_t x0, y0, columns;
};

// The pieces of a file our writer made, walked through its descriptor and tile table.
std::vector<WrittenPiece> PiecesOf(const Bytes& bytes, std::uint32_t columns, std::uint32_t rows) {
  // Expects the writer's layout: the descriptor at 1024 takes 40 bytes, so the table of 8-byte
  // tile entries (offset, length) starts at 1064. Rows must not be 0, because the tile height is
  // used as a divisor.
  std::vector<WrittenPiece> pieces;
  // Both counts round up: 1500 columns give (1500 + 1023) / 1024 = 2 tiles across, and 1100 rows
  // give 2 down. A page under 1024 rows gets tiles of its own height.
  const std::uint32_t across = (columns + 1023) / 1024;
  const std::uint32_t tileHeight = std::min(rows, 1024u);
  const std::uint32_t down = (rows + tileHeight - 1) / tileHeight;
  for (std::uint32_t t = 0; t < across * down; ++t) {
    std::size_t at = 1024 + GetBig(bytes, 1064 + 8 * t, 4);
    // EXPECT rather than ASSERT, because ASSERT returns without a value and this function returns
    // a vector.
    EXPECT_EQ(GetBig(bytes, at, 4), 0x33323349u);
    std::uint32_t count = GetBig(bytes, at + 4, 4);
    // Data follows the whole piece table: with 16 pieces it starts 8 + 4 x 16 = 72 bytes into the
    // tile.
    std::size_t data = at + 8 + 4 * count;
    std::uint32_t y = tileHeight * (t / across);
    for (std::uint32_t p = 0; p < count; ++p) {
      WrittenPiece piece;
      // A piece entry is four bytes: coding, row count, and a two-byte data length. The data has
      // no offsets of its own, so data and y must advance through the pieces in order.
      piece.coding = bytes[at + 8 + 4 * p];
      piece.rows = bytes[at + 9 + 4 * p];
      std::uint32_t length = GetBig(bytes, at + 10 + 4 * p, 2);
      piece.data.assign(bytes.begin() + std::ptrdiff_t(data), bytes.begin() + std::ptrdiff_t(data + length));
      piece.x0 = 1024 * (t % across);
      piece.y0 = y;
      piece.columns = std::min(1024u, columns - piece.x0);
      pieces.push_back(piece);
      data += length;
      y += piece.rows;
    }
    // After the last piece, data stands at the end of the tile, which the length in the tile table
    // must match.
    EXPECT_EQ(GetBig(bytes, 1064 + 8 * t + 4, 4), data - at);
  }
  return pieces;
}

TEST(FilenetFormat, WritesTaggedFilesThatReadBack) {
  BitPicture page = SamplePage();
  RasterPageWrite written = WriteRasterBytes(page, kFilenet, 300, 300);
  ASSERT_EQ(written.closeResult, 0);
  const Bytes& bytes = written.bytes;
  EXPECT_EQ(GetBig(bytes, 0, 4), 0x03000000u);
  for (std::uint32_t k = 0; k < 6; ++k) {
    const std::uint32_t expected[] = {2, 2, 1500, 1100, 1, 1024};
    EXPECT_EQ(GetBig(bytes, 4 + 4 * k, 4), expected[k]);
  }
  // The word at 28 holds the size of everything from the descriptor to the end of the file.
  EXPECT_EQ(GetBig(bytes, 28, 4), bytes.size() - 1024);
  const std::uint32_t descriptor[] = {0x12345678, 3, 2, 0, 300, 0, 1500, 1100, 1024, 1024};
  for (std::uint32_t k = 0; k < 10; ++k) EXPECT_EQ(GetBig(bytes, 1024 + 4 * k, 4), descriptor[k]);

  RasterPageRead read = ReadRasterBytes(bytes, 0);
  ASSERT_EQ(read.openStatus, 0);
  EXPECT_EQ(read.format, 26);
  EXPECT_EQ(read.status, kRioEndOfPage);
  EXPECT_EQ(read.picture, page);
  EXPECT_EQ(read.xResolution, 300);

  // A page of at most 1024 rows is one tile row whose last piece holds the rows left over.
  BitPicture small = Region(page, 0, 0, 700, 150);
  Bytes one = WriteRasterBytes(small, kFilenet, 200, 200).bytes;
  // Word 9 of the descriptor is the tile height, here 150 instead of 1024. Pieces hold 64 rows, so
  // the split is 64 + 64 + 22.
  EXPECT_EQ(GetBig(one, 1024 + 36, 4), 150u);
  std::vector<WrittenPiece> pieces = PiecesOf(one, 700, 150);
  ASSERT_EQ(pieces.size(), 3u);
  EXPECT_EQ(pieces[2].rows, 22u);
  EXPECT_EQ(ReadRasterBytes(one, 25).picture, small);
}

TEST(FilenetFormat, LibtiffDecodesEveryPiece) {
  if (!Fax2TiffPresent()) GTEST_SKIP() << "libtiff-tools not installed";
  BitPicture page = SamplePage();
  Bytes bytes = WriteRasterBytes(page, kFilenet, 300, 300).bytes;
  std::vector<WrittenPiece> pieces = PiecesOf(bytes, page.columns, page.rows);
  // The two upper tiles have 1024 / 64 = 16 pieces each; the two lower ones hold 76 rows, 64 + 12,
  // so two pieces each.
  ASSERT_EQ(pieces.size(), 2u * 16 + 2u * 2);
  for (const WrittenPiece& piece : pieces) {
    ASSERT_EQ(piece.coding, 6);
    std::optional<BitPicture> theirs = DecodeWithFax2Tiff(piece.data, piece.columns, piece.rows);
    ASSERT_TRUE(theirs.has_value()) << piece.x0 << "," << piece.y0;
    EXPECT_EQ(*theirs, Region(page, piece.x0, piece.y0, piece.columns, piece.rows))
        << piece.x0 << "," << piece.y0;
  }
}

TEST(FilenetFormat, PiecesTooLongForTheirDescriptorAreStoredPacked) {
  // A checkerboard codes compactly. Single black pixels on every other row, white rows between,
  // leave the coder only horizontal and pass modes, about 1023 bytes per two rows of 1024; a
  // last row of the pixels between brings the first piece past 32767 bytes.
  BitPicture stripes(130, 1030);
  for (std::uint32_t y = 0; y < stripes.rows; y += 2) {
    for (std::uint32_t x = 1; x < stripes.columns; x += 2) stripes.set(x, y, 1);
  }
  // Row 63 is the last of the first 64-row piece. The 32 row pairs alone come to about 32 x 1023 =
  // 32736 bytes, just under the limit.
  for (std::uint32_t x = 0; x < stripes.columns; x += 2) stripes.set(x, 63, 1);
  for (bool isStripes : {false, true}) {
    const BitPicture page = isStripes ? stripes : Checkerboard(1030, 130);
    RasterPageWrite written = WriteRasterBytes(page, kFilenet, 300, 300);
    ASSERT_EQ(written.closeResult, 0);
    std::vector<WrittenPiece> pieces = PiecesOf(written.bytes, page.columns, page.rows);
    // Coding 6 is the writer's normal choice; coding 1 is its fallback. The choice is made for a
    // piece, not for the file, so the loop below checks the coding of each.
    EXPECT_EQ(pieces[0].coding, isStripes ? 1 : 6);
    for (const WrittenPiece& piece : pieces) {
      EXPECT_LE(piece.data.size(), 32767u);
      if (piece.coding == 1) {
        EXPECT_EQ(piece.data, PackedOf(Region(page, piece.x0, piece.y0, piece.columns, piece.rows)));
      }
    }
    RasterPageRead read = ReadRasterBytes(written.bytes, kFilenet);
    EXPECT_EQ(read.status, kRioEndOfPage);
    EXPECT_EQ(read.picture, page);
  }
}

TEST(FilenetFormat, FixturesOfBothKindsLayoutsAndCodings) {
  std::mt19937 random(26);
  BitPicture page = RandomBlockPicture(230, 300, random);
  const std::vector<std::uint8_t> all = {0, 1, 2, 3, 4, 5, 6};
  // The fixture's resolution is not always what the reader reports: in kind 2 it is an index (3
  // reads as 400, 6 as 300), while in kind 3 it is the value itself, with 0 read as 300.
  struct Case {
    const char* what;
    FilenetFixture fixture;
    double resolution;
  } cases[] = {
      {"kind 2", {.kind = 2, .layout = 1, .codings = all, .pieceRows = 9, .resolution = 3}, 400},
      {"kind 2, index 6", {.kind = 2, .codings = {6}, .pieceRows = 255, .resolution = 6}, 300},
      {"kind 3, layout 0", {.tileWidth = 128, .tileHeight = 100, .layout = 0, .codings = all, .pieceRows = 13}, 300},
      {"kind 3, layout 1", {.tileWidth = 128, .tileHeight = 100, .layout = 1, .codings = all, .pieceRows = 13, .resolution = 0}, 300},
      {"kind 3, layout 3", {.tileWidth = 96, .tileHeight = 64, .layout = 3, .codings = all, .pieceRows = 64, .resolution = 240}, 240},
      {"kind 3, one piece per tile", {.tileWidth = 300, .tileHeight = 230, .codings = {5}, .pieceRows = 230}, 300},
  };
  for (const Case& c : cases) {
    BuiltFile built = BuildFilenet(page, c.fixture);
    RasterPageRead read = ReadRasterBytes(built.bytes, 0);
    ASSERT_EQ(read.openStatus, 0) << c.what;
    // The kind decides which of the two format numbers detection reports.
    EXPECT_EQ(read.format, c.fixture.kind == 2 ? 25 : 26) << c.what;
    EXPECT_EQ(read.status, kRioEndOfPage) << c.what;
    EXPECT_EQ(read.picture, built.expected) << c.what;
    EXPECT_EQ(read.xResolution, c.resolution) << c.what;
  }
}

TEST(FilenetFormat, Refusals) {
  std::mt19937 random(27);
  BitPicture page = RandomBlockPicture(100, 200, random);
  FilenetFixture base{.tileWidth = 128, .tileHeight = 64, .codings = {6, 1}, .pieceRows = 32};
  const Bytes good = BuildFilenet(page, base).bytes;
  // The unpatched file must read to the end; otherwise the refusals below could come from
  // something other than the one change each makes.
  ASSERT_EQ(ReadRasterBytes(good, 26).status, kRioEndOfPage);

  Bytes kind = good;
  kind[0] = 4;
  EXPECT_EQ(ReadRasterBytes(kind, 26).openStatus, kRioBadHeader);
  FilenetFixture noDescriptor = base;
  noDescriptor.typeOneRecord = false;
  EXPECT_EQ(ReadRasterBytes(BuildFilenet(page, noDescriptor).bytes, 26).openStatus, kRioBadHeader);
  Bytes marker = good;
  marker[32] = 0;
  EXPECT_EQ(ReadRasterBytes(marker, 26).openStatus, kRioBadHeader);
  Bytes tileMarker = good;
  // The word at 72 is the first tile's offset: the descriptor at 32 plus its 40 bytes. Adding 32
  // gives the tile's place in the file.
  tileMarker[32 + GetBig(good, 72, 4)] = 'x';
  EXPECT_EQ(ReadRasterBytes(tileMarker, 26).openStatus, kRioBadHeader);
  Bytes zeroTile = good;
  // Descriptor word 8 is the tile width, which a reader would divide by.
  PutBig(zeroTile, 32 + 32, 0, 4);
  EXPECT_EQ(ReadRasterBytes(zeroTile, 26).openStatus, kRioBadHeader);
  Bytes hugePieces = good;
  // 0x40000000 entries of 4 bytes make 2^32 bytes, a size that becomes 0 in 32-bit arithmetic.
  PutBig(hugePieces, 32 + GetBig(good, 72, 4) + 4, 0x40000000, 4);
  EXPECT_EQ(ReadRasterBytes(hugePieces, 26).openStatus, kRioBadHeader);

  // A piece coded 7, and a tile whose pieces hold too few rows.
  const std::size_t firstTile = 32 + GetBig(good, 72, 4);
  Bytes coding = good;
  coding[firstTile + 8] = 7;
  // Unlike the header faults, a bad coding shows only when rows are read: the open succeeds and no
  // row is delivered.
  RasterPageRead badCoding = ReadRasterBytes(coding, 26);
  ASSERT_EQ(badCoding.openStatus, 0);
  EXPECT_EQ(badCoding.status, kRioInternalError);
  EXPECT_EQ(badCoding.picture.rows, 0u);
  Bytes fewRows = good;
  fewRows[firstTile + 8 + 4 + 1] = 10;  // second piece: 10 rows of 32
  RasterPageRead few = ReadRasterBytes(fewRows, 26);
  EXPECT_EQ(few.status, kRioUnexpectedEof);
  // The first piece's 32 rows and the 10 of the second are kept, though the tile should have 64.
  EXPECT_EQ(few.picture.rows, 42u);
  // 50 bytes hold the 32-byte header but only 18 bytes of the descriptor.
  EXPECT_EQ(ReadRasterBytes(Bytes(good.begin(), good.begin() + 50), 26).openStatus, kRioStreamError);
}

}  // namespace

}  // namespace rio_driver_filenet_test
