/*
 * Keeps the per-column state for reading tiled pages and turns coded or packed tile rows into
 * runs. Callers restart a column when a tile begins, decode one row, append it to the image row,
 * then swap it into the reference place before decoding again. A separate probe finds the length
 * of a seekable input by test reads.
 */
#include "raster/rio/tile_columns.h"

#include <algorithm>
#include <climits>

#include "raster/picture/bitmap_string.h"
#include "raster/rio/ccitt_bits.h"
#include "raster/rio/ccitt_g4.h"
#include "raster/rio/ccitt_row_builder.h"
#include "raster/rio/scratch_block.h"
#include "raster/rio/status.h"

namespace {

// Room for a Group 4 row as coded, which is also enough for every other row of w columns.
sline* TakeRow(std::int32_t width) {
  sline* row = static_cast<sline*>(rioTake(std::size_t(ccittCodedRowValues(width)) * sizeof(sline)));
  if (row != nullptr) row[0] = row[1] = kSlineEnd;
  return row;
}

}  // namespace

TileColumn* rioTakeTileColumns(std::int32_t count, std::int32_t width) {
  if (count <= 0 || width <= 0) return nullptr;
  auto* columns = static_cast<TileColumn*>(rioTakeZeroed(sizeof(TileColumn) * std::size_t(count)));
  if (columns == nullptr) return nullptr;
  for (std::int32_t c = 0; c < count; ++c) {
    columns[c].row = TakeRow(width);
    columns[c].reference = TakeRow(width);
    columns[c].x0 = c * width;
    columns[c].width = width;
    if (columns[c].row == nullptr || columns[c].reference == nullptr) {
      // Counts the failing column too, since one of its two rows may have been obtained.
      rioGiveTileColumns(columns, c + 1);
      return nullptr;
    }
  }
  return columns;
}

void rioGiveTileColumns(TileColumn* columns, std::int32_t count) {
  if (columns == nullptr) return;
  for (std::int32_t c = 0; c < count; ++c) {
    rioGive(columns[c].row);
    rioGive(columns[c].reference);
  }
  rioGive(columns);
}

void rioRestartTileColumn(TileColumn* column) {
  column->row[0] = column->row[1] = kSlineEnd;
  column->reference[0] = column->reference[1] = kSlineEnd;
  ccittRestartReader(&column->coder);
}

int rioDecodeTileColumnG4(TileColumn* column, Stream* stream) {
  return ccittG4DecodeRow(&column->coder, stream, column->reference, column->row, column->width);
}

int rioReadPackedTileColumnRow(TileColumn* column, Stream* stream, std::uint32_t* packed,
                               std::int32_t bytes) {
  // Clears whole words because the byte count may stop inside the last one: 5 bytes take (5 + 3) /
  // 4 = 2 words.
  FillBitmapString(packed, (bytes + 3) / 4, 0);
  if (rioStreamRead(packed, bytes, stream) != bytes) return kRioUnexpectedEof;
  // The last column is inclusive and leaves out padding bits: 2 bytes for a width of 10 give
  // min(16, 10) - 1 = 9.
  BitmapStringToSline(packed, column->row, 0, std::uint32_t(std::min(bytes * 8, column->width) - 1));
  return 0;
}

void rioClearTileColumnRow(TileColumn* column) { column->row[0] = column->row[1] = kSlineEnd; }

// Exchanges pointers, not runs, so the next decode overwrites the old reference buffer.
void rioSwapTileColumnRows(TileColumn* column) { std::swap(column->row, column->reference); }

std::int64_t rioInputByteCount(Stream* stream) {
  auto holds = [stream](std::int64_t offset) {
    std::uint8_t byte;
    return rioStreamSeek(stream, std::int32_t(offset)) == 0 && rioStreamRead(&byte, 1, stream) == 1;
  };
  // Offsets are 32-bit signed: the largest readable byte lies below 2^31.
  std::int64_t low = 0;
  std::int64_t high = std::int64_t(INT32_MAX) + 1;
  if (!holds(0)) return 0;
  // The byte at low is readable and the one at high counts as unreadable, so halving ends with low
  // on the last byte: 4 for a 5-byte input, which returns 5. The span of 2^31 closes in 31 steps.
  while (high - low > 1) {
    std::int64_t middle = low + (high - low) / 2;
    if (holds(middle)) {
      low = middle;
    } else {
      high = middle;
    }
  }
  return low + 1;
}

void rioAppendTileColumnRow(AssembledRow* row, const TileColumn* column) {
  // Pixels past the image's right edge, decoded or not, never reach the image row.
  rioAppendAssembledRuns(row, column->row, column->x0, std::int64_t(column->x0) + column->width);
}
