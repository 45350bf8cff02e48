/*
 * Reads and writes bilevel pages cut into a grid of square tiles. On reading, the page start
 * builds the grid and hands the undecoded tile table to the caller, the page finish opens the
 * channels, and each row read takes one row from every tile across and joins them. On writing,
 * rows gather in a band picture; a full band is coded tile by tile, and the finish codes a partial
 * band and then overwrites the zeros reserved for the table. The reader and writer hang off the
 * control block's input and output state slots, which the row operations, the finish and the free
 * share.
 */
#include "raster/rio/tile_grid.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "raster/picture/bitmap_string.h"
#include "raster/picture/row_access.h"
#include "raster/rio/ccitt_bits.h"
#include "raster/rio/ccitt_g4.h"
#include "raster/rio/ccitt_page.h"
#include "raster/rio/coded_stage.h"
#include "raster/rio/row_buffer.h"
#include "raster/rio/scratch_block.h"
#include "raster/rio/status.h"

namespace {

constexpr std::int32_t kPackedWords = kTileGridSide / 32;
constexpr std::int32_t kLargestSide = 32767;  // the headers' 16-bit signed fields

// Rounds up, so 512 pixels need 1 tile, 513 need 2 and 0 need none; the 64-bit parameter keeps the
// addition from overflowing.
std::int32_t TilesFor(std::int64_t pixels) {
  return std::int32_t((pixels + kTileGridSide - 1) / kTileGridSide);
}

// Codes every tile of the band as a Group 4 page of 512 rows (the rows below a short band are
// white). Each tile is coded in memory first: one too long for its table entry goes out as
// packed rows instead.
int CodeBand(RCB* rcb, TileGridWriter* writer) {
  Stream* out = rcb->outputStream;
  CodedStage* stage = writer->stage;
  for (std::int32_t c = 0; c < writer->tileColumns; ++c) {
    const std::int32_t tile = writer->tileRow * writer->tileColumns + c;
    const std::int32_t x0 = c * kTileGridSide;
    // Inclusive, and cut at the page edge: on a page of 1000 columns the second tile spans 512 to
    // 999. It is still coded 512 wide, its remaining columns white.
    const std::int32_t x1 = std::min(x0 + kTileGridSide - 1, rcb->columns - 1);
    if (!rioStageTileG4(rcb->outputCoder, stage, writer->band, &writer->row, &writer->reference,
                        x0, x1, 0, kTileGridSide, kTileGridSide)) {
      return kRioNoMemory;
    }
    std::uint32_t size = std::uint32_t(stage->size);
    // None of the coded bytes has reached the output yet, so the tile can still be replaced by its
    // 512 rows of 64 bytes, 32768 in all.
    if (size > writer->largestCoded) {
      int result = rioWriteTilePacked(out, writer->band, writer->row, writer->packed, kPackedWords,
                                      x0, x1, 0, kTileGridSide, kTileGridRowBytes);
      if (result != 0) return result;
      writer->raw[tile] = 1;
      size = kTileGridRawBytes;
    } else if (rioStreamWrite(stage->bytes, std::int32_t(size), out) != std::int32_t(size)) {
      return kRioStreamError;
    }
    if (out->ok == 0) return kRioStreamError;
    writer->size[tile] = size;
  }
  ++writer->tileRow;
  writer->bandRowsDone = 0;
  // The last band takes only the rows that remain: 1300 rows make 3 tile rows, and once tileRow is
  // 2 the height is 1300 - 1024 = 276. A page of one band got its height when the writer was made.
  if (writer->tileRow == writer->tileRows - 1) {
    writer->bandHeight = rcb->rows - writer->tileRow * kTileGridSide;
  }
  // A short band is coded over all 512 rows, so rows left from the band before would show up below
  // the page's last row.
  ClearTPicture(writer->band);
  return 0;
}

}  // namespace

sline* rioTakeTileCodingRow(std::int32_t width) {
  auto* row = static_cast<sline*>(rioTake((std::size_t(width) + 4) * sizeof(sline)));
  if (row != nullptr) row[0] = row[1] = kSlineEnd;
  return row;
}

namespace {

// Row j of the band between x0 and x1, in the tile's own columns.
void TileRow(TPicture* band, std::int32_t j, std::int32_t x0, std::int32_t x1, sline* runs) {
  GetSlineTPicture(band, std::uint32_t(j), runs, std::uint32_t(x0),
                   std::uint32_t(x1), nullptr);
  // Runs come out of the picture in page columns; with x0 = 512, column 520 becomes column 8 of
  // the tile.
  translate_sline(runs, -x0);
}

}  // namespace

bool rioStageTileG4(CoderState* coder, CodedStage* stage, TPicture* band, sline** row,
                    sline** reference, std::int32_t x0, std::int32_t x1, std::int32_t first,
                    std::int32_t count, std::int32_t width) {
  // Each tile must decode on its own, so the stage, the coder's state and the reference row all
  // start afresh, the reference as a white row.
  rioResetCodedStage(stage);
  ccittRestartWriter(coder);
  (*reference)[0] = (*reference)[1] = kSlineEnd;
  for (std::int32_t j = first; j < first + count; ++j) {
    TileRow(band, j, x0, x1, *row);
    ccittG4EncodeRow(coder, stage->stream, *reference, *row, width);
    // The row just coded is what the next one is coded against; swapping through the caller's
    // pointers saves a copy.
    std::swap(*row, *reference);
  }
  ccittG4EndPage(coder, stage->stream);
  return rioSettleCodedStage(stage);
}

int rioWriteTilePacked(Stream* out, TPicture* band, sline* row, std::uint32_t* packed,
                       std::int32_t words, std::int32_t x0, std::int32_t x1, std::int32_t first,
                       std::int32_t count, std::int32_t bytes) {
  for (std::int32_t j = first; j < first + count; ++j) {
    TileRow(band, j, x0, x1, row);
    FillBitmapString(packed, words, 0);
    SlineToBitmapString(packed, row, 1);
    if (rioStreamWrite(packed, bytes, out) != bytes) return kRioStreamError;
  }
  return 0;
}

TileGridReader* rioTakeTileGridReader(std::int32_t columns, std::int32_t rows) {
  auto* reader = static_cast<TileGridReader*>(rioTakeZeroed(sizeof(TileGridReader)));
  if (reader == nullptr) return nullptr;
  reader->tileColumns = TilesFor(columns);
  reader->tileRows = TilesFor(rows);
  reader->tileCount = reader->tileColumns * reader->tileRows;
  const std::size_t count = std::size_t(std::max(reader->tileCount, 1));
  reader->raw = static_cast<std::uint8_t*>(rioTakeZeroed(count));
  reader->offset = static_cast<std::int32_t*>(rioTakeZeroed(count * sizeof(std::int32_t)));
  reader->size = static_cast<std::int32_t*>(rioTakeZeroed(count * sizeof(std::int32_t)));
  if (reader->raw == nullptr || reader->offset == nullptr || reader->size == nullptr) {
    rioGiveTileGridReader(reader);
    return nullptr;
  }
  return reader;
}

// Obtains what the row reads need but releases nothing on failure: whatever was made so far stays
// in the reader for its owner to give back.
int rioStartTileGridReader(RCB* rcb, TileGridReader* reader) {
  if (reader->tileColumns > 0) {
    if (rioStreamOpenChannels(rcb->inputStream, reader->tileColumns, kTileChannelBytes) == 0) {
      return rioRecordStatus(rcb, kRioStreamError);
    }
    reader->columns = rioTakeTileColumns(reader->tileColumns, kTileGridSide);
    if (reader->columns == nullptr) return rioRecordStatus(rcb, kRioNoMemory);
  }
  reader->packed = AllocBitmapString(kPackedWords);
  if (reader->packed == nullptr) return rioRecordStatus(rcb, kRioNoMemory);
  return rioAllocRowBuffer(rcb);
}

int rioReadTileGridRow(RCB* rcb, TileGridReader* reader) {
  // Also keeps tileRow inside the grid, as the tile tables have no entries below the last row.
  // rowsRead is compared here but not advanced.
  if (rcb->rowsRead >= rcb->rows) return rioRecordStatus(rcb, kRioEndOfPage);
  Stream* stream = rcb->inputStream;
  // Moves to the next band only when a further row is asked for, so finishing the page's last row
  // does not push tileRow past the grid; the row after the first 512 sets tileRow to 1.
  if (reader->bandRowsDone == kTileGridSide) {
    ++reader->tileRow;
    reader->bandRowsDone = 0;
  }
  const std::int32_t firstTile = reader->tileRow * reader->tileColumns;
  if (reader->bandRowsDone == 0) {
    for (std::int32_t c = 0; c < reader->tileColumns; ++c) {
      const std::int32_t tile = firstTile + c;
      if (rioStreamSetChannelRange(stream, c, reader->offset[tile], reader->size[tile]) == 0) {
        return rioRecordStatus(rcb, kRioStreamError);
      }
      // Without this the first row of the tile would be decoded against the last row of the tile
      // above, with leftover bits of its data.
      rioRestartTileColumn(&reader->columns[c]);
    }
  }
  AssembledRow image;
  rioStartAssembledRow(&image, rcb->row, rcb->columns);
  for (std::int32_t c = 0; c < reader->tileColumns; ++c) {
    TileColumn* column = &reader->columns[c];
    // All tile columns share one Stream, so its channel must be chosen before each column's read;
    // going left to right also gives the image row its runs in order.
    if (rioStreamSelectChannel(stream, c) == 0) return rioRecordStatus(rcb, kRioStreamError);
    int result = reader->raw[firstTile + c] != 0
                     ? rioReadPackedTileColumnRow(column, stream, reader->packed, kTileGridRowBytes)
                     : rioDecodeTileColumnG4(column, stream);
    if (result != 0) return rioRecordStatus(rcb, result);
    rioAppendTileColumnRow(&image, column);
    // Comes after the append, which still needs the decoded row in its place. Packed tiles do not
    // use the reference, so the swap does not affect their result.
    rioSwapTileColumnRows(column);
  }
  rioFinishAssembledRow(&image);
  ++reader->bandRowsDone;
  return 0;
}

void rioGiveTileGridReader(TileGridReader* reader) {
  if (reader == nullptr) return;
  rioGiveTileColumns(reader->columns, reader->tileColumns);
  if (reader->packed != nullptr) FreeBitmapString(reader->packed);
  rioGive(reader->raw);
  rioGive(reader->offset);
  rioGive(reader->size);
  rioGive(reader);
}

int rioTakeTileGridWriter(RCB* rcb, std::uint32_t largestCoded, TileGridWriter** result) {
  *result = nullptr;
  // A page without pixels has no tile for its rows to go to.
  if (rcb->columns < 1 || std::int64_t(rcb->columns) > std::int64_t(kLargestSide) * 8) {
    return rioRecordStatus(rcb, kRioBadColumns);
  }
  if (rcb->rows < 1 || rcb->rows > kLargestSide) return rioRecordStatus(rcb, kRioBadRows);
  auto* writer = static_cast<TileGridWriter*>(rioTakeZeroed(sizeof(TileGridWriter)));
  if (writer == nullptr) return rioRecordStatus(rcb, kRioNoMemory);
  writer->tileColumns = TilesFor(rcb->columns);
  writer->tileRows = TilesFor(rcb->rows);
  writer->tileCount = writer->tileColumns * writer->tileRows;
  writer->largestCoded = largestCoded;
  writer->bandHeight = writer->tileRows > 1 ? kTileGridSide : rcb->rows;
  const std::size_t count = std::size_t(std::max(writer->tileCount, 1));
  writer->size = static_cast<std::uint32_t*>(rioTakeZeroed(count * sizeof(std::uint32_t)));
  writer->raw = static_cast<std::uint8_t*>(rioTakeZeroed(count));
  writer->row = rioTakeTileCodingRow(kTileGridSide);
  writer->reference = rioTakeTileCodingRow(kTileGridSide);
  writer->packed = AllocBitmapString(kPackedWords);
  writer->stage = rioOpenCodedStage(rcb->outputStream->file);
  if (writer->tileCount > 0) {
    writer->band = AllocTPicture(kTileGridSide, std::uint32_t(rcb->columns));
  }
  if (writer->size == nullptr || writer->raw == nullptr || writer->row == nullptr ||
      writer->reference == nullptr || writer->packed == nullptr || writer->stage == nullptr ||
      (writer->tileCount > 0 && writer->band == nullptr)) {
    rioGiveTileGridWriter(writer);
    return rioRecordStatus(rcb, kRioNoMemory);
  }
  *result = writer;
  return 0;
}

int rioWriteTileGridRow(RCB* rcb, TileGridWriter* writer) {
  // Rows beyond the announced page have no tile to go to.
  if (writer->tileRow >= writer->tileRows) return rioRecordStatus(rcb, kRioBadRows);
  if (PutSlineTPicture(writer->band, std::uint32_t(writer->bandRowsDone), rcb->row, 1) == 0) {
    return rioRecordStatus(rcb, kRioNoMemory);
  }
  if (++writer->bandRowsDone < writer->bandHeight) return 0;
  int result = CodeBand(rcb, writer);
  return result != 0 ? rioRecordStatus(rcb, result) : 0;
}

int rioFlushTileGridBand(RCB* rcb, TileGridWriter* writer) {
  // No rows wait when the last band was just coded or nothing was written. Tile rows the page
  // never reached are not coded, and their sizes stay 0.
  if (writer->bandRowsDone == 0 || writer->tileRow >= writer->tileRows) return 0;
  int result = CodeBand(rcb, writer);
  return result != 0 ? rioRecordStatus(rcb, result) : 0;
}

void rioGiveTileGridWriter(TileGridWriter* writer) {
  if (writer == nullptr) return;
  if (writer->band != nullptr) FreeTPicture(writer->band);
  if (writer->packed != nullptr) FreeBitmapString(writer->packed);
  rioCloseCodedStage(writer->stage);
  rioGive(writer->size);
  rioGive(writer->raw);
  rioGive(writer->row);
  rioGive(writer->reference);
  rioGive(writer);
}

TileGridReader* rioTileGridReaderOf(RCB* rcb) {
  return static_cast<TileGridReader*>(rcb->inputState);
}

TileGridWriter* rioTileGridWriterOf(RCB* rcb) {
  return static_cast<TileGridWriter*>(rcb->outputState);
}

int rioInitTileGrid(RCB* rcb, int format, std::uint32_t largestCoded) {
  if (rioTakeCodedPageCoders(rcb, format) != 0) return rioRecordStatus(rcb, kRioNoMemory);
  // Reading needs no more than the coders here, and a writer already in the slot is kept rather
  // than replaced.
  if (rcb->writeOpen == 0 || rcb->outputFormat != format || rcb->outputState != nullptr) {
    return 0;
  }
  TileGridWriter* writer = nullptr;
  int result = rioTakeTileGridWriter(rcb, largestCoded, &writer);
  if (result != 0) return result;
  rcb->outputState = writer;
  // The open fails without a free when the rows cannot be had: nothing may stay behind.
  result = rioAllocRowBufferPair(rcb);
  if (result != 0) {
    rioGiveTileGridWriter(writer);
    rcb->outputState = nullptr;
  }
  return result;
}

int rioReadTileGridRowOperation(RCB* rcb) {
  TileGridReader* reader = rioTileGridReaderOf(rcb);
  if (reader == nullptr) return rioRecordStatus(rcb, kRioInternalError);
  return rioReadTileGridRow(rcb, reader);
}

int rioWriteTileGridRowOperation(RCB* rcb) {
  TileGridWriter* writer = rioTileGridWriterOf(rcb);
  if (writer == nullptr) return rioRecordStatus(rcb, kRioInternalError);
  return rioWriteTileGridRow(rcb, writer);
}

int rioFreeTileGrid(RCB* rcb, int format) {
  int result = rioG4Free(rcb);
  // The slot is untyped, so the format decides whether it holds this grid's state. The two sides
  // are tested apart because one control block may use the format for both, and clearing the slot
  // keeps a second call from releasing the state again.
  if (rcb->inputFormat == format) {
    rioGiveTileGridReader(rioTileGridReaderOf(rcb));
    rcb->inputState = nullptr;
  }
  if (rcb->outputFormat == format) {
    rioGiveTileGridWriter(rioTileGridWriterOf(rcb));
    rcb->outputState = nullptr;
  }
  return result;
}

int rioReadTileGridHeader(RCB* rcb, std::uint8_t* header) {
  Stream* stream = rcb->inputStream;
  if (rioStreamMakeSeekable(stream) != 0 || rioStreamSeek(stream, 0) != 0 ||
      rioStreamRead(header, kTileGridHeaderBytes, stream) != kTileGridHeaderBytes) {
    return rioRecordStatus(rcb, kRioStreamError);
  }
  return 0;
}

int rioTakeTileGridExtension(RCB* rcb, const char* tag, const std::uint8_t* text) {
  const std::size_t tagBytes = std::strlen(tag) + 1;
  auto* block = static_cast<char*>(std::malloc(tagBytes + kTileGridTextBytes));
  if (block == nullptr) return rioRecordStatus(rcb, kRioNoMemory);
  std::memcpy(block, tag, tagBytes);
  std::memcpy(block + tagBytes, text, kTileGridTextBytes);
  // The old block goes only once the new one is built, so running out of memory leaves the
  // previous extension as it was.
  std::free(rcb->extension);
  rcb->extension = block;
  rcb->extensionSize = tagBytes + kTileGridTextBytes;
  return 0;
}

void rioTileGridAnnotation(const RCB* rcb, const char* tag, std::uint8_t* text) {
  std::memset(text, 0, kTileGridTextBytes);
  if (rcb->extension == nullptr) return;
  const std::size_t tagBytes = std::strlen(tag) + 1;
  // The size test comes first so that the comparison stays inside the block. Comparing the zero
  // byte too rejects a longer tag that merely begins with the same letters.
  if (rcb->extensionSize < tagBytes || std::memcmp(rcb->extension, tag, tagBytes) != 0) return;
  const std::uint64_t available = rcb->extensionSize - tagBytes;
  std::memcpy(text, rcb->extension + tagBytes,
              std::size_t(std::min<std::uint64_t>(available, kTileGridTextBytes)));
}

int rioStartTileGridPage(RCB* rcb, std::int32_t columns, std::int32_t rows,
                         std::int64_t tableOffset, std::uint8_t** entries) {
  *entries = nullptr;
  TileGridReader* reader = rioTakeTileGridReader(columns, rows);
  if (reader == nullptr) return rioRecordStatus(rcb, kRioNoMemory);
  const std::int32_t bytes = 4 * reader->tileCount;
  auto* table = static_cast<std::uint8_t*>(rioTake(std::size_t(std::max(bytes, 1))));
  int result = 0;
  if (table == nullptr) {
    // The offset is tested in 64 bits before the cast, since narrowing a larger one could seek to
    // a wrong place.
    result = kRioNoMemory;
  } else if (tableOffset > INT32_MAX || rioStreamSeek(rcb->inputStream, std::int32_t(tableOffset)) != 0 ||
             (bytes > 0 && rioStreamRead(table, bytes, rcb->inputStream) != bytes)) {
    result = kRioStreamError;
  }
  if (result != 0) {
    rioGive(table);
    rioGiveTileGridReader(reader);
    return rioRecordStatus(rcb, result);
  }
  // The control block's page fields change only after everything succeeded. The reader's own tile
  // tables are still zero here; the entries are handed over undecoded.
  rcb->columns = columns;
  rcb->rows = rows;
  rcb->inputState = reader;
  *entries = table;
  return 0;
}

int rioFinishTileGridPage(RCB* rcb) {
  TileGridReader* reader = rioTileGridReaderOf(rcb);
  int result = rioStartTileGridReader(rcb, reader);
  if (result != 0) {
    rioGiveTileGridReader(reader);
    // The reader is gone, so the slot must not keep pointing to it: the free would release it
    // again.
    rcb->inputState = nullptr;
  }
  return result;
}

int rioWriteTileGridHeader(RCB* rcb, const std::uint8_t* header) {
  TileGridWriter* writer = rioTileGridWriterOf(rcb);
  if (writer == nullptr) return rioRecordStatus(rcb, kRioInternalError);
  Stream* stream = rcb->outputStream;
  if (rioStreamMakeSeekable(stream) != 0 || rioStreamSeek(stream, 0) != 0 ||
      rioStreamWrite(header, kTileGridHeaderBytes, stream) != kTileGridHeaderBytes) {
    return rioRecordStatus(rcb, kRioStreamError);
  }
  // Room for the table, filled in by the finish.
  const std::uint8_t zeros[4] = {};
  // Tiles are written straight after this room, so it must have its full length before the first
  // band: 6 tiles put the data at 128 + 24 = 152.
  for (std::int32_t k = 0; k < writer->tileCount; ++k) {
    if (rioStreamWrite(zeros, 4, stream) != 4) return rioRecordStatus(rcb, kRioStreamError);
  }
  return rioCheckOutputStream(rcb);
}

int rioFinishTileGrid(RCB* rcb, TileGridEntryFormat format) {
  TileGridWriter* writer = rioTileGridWriterOf(rcb);
  if (writer == nullptr) return rioRecordStatus(rcb, kRioInternalError);
  // The header comes first, since the flush writes tiles at the stream's current place; the flush
  // must precede the table, since it settles the last sizes and raw marks.
  int result = rioEnsureHeaderWritten(rcb);
  if (result == 0) result = rioFlushTileGridBand(rcb, writer);
  if (result != 0) return result;
  const std::int32_t count = writer->tileCount;
  auto* entries = static_cast<std::uint8_t*>(rioTakeZeroed(std::size_t(std::max(4 * count, 1))));
  if (entries == nullptr) return rioRecordStatus(rcb, kRioNoMemory);
  for (std::int32_t k = 0; k < count; ++k) {
    format(entries + 4 * k, k, count, writer->raw[k] != 0, writer->size[k]);
  }
  Stream* stream = rcb->outputStream;
  result = 0;
  if (rioStreamSeek(stream, kTileGridHeaderBytes) != 0 ||
      (count > 0 && rioStreamWrite(entries, 4 * count, stream) != 4 * count)) {
    result = rioRecordStatus(rcb, kRioStreamError);
  }
  rioGive(entries);
  return result != 0 ? result : rioCheckOutputStream(rcb);
}
