/*
 * Translates the header and tile table of format 33 to and from the shared tile grid, which does
 * the row and tile work. Reading checks the header, starts the page, fills the reader's offset,
 * size and raw flag per tile from the table, and then finishes the page setup. Writing stores the
 * header first; the table entries are formatted by FormatEntry when the page finishes.
 */
#include "raster/rio/driver_b4.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "raster/rio/byte_order.h"
#include "raster/rio/row_buffer.h"
#include "raster/rio/scratch_block.h"
#include "raster/rio/status.h"
#include "raster/rio/tile_grid.h"

namespace {

constexpr int kB4Format = 33;
constexpr std::int32_t kTableAt = 128;
// The reader takes sizes as signed 16-bit values, so a larger coded tile would read back as
// negative and pass for a raw one.
constexpr std::uint32_t kLargestCoded = 32767;
constexpr std::int32_t kResolutionAt = 121;
constexpr double kDefaultResolution = 200;

int Init(RCB* rcb) { return rioInitTileGrid(rcb, kB4Format, kLargestCoded); }

int ReadHeader(RCB* rcb) {
  std::uint8_t header[kTileGridHeaderBytes];
  int result = rioReadTileGridHeader(rcb, header);
  if (result != 0) return result;
  if (LoadBigEndian16(header + 28) != 1) return rioRecordStatus(rcb, kRioNotImplemented);
  // Values from 32768 up turn negative here and are refused below. The widest row is thus 32767
  // bytes, and rowBytes * 8 stays at 262136 or less.
  const std::int32_t rows = std::int16_t(LoadLittleEndian16(header + 4));
  const std::int32_t rowBytes = std::int16_t(LoadLittleEndian16(header + 6));
  if (rows < 0) return rioRecordStatus(rcb, kRioBadRows);
  if (rowBytes < 0) return rioRecordStatus(rcb, kRioBadColumns);
  const std::int32_t resolution = std::int16_t(LoadBigEndian16(header + kResolutionAt));
  result = rioTakeTileGridExtension(rcb, "B4", header + kTileGridTextAt);
  if (result != 0) return result;

  std::int64_t tableOffset = LoadLittleEndian32(header);
  if (tableOffset == 0) tableOffset = kTableAt;
  std::uint8_t* table = nullptr;
  result = rioStartTileGridPage(rcb, rowBytes * 8, rows, tableOffset, &table);
  if (result != 0) return result;
  TileGridReader* reader = rioTileGridReaderOf(rcb);
  const std::int32_t count = reader->tileCount;
  std::int64_t running = LoadBigEndian32(header + 8);
  // Without a stored data offset the tiles follow a table placed at 128: with 10 tiles they begin
  // at 128 + 40 = 168.
  if (running == 0) running = kTableAt + 4 * std::int64_t(count);
  for (std::int32_t k = 0; k < count && result == 0; ++k) {
    const std::int32_t tile = std::int16_t(LoadLittleEndian16(table + 4 * k));
    const std::int32_t size = std::int16_t(LoadLittleEndian16(table + 4 * k + 2));
    // The tile number indexes the reader's arrays, so it is checked before anything is stored. The
    // offset must still fit 32 bits.
    if (tile < 0 || tile >= count || running > INT32_MAX) {
      result = kRioBadHeader;
      break;
    }
    reader->raw[tile] = size <= 0 ? 1 : 0;
    // Tiles lie in the file in table order, whatever their numbers. If the first entry names tile
    // 3 with size 500 and the data begins at 168, tile 3 gets offset 168 and the next entry's tile
    // gets 668.
    reader->offset[tile] = std::int32_t(running);
    reader->size[tile] = size <= 0 ? kTileGridRawBytes : size;
    running += reader->size[tile];
  }
  rioGive(table);
  if (result != 0) {
    // The page was already started, so its reader is given back and the pointer cleared, leaving
    // no dangling state for a later Free.
    rioGiveTileGridReader(reader);
    rcb->inputState = nullptr;
    return rioRecordStatus(rcb, result);
  }
  result = rioFinishTileGridPage(rcb);
  if (result != 0) return result;
  // A field of 0 or less leaves the resolution in the RCB unchanged.
  if (resolution > 0) rcb->xResolution = rcb->yResolution = resolution;
  return 0;
}

int WriteHeader(RCB* rcb) {
  TileGridWriter* writer = rioTileGridWriterOf(rcb);
  if (writer == nullptr) return rioRecordStatus(rcb, kRioInternalError);
  if (rcb->xResolution == 0) rcb->xResolution = kDefaultResolution;
  if (rcb->yResolution == 0) rcb->yResolution = kDefaultResolution;
  const std::int32_t count = writer->tileCount;
  std::uint8_t header[kTileGridHeaderBytes] = {};
  StoreLittleEndian16(header, kTableAt);
  StoreLittleEndian16(header + 4, std::uint32_t(rcb->rows));
  // Rounds up to whole bytes: 1729 columns take 217. The 64-bit sum keeps the added 7 from
  // overflowing.
  StoreLittleEndian16(header + 6, std::uint32_t((std::int64_t(rcb->columns) + 7) / 8));
  StoreBigEndian32(header + 8, std::uint32_t(kTableAt + 4 * count));
  StoreLittleEndian16(header + 12, std::uint32_t(count) & 0xFF);
  StoreBigEndian16(header + 28, 1);
  header[36] = 4;
  rioTileGridAnnotation(rcb, "B4", header + kTileGridTextAt);
  // The field is read back as signed 16 bits, so the value is held to 32767.
  const double resolution = std::clamp(std::trunc(rcb->xResolution), 0.0, 32767.0);
  StoreBigEndian16(header + kResolutionAt, std::uint32_t(resolution));
  return rioWriteTileGridHeader(rcb, header);
}

// A raw tile's 32768 reads back as a size of 0 or less.
void FormatEntry(std::uint8_t* entry, std::int32_t k, std::int32_t, bool, std::uint32_t size) {
  StoreLittleEndian16(entry, std::uint32_t(k));
  StoreLittleEndian16(entry + 2, size);
}

int Finish(RCB* rcb) { return rioFinishTileGrid(rcb, FormatEntry); }

int Free(RCB* rcb) { return rioFreeTileGrid(rcb, kB4Format); }

}  // namespace

const RasterFormatDriver rioB4Driver = {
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
