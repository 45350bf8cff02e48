// Hand-built files of the FileNET image format and of the chunked tiled format, their tiles and
// pieces coded by the codec, with the picture a reader must deliver for them. Shared by the
// driver tests and the fuzz seeds.
#pragma once

#include <set>

#include "tests/rio/tiled_test_support.h"

namespace tiled_test {

struct FilenetFixture {
  int kind = 3;
  std::uint32_t tileWidth = 0;  // kind 3
  std::uint32_t tileHeight = 0;
  int layout = 0;
  std::vector<std::uint8_t> codings = {6};  // used in turn, piece after piece
  std::uint32_t pieceRows = 64;
  std::int32_t resolution = 300;  // kind 3: dots per inch; kind 2: the index
  bool typeOneRecord = true;
  Bytes (*g4)(const BitPicture&) = G4Of;  // the coder of Group 4 pieces
};

struct BuiltFile {
  Bytes bytes;
  BitPicture expected;
};

// Sizes of the tiles along one side: the partial one first when `partialFirst`.
inline std::vector<std::uint32_t> TileSides(std::uint32_t length, std::uint32_t tile, bool partialFirst) {
  std::vector<std::uint32_t> sides(length / tile, tile);
  if (length % tile != 0) {
    if (partialFirst) {
      sides.insert(sides.begin(), length % tile);
    } else {
      sides.push_back(length % tile);
    }
  }
  return sides;
}

// One tile: the 323I marker (kind 3 only), the piece descriptors and the pieces' data.
inline Bytes FilenetTile(const BitPicture& tile, const FilenetFixture& fixture, std::size_t* turn,
                         BitPicture& expected, std::uint32_t x0, std::uint32_t y0) {
  Bytes descriptors;
  Bytes data;
  std::uint32_t count = 0;
  for (std::uint32_t first = 0; first < tile.rows; first += fixture.pieceRows) {
    const std::uint32_t rows = std::min(fixture.pieceRows, tile.rows - first);
    const std::uint8_t coding = fixture.codings[(*turn)++ % fixture.codings.size()];
    BitPicture piece = Region(tile, 0, first, tile.columns, rows);
    Bytes coded;
    if (coding == 0) {
      for (std::uint32_t y = 0; y < rows; ++y) {
        for (std::uint32_t x = 0; x < tile.columns; ++x) expected.set(x0 + x, y0 + first + y, 0);
      }
    } else if (coding == 2 || coding == 5) {
      coded = G3Of(piece);
    } else if (coding == 6) {
      coded = fixture.g4(piece);
    } else {
      coded = PackedOf(piece);
    }
    descriptors.push_back(coding);
    descriptors.push_back(std::uint8_t(rows));
    AppendBig(descriptors, std::uint32_t(coded.size()), 2);
    Append(data, coded);
    ++count;
  }
  Bytes bytes;
  if (fixture.kind == 3) {
    AppendBig(bytes, 0x33323349);
    AppendBig(bytes, count);
  }
  Append(bytes, descriptors);
  Append(bytes, data);
  return bytes;
}

inline BuiltFile BuildFilenet(const BitPicture& page, const FilenetFixture& fixture) {
  BuiltFile built{{}, page};
  std::size_t turn = 0;
  if (fixture.kind == 2) {
    Bytes tile = FilenetTile(page, fixture, &turn, built.expected, 0, 0);
    built.bytes = {2, std::uint8_t(fixture.layout | fixture.resolution << 4)};
    AppendBig(built.bytes, (page.rows + fixture.pieceRows - 1) / fixture.pieceRows, 2);
    AppendBig(built.bytes, page.columns, 2);
    AppendBig(built.bytes, page.rows, 2);
    Append(built.bytes, tile);
    return built;
  }
  const bool first = fixture.layout == 1 || fixture.layout == 3;
  const std::vector<std::uint32_t> widths = TileSides(page.columns, fixture.tileWidth, first);
  const std::vector<std::uint32_t> heights = TileSides(page.rows, fixture.tileHeight, first);
  const std::uint32_t descriptorAt = 32;
  Bytes& bytes = built.bytes;
  bytes = {3, 0, 0, 0};
  AppendBig(bytes, 2);
  for (std::uint32_t value : {2u, page.columns, page.rows}) AppendBig(bytes, value);
  for (std::uint32_t value : {fixture.typeOneRecord ? 1u : 7u, descriptorAt, 0u}) AppendBig(bytes, value);
  for (std::uint32_t value : {0x12345678u, 3u, 2u}) AppendBig(bytes, value);
  AppendBig(bytes, 0, 2);
  AppendBig(bytes, std::uint32_t(fixture.layout), 2);
  for (std::uint32_t value : {std::uint32_t(fixture.resolution), 0u, page.columns, page.rows,
                              fixture.tileWidth, fixture.tileHeight}) {
    AppendBig(bytes, value);
  }
  const std::size_t tableAt = bytes.size();
  bytes.resize(tableAt + 8 * widths.size() * heights.size(), 0);
  std::size_t t = 0;
  std::uint32_t y = 0;
  for (std::uint32_t height : heights) {
    std::uint32_t x = 0;
    for (std::uint32_t width : widths) {
      Bytes tile = FilenetTile(Region(page, x, y, width, height), fixture, &turn, built.expected, x, y);
      PutBig(bytes, tableAt + 8 * t, std::uint32_t(bytes.size() - descriptorAt), 4);
      PutBig(bytes, tableAt + 8 * t + 4, std::uint32_t(tile.size()), 4);
      Append(bytes, tile);
      x += width;
      ++t;
    }
    y += height;
  }
  return built;
}

struct ChunkedFixture {
  std::uint32_t tileWidth = 512;
  std::uint32_t tileHeight = 512;
  std::uint32_t compression = 4;
  std::uint32_t unit = 4;
  double resolution = 10.0;
  std::set<std::size_t> absent;  // tiles whose entry has length 0
  bool secondBlock = true;       // the raster is named in the directory's second block
  bool loop = false;             // the first block names itself as the next one
  Bytes (*g4)(const BitPicture&) = G4Of;  // the coder of the tiles
};

inline void AppendDouble(Bytes& bytes, double value) {
  std::uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  AppendBig(bytes, std::uint32_t(bits >> 32));
  AppendBig(bytes, std::uint32_t(bits));
}

inline BuiltFile BuildChunked(const BitPicture& page, const ChunkedFixture& fixture) {
  BuiltFile built{{}, page};
  Bytes& bytes = built.bytes;
  bytes = {'x', 'H', 'M', '_', 0, 0, 0, 1, '0', 'F', 'D', '_'};
  AppendBig(bytes, 1);
  const std::uint32_t firstBlock = 20;
  const std::uint32_t secondBlock = firstBlock + 228;
  const std::uint32_t chunkAt = secondBlock + 228;
  const std::uint32_t rasterAt = chunkAt + 16;
  AppendBig(bytes, firstBlock);
  AppendBig(bytes, fixture.loop ? firstBlock : fixture.secondBlock ? secondBlock : 0);
  bytes.resize(secondBlock, 0);
  AppendBig(bytes, 0);
  bytes.resize(chunkAt + 16, 0);
  const std::size_t entryOwner = fixture.secondBlock && !fixture.loop ? secondBlock : firstBlock;
  PutBig(bytes, entryOwner + 4 + 32 * 3 + 28, chunkAt, 4);
  // A chunk that names no raster, kept in bytes of block 2 the search never reads.
  const std::uint32_t emptyChunk = secondBlock + 4 + 32 * 5;
  PutBig(bytes, emptyChunk, 0x3041525F, 4);
  PutBig(bytes, firstBlock + 4 + 28, emptyChunk, 4);
  PutBig(bytes, chunkAt, 0x3041525F, 4);  // "0AR_"
  PutBig(bytes, chunkAt + 4, rasterAt, 4);
  PutBig(bytes, chunkAt + 12, fixture.unit, 4);
  if (fixture.loop) PutBig(bytes, chunkAt + 4, 0, 4);
  bytes.push_back('6');
  bytes.push_back('R');
  bytes.push_back('I');
  bytes.push_back('_');
  AppendBig(bytes, fixture.compression);
  AppendDouble(bytes, fixture.resolution);
  for (int i = 0; i < 5; ++i) AppendDouble(bytes, 0);
  for (std::uint32_t value : {0u, 0u, page.columns, page.rows, fixture.tileWidth,
                              fixture.tileHeight, 0u, 0u, 3u}) {
    AppendBig(bytes, value);
  }
  const std::uint32_t across = (page.columns + fixture.tileWidth - 1) / fixture.tileWidth;
  const std::uint32_t down = (page.rows + fixture.tileHeight - 1) / fixture.tileHeight;
  const std::size_t tableAt = bytes.size();
  bytes.resize(tableAt + 12 * across * down, 0);
  for (std::size_t t = 0; t < across * down; ++t) {
    const std::uint32_t x0 = fixture.tileWidth * std::uint32_t(t % across);
    const std::uint32_t y0 = fixture.tileHeight * std::uint32_t(t / across);
    if (fixture.absent.count(t) != 0) {
      PutBig(bytes, tableAt + 12 * t, 12345, 4);
      for (std::uint32_t y = y0; y < std::min(page.rows, y0 + fixture.tileHeight); ++y) {
        for (std::uint32_t x = x0; x < std::min(page.columns, x0 + fixture.tileWidth); ++x) {
          built.expected.set(x, y, 0);
        }
      }
      continue;
    }
    Bytes tile = fixture.g4(Region(page, x0, y0, fixture.tileWidth, fixture.tileHeight));
    PutBig(bytes, tableAt + 12 * t, std::uint32_t(bytes.size()), 4);
    PutBig(bytes, tableAt + 12 * t + 4, std::uint32_t(tile.size()), 4);
    Append(bytes, tile);
  }
  return built;
}

// A chunked tiled page of `columns` x `rows` whose `across` x `down` tiles are all absent: the
// file holds little more than its table, whatever the page's size.
inline Bytes ChunkedAbsentPage(std::uint32_t columns, std::uint32_t rows, std::uint32_t across,
                               std::uint32_t down) {
  ChunkedFixture fixture;
  fixture.tileWidth = (columns + across - 1) / across;
  fixture.tileHeight = (rows + down - 1) / down;
  fixture.absent = {0};
  Bytes bytes = BuildChunked(BitPicture(1, 1), fixture).bytes;
  const std::size_t tableAt = bytes.size() - 12;
  PutBig(bytes, tableAt - 28, columns, 4);
  PutBig(bytes, tableAt - 24, rows, 4);
  bytes.resize(tableAt + 12 * std::size_t(across) * down, 0);
  return bytes;
}

}  // namespace tiled_test
