/*
 * Translates the header and tile table of format 32 to and from the shared tile grid, which codes
 * and delivers the rows. The table has two layouts: up to 252 tiles the entries carry tile
 * numbers, above that they stand in tile order with a low byte of 0. ReadHeader recognizes the
 * layout from the tile count and the entries, and turns the sizes into running file offsets.
 * WriteHeader and FormatEntry choose by the same limit, so the two must change together.
 */
#include "raster/rio/driver_c4.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "raster/rio/byte_order.h"
#include "raster/rio/row_buffer.h"
#include "raster/rio/scratch_block.h"
#include "raster/rio/status.h"
#include "raster/rio/tile_grid.h"

namespace {

constexpr int kC4Format = 32;
constexpr std::int32_t kTableAt = 128;
// Sizes are unsigned here, as the raw mark sits in the entry's first word, so a coded tile may use
// the full 16 bits.
constexpr std::uint32_t kLargestCoded = 65535;
constexpr std::int32_t kIndexedLayout = 4;
constexpr std::int32_t kSequentialLayout = 8;
constexpr std::int32_t kLargestIndexedTable = 252;
constexpr std::uint32_t kRawFlag = 0x8000;

int Init(RCB* rcb) { return rioInitTileGrid(rcb, kC4Format, kLargestCoded); }

// Resolution fields hold whole dots per inch in 16 signed bits.
std::int32_t ResolutionField(double resolution) {
  // The negated test also sends a value that is not a number to 0. Otherwise the fraction is
  // dropped: 300.7 gives 300.
  if (!(resolution > 0)) return 0;
  return std::int32_t(std::min(std::trunc(resolution), 32767.0));
}

int ReadHeader(RCB* rcb) {
  std::uint8_t header[kTileGridHeaderBytes];
  int result = rioReadTileGridHeader(rcb, header);
  if (result != 0) return result;
  const std::uint32_t tableOffset = LoadLittleEndian32(header);
  if (tableOffset != 0 && tableOffset != std::uint32_t(kTableAt)) {
    return rioRecordStatus(rcb, kRioBadHeader);
  }
  // The layout byte is merely range-checked; which layout applies is decided from the table below.
  if (header[36] > kSequentialLayout) return rioRecordStatus(rcb, kRioBadHeader);
  const std::int32_t rows = std::int16_t(LoadLittleEndian16(header + 4));
  const std::int32_t rowBytes = std::int16_t(LoadLittleEndian16(header + 6));
  if (rows < 0) return rioRecordStatus(rcb, kRioBadRows);
  if (rowBytes < 0) return rioRecordStatus(rcb, kRioBadColumns);
  const std::int32_t resolution = std::int16_t(LoadLittleEndian16(header + 38));
  result = rioTakeTileGridExtension(rcb, "C4", header + kTileGridTextAt);
  if (result != 0) return result;

  std::uint8_t* table = nullptr;
  result = rioStartTileGridPage(rcb, rowBytes * 8, rows, kTableAt, &table);
  if (result != 0) return result;
  TileGridReader* reader = rioTileGridReaderOf(rcb);
  const std::int32_t count = reader->tileCount;
  // A long table whose first ten entries name tile 0 (low byte) is in tile order.
  bool sequential = false;
  if (count > kLargestIndexedTable) {
    sequential = true;
    // Comparing the low byte alone leaves the raw flag in the high byte out of the test. An
    // indexed table fails it as soon as one of the ten entries names another tile. More than 252
    // entries exist here, so reading ten stays inside the table.
    for (int k = 0; k < 10; ++k) sequential = sequential && table[4 * k] == 0;
  }
  std::int64_t running = kTableAt + 4 * std::int64_t(count);
  for (std::int32_t k = 0; k < count && result == 0; ++k) {
    const std::uint32_t entry = LoadLittleEndian16(table + 4 * k);
    // In the indexed layout the entry 8003 means tile 3, stored raw.
    const std::int32_t tile = sequential ? k : std::int32_t(entry & ~kRawFlag);
    std::uint32_t size = LoadLittleEndian16(table + 4 * k + 2);
    // The number indexes the reader's arrays and comes from the file, so it is checked before the
    // stores below.
    if (tile >= count || running > INT32_MAX) {
      result = kRioBadHeader;
      break;
    }
    // The condition covers both tests: the flag or a size of 0 marks a tile raw. The size 0 is
    // then replaced by the full raw length, so that the next offset comes out right.
    reader->raw[tile] = (entry & kRawFlag) != 0 || size == 0 ? 1 : 0;
    if (size == 0) size = kTileGridRawBytes;
    // A raw tile shorter than its rows would have every row read past its end.
    if (reader->raw[tile] != 0 && size < std::uint32_t(kTileGridRawBytes)) {
      result = kRioBadHeader;
      break;
    }
    // Offsets follow table order: with 10 tiles the first entry's data begins at 128 + 40 = 168,
    // and a size of 500 puts the next at 668.
    reader->offset[tile] = std::int32_t(running);
    reader->size[tile] = std::int32_t(size);
    running += size;
  }
  rioGive(table);
  if (result != 0) {
    // The started page is undone, so that no later call finds a half-filled reader.
    rioGiveTileGridReader(reader);
    rcb->inputState = nullptr;
    return rioRecordStatus(rcb, result);
  }
  result = rioFinishTileGridPage(rcb);
  if (result != 0) return result;
  if (resolution > 0) rcb->xResolution = rcb->yResolution = resolution;
  return 0;
}

int WriteHeader(RCB* rcb) {
  TileGridWriter* writer = rioTileGridWriterOf(rcb);
  if (writer == nullptr) return rioRecordStatus(rcb, kRioInternalError);
  const std::int32_t count = writer->tileCount;
  const bool indexed = count <= kLargestIndexedTable;
  std::uint8_t header[kTileGridHeaderBytes] = {};
  StoreLittleEndian16(header, kTableAt);
  StoreLittleEndian16(header + 4, std::uint32_t(rcb->rows));
  StoreLittleEndian16(header + 6, std::uint32_t((std::int64_t(rcb->columns) + 7) / 8));
  StoreBigEndian32(header + 8, std::uint32_t(kTableAt + 4 * count));
  // The count fits one byte up to the limit of 252; a longer table is marked by 0.
  header[12] = indexed ? std::uint8_t(count) : 0;
  StoreBigEndian16(header + 28, 1);
  header[36] = indexed ? kIndexedLayout : kSequentialLayout;
  StoreLittleEndian16(header + 38, std::uint32_t(ResolutionField(rcb->xResolution)));
  rioTileGridAnnotation(rcb, "C4", header + kTileGridTextAt);
  return rioWriteTileGridHeader(rcb, header);
}

void FormatEntry(std::uint8_t* entry, std::int32_t k, std::int32_t count, bool raw,
                 std::uint32_t size) {
  // Writing 0 for all entries of a long table is what lets ReadHeader recognize tile order.
  entry[0] = count <= kLargestIndexedTable ? std::uint8_t(k) : 0;
  // This is the high byte of the little-endian word, so 80 here reads back as kRawFlag.
  entry[1] = raw ? 0x80 : 0;
  StoreLittleEndian16(entry + 2, size);
}

int Finish(RCB* rcb) { return rioFinishTileGrid(rcb, FormatEntry); }

int Free(RCB* rcb) { return rioFreeTileGrid(rcb, kC4Format); }

}  // namespace

const RasterFormatDriver rioC4Driver = {
    Init,
    ReadHeader,
    WriteHeader,
    rioAllocRowBuffer,
    rioReadTileGridRowOperation,
    rioWriteTileGridRowOperation,
    rioNotImplemented,
    rioNotImplemented,
    rioNothingToDo,
    Finish,
    Free,
};
