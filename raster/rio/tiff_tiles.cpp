/*
 * Reads and writes TIFF pages stored as tiles, one band (a row of tiles across the page) at a
 * time. For reading, TiffSetUpTiledRead checks the tile tables and makes one column reader and one
 * Stream channel per tile column; TiffStartBand then points them at the tiles of the band that
 * begins at the next row. For writing, TiffSetUpTiledWrite comes first, TiffWriteTiledRow collects
 * rows in the band picture and codes it once full, and TiffFinishTiles codes a partial band and
 * fills in the directory entries. The band number in TiffState selects the tile table entries in
 * both directions.
 */
#include "raster/rio/tiff_tiles.h"

#include <algorithm>
#include <utility>

#include "raster/picture/bitmap_string.h"
#include "raster/picture/row_access.h"
#include "raster/rio/driver_tiff_writer.h"
#include "raster/rio/row_buffer.h"
#include "raster/rio/scratch_block.h"
#include "raster/rio/status.h"
#include "raster/rio/tiff_directory.h"
#include "raster/rio/tiff_entry_writer.h"
#include "raster/rio/tiff_segment.h"

namespace {

constexpr std::int32_t kWrittenTileSide = 512;
// Bytes of each channel's slice of the input buffer.
constexpr std::int32_t kChannelSlice = 512;
// A Stream channel that cannot be opened, positioned or selected.
constexpr int kChannelFailed = 8;
// TIFF tiles are a multiple of 16 pixels wide and long; narrower ones would cost a channel per
// few columns when read.
constexpr std::int32_t kTileWidthStep = 16;

// The row starts as an empty run list, so it can be read or swapped before any row is stored in
// it.
sline* NewTileRow() {
  sline* row = static_cast<sline*>(rioTake((kWrittenTileSide + 4) * sizeof(sline)));
  if (row != nullptr) row[0] = row[1] = kSlineEnd;
  return row;
}

// Codes the band picture as one tile per 512 columns, each a coded page of tileLength rows.
int WriteBand(RCB* rcb, TiffState* state) {
  Stream* out = rcb->outputStream;
  std::int32_t first = 0;
  for (std::int64_t i = 0; i < state->tilesAcross; ++i) {
    std::int64_t tile = state->band * state->tilesAcross + i;
    state->tileOffsets[tile] = std::uint32_t(rioStreamTell(out));
    // The page may end inside the last tile: of 1000 columns the second tile takes 512 to 999, yet
    // it is still coded 512 wide.
    std::int32_t last = std::min(first + kWrittenTileSide - 1, rcb->columns - 1);
    for (std::int32_t r = 0; r < state->tileLength; ++r) {
      GetSlineTPicture(state->bandPicture, std::uint32_t(r), state->tileRow, std::uint32_t(first),
                       std::uint32_t(last), nullptr);
      // Values count from the tile's own left edge: with first at 512, page column 600 becomes 88.
      for (sline* value = state->tileRow; *value != kSlineEnd; ++value) *value -= first;
      int result = TiffWriteCodedRow(rcb, state, state->tileRow, state->tileReference,
                                     kWrittenTileSide, r == 0, r + 1 == state->tileLength);
      if (result != 0) return result;
      // The row just coded becomes the reference of the next, and the old reference is reused as
      // its buffer.
      std::swap(state->tileRow, state->tileReference);
    }
    state->tileByteCounts[tile] = std::uint32_t(rioStreamTell(out)) - state->tileOffsets[tile];
    first = last + 1;
  }
  ++state->band;
  state->rowInStrip = 0;
  // Without this, a last band that receives fewer than tileLength rows would repeat rows of the
  // band before it, since WriteBand codes the full tile length.
  ClearTPicture(state->bandPicture);
  return 0;
}

}  // namespace

int TiffSetUpTiledRead(RCB* rcb, TiffState* state) {
  // Zero sizes must be refused first, as the remainder and the divisions below use them.
  if (state->tileWidth == 0 || state->tileLength == 0) return kRioBadHeader;
  if (state->tileWidth % kTileWidthStep != 0) return kRioBadHeader;
  state->tilesAcross = (std::int64_t(rcb->columns) + state->tileWidth - 1) / state->tileWidth;
  state->tilesDown = (std::int64_t(rcb->rows) + state->tileLength - 1) / state->tileLength;
  // TiffStartBand indexes both tables without a check of its own, so each must hold exactly one
  // entry per tile. A page of 1000 by 1000 pixels in 512 by 512 tiles needs 2 * 2 = 4.
  if (state->tilesAcross * state->tilesDown != state->tileCount ||
      state->tileByteCountCount != state->tileCount) {
    return kRioBadHeader;
  }
  int result = TiffMakeColumnReaders(state, std::int32_t(state->tilesAcross), state->tileWidth);
  if (result != 0) return result;
  state->wordsPerRow = BitmapStringWords(state->tileWidth);
  state->bytesPerRow = (state->tileWidth + 7) / 8;
  state->rowBits = AllocBitmapString(std::uint32_t(state->wordsPerRow));
  if (state->rowBits == nullptr) return kRioNoMemory;
  // Each tile column keeps its own read position, because a page row takes a piece from every tile
  // of the band in turn.
  if (rioStreamOpenChannels(rcb->inputStream, std::int32_t(state->tilesAcross), kChannelSlice) ==
      0) {
    return kChannelFailed;
  }
  state->rowsPerStrip = state->tileLength;
  return 0;
}

// Expects rowsRead to stand at the first row of a band, since every decoder restarts at the top of
// its tile. With 1000 rows and tiles 512 long, the second band gets 488 rows.
int TiffStartBand(RCB* rcb, TiffState* state) {
  state->band = rcb->rowsRead / state->tileLength;
  std::int32_t rows = std::min(state->tileLength, rcb->rows - rcb->rowsRead);
  for (std::int32_t i = 0; i < state->columnCount; ++i) {
    std::int64_t tile = std::int64_t(state->band) * state->tilesAcross + i;
    std::uint32_t offset = state->tileOffsets[tile];
    // The channel position is a signed 32-bit value, so a larger offset is refused before the cast
    // could turn it negative.
    if (offset > INT32_MAX ||
        rioStreamSetChannelPosition(rcb->inputStream, i, std::int32_t(offset)) == 0) {
      return kChannelFailed;
    }
    TiffStartSegment(state, &state->columnReaders[i], rows, state->tileByteCounts[tile]);
  }
  return 0;
}

int TiffSetUpTiledWrite(RCB* rcb, TiffState* state) {
  state->rowsPerStrip = kWrittenTileSide;
  state->tileWidth = kWrittenTileSide;
  // TIFF tiles are a multiple of 16 rows long: a short page gets the next such length, the rows
  // below it white.
  std::int64_t roundedRows = (std::int64_t(rcb->rows) + kTileWidthStep - 1) / kTileWidthStep;
  // 100 rows give tiles 112 long; 600 rows give the full 512 and a second band.
  state->tileLength =
      std::int32_t(std::min<std::int64_t>(kWrittenTileSide, roundedRows * kTileWidthStep));
  state->tilesAcross = (std::int64_t(rcb->columns) + kWrittenTileSide - 1) / kWrittenTileSide;
  state->tilesDown = (std::int64_t(rcb->rows) + state->tileLength - 1) / state->tileLength;
  std::int64_t tiles = state->tilesAcross * state->tilesDown;
  // Keeps the tile count, and the byte size of each table, within 32-bit signed range.
  if (tiles > INT32_MAX / std::int64_t(sizeof(std::uint32_t)))
    return rioRecordStatus(rcb, kRioBadRows);
  state->tileCount = std::int32_t(tiles);
  state->bandRows = std::min(state->tileLength, rcb->rows);
  std::size_t bytes = std::size_t(tiles) * sizeof(std::uint32_t);
  state->tileOffsets = static_cast<std::uint32_t*>(rioTakeZeroed(bytes));
  state->tileByteCounts = static_cast<std::uint32_t*>(rioTakeZeroed(bytes));
  state->tileRow = NewTileRow();
  state->tileReference = NewTileRow();
  state->bandPicture = AllocTPicture(std::uint32_t(state->tileLength), std::uint32_t(rcb->columns));
  // Buffers already taken stay in the state on failure, where TiffFreeTileWriter finds them.
  if (state->tileOffsets == nullptr || state->tileByteCounts == nullptr ||
      state->tileRow == nullptr || state->tileReference == nullptr ||
      state->bandPicture == nullptr) {
    return rioRecordStatus(rcb, kRioNoMemory);
  }
  return 0;
}

int TiffWriteTiledRow(RCB* rcb, TiffState* state) {
  rioClipRasterSline(rcb->row, rcb->columns);
  if (PutSlineTPicture(state->bandPicture, std::uint32_t(state->rowInStrip), rcb->row, 1) == 0) {
    return rioRecordStatus(rcb, kRioNoMemory);
  }
  ++state->rowInStrip;
  // For 1000 rows the first band is coded at its 512th row, when rowsWritten is still 511, so the
  // last band is set to expect 1000 - 511 - 1 = 488.
  if (state->rowInStrip < state->bandRows) return 0;
  int result = WriteBand(rcb, state);
  if (result != 0) return rioRecordStatus(rcb, result);
  // The last band receives the rows still to come; the current one is not counted yet.
  if (state->band == state->tilesDown - 1) state->bandRows = rcb->rows - rcb->rowsWritten - 1;
  return 0;
}

int TiffFinishTiles(RCB* rcb, TiffState* state) {
  // A page closed early still codes the band it was collecting, so that its tiles and its
  // ImageLength agree.
  if (state->rowInStrip > 0) {
    int result = WriteBand(rcb, state);
    if (result != 0) return rioRecordStatus(rcb, result);
  }
  // Read only after the last WriteBand, which advances the band: a page of 1000 columns closed
  // after 600 rows has two bands, so 4 entries go out even if more tiles were planned.
  auto tiles = std::uint32_t(state->band * state->tilesAcross);
  int result = TiffFillDeferredEntry(rcb, state, state->tileOffsetsEntry, kTiffLong, tiles,
                                     state->tileOffsets);
  if (result != 0) return result;
  return TiffFillDeferredEntry(rcb, state, state->tileByteCountsEntry, kTiffLong, tiles,
                               state->tileByteCounts);
}

void TiffFreeTileWriter(TiffState* state) {
  if (state->bandPicture != nullptr) FreeTPicture(state->bandPicture);
  state->bandPicture = nullptr;
  rioGive(state->tileRow);
  rioGive(state->tileReference);
  rioGive(state->tileOffsets);
  rioGive(state->tileByteCounts);
  state->tileRow = state->tileReference = nullptr;
  state->tileOffsets = state->tileByteCounts = nullptr;
}
