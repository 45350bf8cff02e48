/*
 * Reads a tiled raster and hands out its rows one by one; writing is refused. ReadHeader lets Open
 * follow the file from the first chunk through the directory blocks to the raster chunk and its
 * tile table, and only a complete ChunkedReader reaches inputState. ReadRow then walks the tiles
 * in table order, setting up a stream channel for each present tile of a tile row and decoding one
 * row from each of them per call. Rows must therefore be read in order, from row 0. Free gives the
 * reader back.
 */
#include "raster/rio/driver_chunked_tiles.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "raster/rio/byte_order.h"
#include "raster/rio/ccitt_g4.h"
#include "raster/rio/row_buffer.h"
#include "raster/rio/scratch_block.h"
#include "raster/rio/status.h"
#include "raster/rio/tile_columns.h"

namespace {

constexpr int kChunkedFormat = 35;
constexpr std::int32_t kFirstChunkAt = 8;
constexpr int kDirectoryEntries = 7;
constexpr std::int32_t kEntryBytes = 32;
constexpr std::int32_t kRasterHeaderBytes = 88;  // after the tag
constexpr std::int32_t kTileEntryBytes = 12;
constexpr int kGroup4Class = 7;
// The tags of the first chunk, the directory chunks and the raster chunk.
constexpr char kFileTag[4] = {'0', 'F', 'D', '_'};
constexpr char kDirectoryTag[4] = {'0', 'A', 'R', '_'};
constexpr char kRasterTag[4] = {'6', 'R', 'I', '_'};

// Reading state of one page. Tile t stands in tile row t / tilesAcross and tile column t %
// tilesAcross; between calls nextTile is the first tile of the tile row to come, while columns and
// present serve the current one.
struct ChunkedReader {
  std::int32_t tileWidth;
  std::int32_t tileHeight;
  std::int32_t tilesAcross;
  std::int32_t tileCount;
  std::int32_t* offset;  // per tile; 0 for an absent tile
  std::int32_t* length;  // per tile: its bytes, no read passes them
  TileColumn* columns;
  // The tile columns whose tile in the current tile row is present, left to right: only those
  // cost work per row, an absent tile is white without a look at it.
  std::int32_t* present;
  std::int32_t presentCount;
  std::int32_t rowInTile;
  std::int32_t nextTile;
};

ChunkedReader* ReaderOf(RCB* rcb) { return static_cast<ChunkedReader*>(rcb->inputState); }

// Also called for a reader that Open left half-built; that is why ReadHeader takes it zeroed, so
// that unfilled pointers are null rather than garbage.
void GiveReader(ChunkedReader* reader) {
  if (reader == nullptr) return;
  rioGive(reader->offset);
  rioGive(reader->length);
  rioGiveTileColumns(reader->columns, reader->tilesAcross);
  rioGive(reader->present);
  rioGive(reader);
}

// Open goes on only for kGroup4Class, so a code moved into that group is decoded as Group 4. The
// other classes all end in kRioNotImplemented, as do unlisted codes, which fall to 1.
int CompressionClass(std::uint32_t code) {
  switch (code) {
    case 0: case 10: return 2;
    case 1: case 9: case 11: case 8203: return 3;
    case 2: case 13: return 4;
    case 3: case 5: case 6: case 1038: case 8206: case 40974: return 5;
    case 8: case 32783: return 6;
    case 4: case 7: case 8207: case 40975: return kGroup4Class;
    default: return 1;
  }
}

// Brings the resolution to dots per inch by the unit word: 8 with unit 4 becomes 203.2. An
// unlisted unit leaves the number as it is.
double DotsPerInch(double resolution, std::uint32_t unit) {
  switch (unit) {
    case 3: return resolution * 12;
    case 4: return resolution * 25.4;
    case 5: return resolution * 25.4 / 1000;
    case 6: return resolution * 25.4 / 10;
    default: return resolution;
  }
}

// Takes 64 bits so that offsets summed from file values do not wrap, and refuses what a 32-bit
// stream position cannot hold instead of narrowing it.
bool Seek(Stream* stream, std::int64_t offset) {
  return offset >= 0 && offset <= INT32_MAX && rioStreamSeek(stream, std::int32_t(offset)) == 0;
}
bool ReadBytes(Stream* stream, void* bytes, std::int32_t count) {
  return rioStreamRead(bytes, count, stream) == count;
}
bool ReadWord(Stream* stream, std::uint32_t* value) {
  std::uint8_t bytes[4];
  if (!ReadBytes(stream, bytes, 4)) return false;
  *value = LoadBigEndian32(bytes);
  return true;
}
double LoadDouble(const std::uint8_t* bytes) {
  const std::uint64_t bits = std::uint64_t(LoadBigEndian32(bytes)) << 32 | LoadBigEndian32(bytes + 4);
  double value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

enum class Search { Found, NotFound, Failed };

// Whether the directory chunk at `at` names a raster; a chunk that cannot be read names none.
bool ProbeChunk(Stream* stream, std::uint32_t at, std::uint32_t* raster, std::uint32_t* unit) {
  char tag[4];
  std::uint32_t unused;
  if (!Seek(stream, at) || !ReadBytes(stream, tag, 4) || std::memcmp(tag, kDirectoryTag, 4) != 0 ||
      !ReadWord(stream, raster) || *raster == 0) {
    return false;
  }
  return ReadWord(stream, &unused) && ReadWord(stream, unit);
}

// Walks the chain of directory blocks from `block`. A chain that comes back to a block already
// seen ends the search (Brent's cycle test: no list of visited blocks is needed).
Search FindRaster(Stream* stream, std::int64_t block, std::uint32_t* raster, std::uint32_t* unit,
                  int* code) {
  // `marked` is compared with each new block and moved forward after 1, 2, 4 and so on steps. For
  // a chain A, B, A, B the mark is set at B while the second block is handled, and coming back to
  // B two steps later ends the search.
  std::int64_t marked = -1;
  std::int64_t power = 1;
  std::int64_t steps = 0;
  while (true) {
    std::uint32_t next;
    if (!Seek(stream, block)) return Search::NotFound;
    if (!ReadWord(stream, &next)) {
      *code = kRioStreamError;
      return Search::Failed;
    }
    for (int i = 0; i < kDirectoryEntries; ++i) {
      std::uint32_t chunk;
      // A block is the link to the next one and seven 32-byte entries. The chunk offset is the
      // last word of an entry, so entry 0 has it at block + 32 and entry 6 at block + 224.
      if (!Seek(stream, block + 4 + kEntryBytes * i + 28)) return Search::NotFound;
      if (!ReadWord(stream, &chunk)) {
        *code = kRioStreamError;
        return Search::Failed;
      }
      if (chunk != 0 && ProbeChunk(stream, chunk, raster, unit)) return Search::Found;
    }
    if (next == 0) return Search::NotFound;
    if (steps == power) {
      marked = block;
      power *= 2;
      steps = 0;
    }
    block = next;
    ++steps;
    if (block == marked) return Search::NotFound;
  }
}

int Open(RCB* rcb, ChunkedReader* reader) {
  Stream* stream = rcb->inputStream;
  if (rioStreamMakeSeekable(stream) != 0 || rioStreamSeek(stream, kFirstChunkAt) != 0) {
    return kRioStreamError;
  }
  char tag[4];
  std::uint32_t nonZero;
  std::uint32_t directory;
  // The first chunk has its tag at 8, a word that must not be zero at 12 and the first directory
  // block's offset at 16.
  if (!ReadBytes(stream, tag, 4) || !ReadWord(stream, &nonZero)) return kRioStreamError;
  if (nonZero == 0 || std::memcmp(tag, kFileTag, 4) != 0) return kRioBadHeader;
  if (!ReadWord(stream, &directory)) return kRioStreamError;
  std::uint32_t rasterAt = 0;
  std::uint32_t unit = 0;
  int code = 0;
  switch (FindRaster(stream, directory, &rasterAt, &unit, &code)) {
    case Search::Found: break;
    case Search::NotFound: return kRioBadHeader;
    case Search::Failed: return code;
  }
  if (!Seek(stream, rasterAt) || !ReadBytes(stream, tag, 4)) return kRioStreamError;
  if (std::memcmp(tag, kRasterTag, 4) != 0) return kRioBadHeader;
  std::uint8_t header[kRasterHeaderBytes];
  if (!ReadBytes(stream, header, kRasterHeaderBytes)) return kRioBadHeader;
  // Offsets below are from the chunk's first byte, the tag included.
  auto word = [&header](int at) { return LoadBigEndian32(header + at - 4); };
  const int compression = CompressionClass(word(4));
  const double resolution = LoadDouble(header + 8 - 4);
  const std::uint32_t width = word(64);
  const std::uint32_t height = word(68);
  const std::uint32_t tileWidth = word(72);
  const std::uint32_t tileHeight = word(76);
  if (tileWidth == 0 || tileHeight == 0 || tileWidth > std::uint32_t(kRioMaxPageSide) ||
      tileHeight > std::uint32_t(kRioMaxPageSide)) {
    return kRioBadHeader;
  }
  if (width > std::uint32_t(kRioMaxPageSide)) return kRioBadColumns;
  if (height > std::uint32_t(kRioMaxPageSide)) return kRioBadRows;
  reader->tileWidth = std::int32_t(tileWidth);
  reader->tileHeight = std::int32_t(tileHeight);
  // Rounds up to whole tiles: 1000 columns in tiles of 512 take (1000 + 511) / 512 = 2. The check
  // above has kept zero out of the divisor.
  reader->tilesAcross = std::int32_t((width + tileWidth - 1) / tileWidth);
  const std::int64_t tilesDown = (height + tileHeight - 1) / tileHeight;
  const std::int64_t count = std::int64_t(reader->tilesAcross) * tilesDown;
  if (count < 1) return kRioBadHeader;
  rcb->columns = std::int32_t(width);
  rcb->rows = std::int32_t(height);
  rcb->xResolution = rcb->yResolution = DotsPerInch(resolution, unit);
  // Size and resolution are already set here, so a raster in another coding still leaves them in
  // the control block.
  if (compression != kGroup4Class) return kRioNotImplemented;

  // The table must lie in the file before anything is made for it.
  const std::int64_t tableAt = std::int64_t(rasterAt) + 4 + kRasterHeaderBytes;
  if (count * kTileEntryBytes > rioInputByteCount(stream) - tableAt) return kRioBadHeader;
  reader->tileCount = std::int32_t(count);
  reader->offset = static_cast<std::int32_t*>(rioTake(sizeof(std::int32_t) * std::size_t(count)));
  reader->length = static_cast<std::int32_t*>(rioTake(sizeof(std::int32_t) * std::size_t(count)));
  if (reader->offset == nullptr || reader->length == nullptr) return kRioNoMemory;
  if (!Seek(stream, tableAt)) return kRioBadHeader;
  for (std::int64_t t = 0; t < count; ++t) {
    std::uint8_t entry[kTileEntryBytes];
    if (!ReadBytes(stream, entry, kTileEntryBytes)) return kRioBadHeader;
    const std::uint32_t offset = LoadBigEndian32(entry);
    const std::int32_t length = std::int32_t(LoadBigEndian32(entry + 4));
    // An offset the Stream cannot reach reads as an absent tile would not: refuse it.
    if (length > 0 && offset > std::uint32_t(INT32_MAX)) return kRioBadHeader;
    // The length is taken as signed, and zero or less marks an absent tile; offset 0 is the marker
    // ReadRow tests. The entry's last four bytes are not used.
    reader->offset[t] = length > 0 ? std::int32_t(offset) : 0;
    reader->length[t] = std::max(length, 0);
  }
  // One channel per tile column lets tiles that lie side by side be read in turn, each at its own
  // place. The channel calls return 0 for failure, unlike rioStreamSeek.
  if (rioStreamOpenChannels(stream, reader->tilesAcross, kTileChannelBytes) == 0) {
    return kRioStreamError;
  }
  reader->columns = rioTakeTileColumns(reader->tilesAcross, reader->tileWidth);
  reader->present =
      static_cast<std::int32_t*>(rioTake(sizeof(std::int32_t) * std::size_t(reader->tilesAcross)));
  if (reader->columns == nullptr || reader->present == nullptr) return kRioNoMemory;
  return rioAllocRowBuffer(rcb);
}

int ReadHeader(RCB* rcb) {
  auto* reader = static_cast<ChunkedReader*>(rioTakeZeroed(sizeof(ChunkedReader)));
  if (reader == nullptr) return rioRecordStatus(rcb, kRioNoMemory);
  int result = Open(rcb, reader);
  if (result != 0) {
    GiveReader(reader);
    return rioRecordStatus(rcb, result);
  }
  rcb->inputState = reader;
  return 0;
}

// The format is checked because the control block keeps separate formats for reading and writing;
// only writing this one is refused.
int Init(RCB* rcb) {
  if (rcb->writeOpen != 0 && rcb->outputFormat == kChunkedFormat) {
    return rioRecordStatus(rcb, kRioNotImplemented);
  }
  return 0;
}

int ReadRow(RCB* rcb) {
  ChunkedReader* reader = ReaderOf(rcb);
  if (reader == nullptr) return rioRecordStatus(rcb, kRioInternalError);
  if (rcb->rowsRead >= rcb->rows) return rioRecordStatus(rcb, kRioEndOfPage);
  Stream* stream = rcb->inputStream;
  // rowInTile starts at 0, so the first tile row needs the test on rowsRead; later ones begin
  // after tileHeight rows.
  if (rcb->rowsRead == 0 || reader->rowInTile >= reader->tileHeight) {
    reader->rowInTile = 0;
    reader->presentCount = 0;
    // Keeps nextTile within the table when more tile rows are asked for than it lists.
    if (reader->tileCount - reader->nextTile < reader->tilesAcross) {
      return rioRecordStatus(rcb, kRioBadHeader);
    }
    for (std::int32_t c = 0; c < reader->tilesAcross; ++c) {
      const std::int32_t tile = reader->nextTile++;
      if (reader->offset[tile] == 0) continue;
      if (rioStreamSetChannelRange(stream, c, reader->offset[tile], reader->length[tile]) == 0) {
        return rioRecordStatus(rcb, kRioStreamError);
      }
      rioRestartTileColumn(&reader->columns[c]);
      reader->present[reader->presentCount++] = c;
    }
  }
  AssembledRow image;
  rioStartAssembledRow(&image, rcb->row, rcb->columns);
  for (std::int32_t i = 0; i < reader->presentCount; ++i) {
    const std::int32_t c = reader->present[i];
    TileColumn* column = &reader->columns[c];
    if (rioStreamSelectChannel(stream, c) == 0) return rioRecordStatus(rcb, kRioStreamError);
    int result = rioDecodeTileColumnG4(column, stream);
    if (result != 0) return rioRecordStatus(rcb, result);
    rioAppendTileColumnRow(&image, column);
    // Group 4 codes a row against the one above, so the row just appended becomes the reference
    // for the next call.
    rioSwapTileColumnRows(column);
  }
  rioFinishAssembledRow(&image);
  ++reader->rowInTile;
  return 0;
}

int Free(RCB* rcb) {
  int result = rioG4Free(rcb);
  // inputState is this driver's to give back only when the page is read in this format.
  if (rcb->inputFormat == kChunkedFormat) {
    GiveReader(ReaderOf(rcb));
    rcb->inputState = nullptr;
  }
  return result;
}

}  // namespace

const RasterFormatDriver rioChunkedTilesDriver = {
    Init,
    ReadHeader,
    rioNotImplemented,
    rioAllocRowBuffer,
    ReadRow,
    rioNotImplemented,
    rioNotImplemented,
    rioNotImplemented,
    rioNothingToDo,
    rioNotImplemented,
    Free,
};
