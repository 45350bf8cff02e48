/*
 * Reads one bilevel TIFF page as rows of runs. rioTiffInitRead makes the state, rioTiffReadHeader
 * chooses a page, loads its directory into that state and checks it, and rioTiffReadRow then
 * decodes one row per call. Strips and tiles share the column readers: a page in strips is a
 * single column as wide as the page, while a tiled page joins the rows of its tile columns. A
 * failed header read frees the state, after which rioTiffReadRow answers kRioInternalError.
 */
#include "raster/rio/driver_tiff_reader.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "raster/picture/bitmap_string.h"
#include "raster/rio/driver_tiff.h"
#include "raster/rio/row_buffer.h"
#include "raster/rio/scratch_block.h"
#include "raster/rio/status.h"
#include "raster/rio/tiff_directory.h"
#include "raster/rio/tiff_segment.h"
#include "raster/rio/tiff_tiles.h"

namespace {

constexpr std::uint32_t kTiffVersion = 42;

// The page to read: 1 without a callback; otherwise the callback's first answer, or, when that is
// 0, its answer to the number of pages.
int ChoosePage(RCB* rcb, TiffState* state, std::uint32_t first, std::int64_t* page) {
  *page = 1;
  if (rcb->inputPageCallback == nullptr) return 0;
  *page = rcb->inputPageCallback(0);
  std::int64_t count = -1;
  if (*page == 0) {
    int result = TiffCountDirectories(state, rcb->inputStream, first, &count);
    if (result != 0) return result;
    *page = rcb->inputPageCallback(std::uint32_t(std::min<std::int64_t>(count, UINT32_MAX)));
  } else if (*page > 1) {
    // A page far down a chain that loops would never be reached: count the chain first.
    int result = TiffCountDirectories(state, rcb->inputStream, first, &count);
    if (result != 0) return result;
  }
  // A count of -1 means the chain was not counted, which happens only when page 1 is taken without
  // asking or is the callback's first answer, or when that answer is negative. If the chain has 3
  // pages and the second answer is 4, the page is refused here.
  if (*page < 1 || (count >= 0 && *page > count)) return kRioBadHeader;
  return 0;
}

// The directory of the chosen page.
int FindPage(RCB* rcb, TiffState* state, std::uint32_t* directory) {
  Stream* stream = rcb->inputStream;
  std::uint8_t order[2];
  if (rioStreamRead(order, 2, stream) != 2) return kRioStreamError;
  // Must be set before the next reads, which take the state to know the byte order of the file's
  // numbers.
  state->byteOrder = std::uint32_t(order[0]) << 8 | order[1];
  std::uint32_t version;
  int result = TiffReadValue16(state, stream, &version);
  if (result != 0) return result;
  if (version != kTiffVersion) return kRioBadHeader;
  std::uint32_t first;
  result = TiffReadValue32(state, stream, &first);
  if (result != 0) return result;
  std::int64_t page;
  result = ChoosePage(rcb, state, first, &page);
  if (result != 0) return result;
  *directory = first;
  // Page 1 is the first directory, so page 3 follows two links. A link of 0 ends the chain, and
  // reaching it early means that the page does not exist.
  for (std::int64_t k = 1; k < page && *directory != 0; ++k) {
    result = TiffNextDirectory(state, stream, *directory, directory);
    if (result != 0) return result;
  }
  return *directory == 0 ? kRioBadHeader : 0;
}

// The "Tiff" extension block: the name, the document and page names, the page number and total.
int MakeExtensionBlock(RCB* rcb, TiffState* state) {
  char number[8];
  char total[8];
  std::snprintf(number, sizeof number, "%d", int(state->pageNumber));
  std::snprintf(total, sizeof total, "%d", int(state->pageTotal));
  // The caller makes sure that documentName is set; only the page name may be missing, and it then
  // becomes an empty text so that the later fields keep their place.
  const char* texts[5] = {"Tiff", state->documentName,
                          state->pageName != nullptr ? state->pageName : "", number, total};
  std::size_t size = 0;
  for (const char* text : texts) size += std::strlen(text) + 1;
  char* block = static_cast<char*>(std::malloc(size));
  if (block == nullptr) return kRioNoMemory;
  char* out = block;
  for (const char* text : texts) {
    std::size_t length = std::strlen(text) + 1;
    std::memcpy(out, text, length);
    out += length;
  }
  // The old block is freed only once the new one is complete, so running out of memory leaves the
  // extension as it was.
  std::free(rcb->extension);
  rcb->extension = block;
  rcb->extensionSize = size;
  return 0;
}

// The strip checks: a page in strips names its strips, and RowsPerStrip, when given, divides the
// page into exactly as many strips as the tables hold.
int CheckStrips(RCB* rcb, TiffState* state) {
  // A RowsPerStrip of 0 is accepted only with a single strip, which then covers the whole page.
  if (state->rowsPerStrip == 0 && state->stripCount == 1) state->rowsPerStrip = rcb->rows;
  if (state->seenStripOffsets == 0 || state->seenStripByteCounts == 0) return kRioBadHeader;
  if (state->rowsPerStrip == -1) {
    // Without RowsPerStrip the whole page is one strip.
    state->rowsPerStrip = rcb->rows;
    return 0;
  }
  if (state->rowsPerStrip == 0) return kRioBadHeader;
  // Rounds up for a short last strip: 100 rows at 32 per strip give (100 + 31) / 32 = 4. The sum
  // is made in 64 bits so that a huge RowsPerStrip cannot overflow it.
  std::int64_t strips = (std::int64_t(rcb->rows) + state->rowsPerStrip - 1) / state->rowsPerStrip;
  return strips == state->stripCount ? 0 : kRioBadHeader;
}

int ReadPage(RCB* rcb, TiffState* state) {
  std::uint32_t directory;
  int result = FindPage(rcb, state, &directory);
  if (result == 0) result = TiffReadDirectoryEntries(rcb, state, directory);
  if (result != 0) return result;
  // These tags have no usable default here, so the page is refused before its size is looked at.
  if (state->seenCompression == 0 || state->seenImageLength == 0 || state->seenImageWidth == 0) {
    return kRioBadHeader;
  }
  if (rcb->columns < 1 || rcb->columns > kRioMaxPageSide) return kRioBadColumns;
  if (rcb->rows > kRioMaxPageSide) return kRioBadRows;
  // A black and white colour map whose first entry is black reads as BlackIsZero.
  if (state->palette != 0 && state->paletteDarkFirst != 0) state->photometric = 1;
  bool tiled = state->seenTileOffsets != 0;
  if (!tiled) {
    result = CheckStrips(rcb, state);
    if (result != 0) return result;
  }
  if (state->documentName != nullptr) {
    result = MakeExtensionBlock(rcb, state);
    if (result != 0) return result;
  }
  rioGive(state->documentName);
  rioGive(state->pageName);
  // The extension block holds its own copies, so the names can go now; the pointers are cleared
  // because rioTiffFreeReadState would free them again.
  state->documentName = state->pageName = nullptr;
  if (tiled) return TiffSetUpTiledRead(rcb, state);
  result = TiffMakeColumnReaders(state, 1, rcb->columns);
  if (result != 0) return result;
  state->wordsPerRow = BitmapStringWords(rcb->columns);
  state->bytesPerRow = (rcb->columns + 7) / 8;
  state->rowBits = AllocBitmapString(std::uint32_t(state->wordsPerRow));
  return state->rowBits == nullptr ? kRioNoMemory : 0;
}

// The row's complement inside 0 .. columns, in place: white becomes black.
void InvertRow(sline* row, std::int32_t columns) {
  std::int32_t count = 0;
  while (row[count] != kSlineEnd) count += 2;
  // Run ends alternate between white and black, so the complement only needs a 0 added or removed
  // in front and the width added or removed at the end. With 10 columns, 2 5 becomes 0 2 5 10, 0 5
  // becomes 5 10, an empty row becomes 0 10, and 0 10 becomes empty. The row may grow by two
  // values, for which the buffer must have room.
  if (count > 0 && row[0] == 0) {
    std::memmove(row, row + 1, std::size_t(count - 1) * sizeof(sline));
    --count;
  } else {
    std::memmove(row + 1, row, std::size_t(count) * sizeof(sline));
    row[0] = 0;
    ++count;
  }
  if (row[count - 1] == columns) {
    --count;
  } else {
    row[count++] = columns;
  }
  row[count] = kSlineEnd;
  row[count + 1] = kSlineEnd;
}

// A strip starts: seek to it and restart the decoder.
int StartStrip(RCB* rcb, TiffState* state) {
  if (state->stripIndex >= state->stripCount) return kRioBadData;
  std::uint32_t offset = state->stripOffsets[state->stripIndex];
  // The seek takes a signed 32-bit position, so a larger offset is answered as a failed seek
  // instead of turning negative.
  int result = offset > INT32_MAX ? kStreamSeekFailed
                                  : rioStreamSeek(rcb->inputStream, std::int32_t(offset));
  if (result != 0) return result;
  // The last strip may be shorter: with 100 rows at 32 per strip it starts at row 96 and holds
  // min(32, 4) = 4 rows.
  std::int32_t rows = std::min(state->rowsPerStrip, rcb->rows - rcb->rowsRead);
  TiffStartSegment(state, &state->columnReaders[0], rows,
                   state->stripByteCounts[state->stripIndex]);
  state->rowInStrip = 0;
  ++state->stripIndex;
  return 0;
}

}  // namespace

int rioTiffInitRead(RCB* rcb) {
  if (rcb->inputState == nullptr) {
    auto* state = static_cast<TiffState*>(rioTakeZeroed(sizeof(TiffState)));
    if (state == nullptr) return rioRecordStatus(rcb, kRioNoMemory);
    state->byteOrder = kTiffBigEndian;
    // Marks RowsPerStrip as not given, which CheckStrips tells apart from a stored 0.
    state->rowsPerStrip = -1;
    state->resolutionUnit = 2;
    rcb->inputState = state;
  }
  if (rcb->inputCoder == nullptr) {
    rcb->inputCoder = static_cast<CoderState*>(rioTakeZeroed(sizeof(CoderState)));
    if (rcb->inputCoder == nullptr) return rioRecordStatus(rcb, kRioNoMemory);
  }
  return 0;
}

int rioTiffReadHeader(RCB* rcb) {
  auto* state = static_cast<TiffState*>(rcb->inputState);
  if (state == nullptr) return rioRecordStatus(rcb, kRioInternalError);
  Stream* stream = rcb->inputStream;
  // Directories and strips are reached by file offset, so the stream must be able to seek, and
  // FindPage expects to start at byte 0.
  if (rioStreamMakeSeekable(stream) != 0 || rioStreamSeek(stream, 0) != 0) {
    rioTiffFreeStates(rcb);
    return rioRecordStatus(rcb, kRioStreamError);
  }
  state->fileSize = TiffInputSize(stream);
  int result = ReadPage(rcb, state);
  if (result != 0) {
    rioTiffFreeStates(rcb);
    return rioRecordStatus(rcb, result);
  }
  return 0;
}

int rioTiffAllocRows(RCB* rcb) {
  const TiffState* state = nullptr;
  // When both directions are TIFF, the writing state decides which row buffers are made.
  if (rcb->writeOpen != 0 && rioIsTiffFormat(rcb->outputFormat)) {
    state = static_cast<const TiffState*>(rcb->outputState);
  } else if (rcb->readOpen != 0 && rioIsTiffFormat(rcb->inputFormat)) {
    state = static_cast<const TiffState*>(rcb->inputState);
  }
  if (state == nullptr) return 0;
  switch (state->compression) {
    case kTiffNoCompression:
    case kTiffPackBits:
      return rioAllocRowBuffer(rcb);
    case kTiffModifiedHuffman:
    case kTiffGroup3:
    case kTiffGroup4:
      return rioAllocRowBufferPair(rcb);
    default:
      return rioRecordStatus(rcb, kRioNotImplemented);
  }
}

int rioTiffReadRow(RCB* rcb) {
  auto* state = static_cast<TiffState*>(rcb->inputState);
  if (state == nullptr) return rioRecordStatus(rcb, kRioInternalError);
  // The normal end of a page is returned without being recorded as an error.
  if (rcb->rowsRead >= rcb->rows) return kRioEndOfPage;
  Stream* stream = rcb->inputStream;
  bool tiled = state->seenTileOffsets != 0;
  int result = 0;
  if (tiled) {
    if (rcb->rowsRead % state->tileLength == 0) result = TiffStartBand(rcb, state);
  } else if (rcb->rowsRead == 0 || state->rowInStrip == state->rowsPerStrip) {
    result = StartStrip(rcb, state);
  }
  if (result != 0) return rioRecordStatus(rcb, result);
  AssembledRow page;
  rioStartAssembledRow(&page, rcb->row, rcb->columns);
  for (std::int32_t i = 0; i < state->columnCount; ++i) {
    TiffColumnReader* column = &state->columnReaders[i];
    // Tile columns are decoded side by side, each from its own channel of the stream, so the
    // channel is chosen before the column's row is decoded.
    if (tiled && rioStreamSelectChannel(stream, i) == 0) return rioRecordStatus(rcb, 8);
    result = TiffDecodeColumnRow(state, column, stream);
    if (result != 0) return rioRecordStatus(rcb, result);
    // The column's row stays as decoded, empty runs included, for the column's next row.
    std::int64_t x0 = std::int64_t(i) * state->columnWidth;
    // Moves the column's runs to their place on the page: column 2 of width 256 covers 512 to 768.
    rioAppendAssembledRuns(&page, column->row, std::int32_t(x0), x0 + state->columnWidth);
    TiffSwapColumnRows(column);
  }
  rioFinishAssembledRow(&page);
  ++state->rowInStrip;
  // Inverting waits until the row is assembled, so the column rows kept for decoding the next row
  // stay as they were coded.
  if (state->photometric == 1) InvertRow(rcb->row, rcb->columns);
  return 0;
}

// Accepts null, so it can be called when no reading state was made or it is already gone. The
// state itself goes last, because the pointers to everything else are read from it.
void rioTiffFreeReadState(TiffState* state) {
  if (state == nullptr) return;
  TiffFreeColumnReaders(state);
  rioGive(state->stripOffsets);
  rioGive(state->stripByteCounts);
  rioGive(state->tileOffsets);
  rioGive(state->tileByteCounts);
  rioGive(state->documentName);
  rioGive(state->pageName);
  if (state->rowBits != nullptr) FreeBitmapString(state->rowBits);
  rioGive(state);
}
