/*
 * Turns bilevel rows into the strips or tiles of one TIFF page. Setup picks compression and strip
 * height and allocates the tables; the header step writes a directory in which values not yet
 * known are left open, and TiffState keeps their positions. Rows then append data while the strip
 * tables collect offsets and byte counts, and the finish step fills the open entries from those
 * tables and from the count of rows really written. The functions therefore depend on running in
 * that order, with one TiffState and one coder, both held by the control block. Tiled pages share
 * the directory code but hand their rows and their finish to the tile functions.
 */
#include "raster/rio/driver_tiff_writer.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "raster/picture/bitmap_string.h"
#include "raster/rio/ccitt_bits.h"
#include "raster/rio/ccitt_g3.h"
#include "raster/rio/ccitt_g4.h"
#include "raster/rio/ccitt_page.h"
#include "raster/rio/row_buffer.h"
#include "raster/rio/scratch_block.h"
#include "raster/rio/status.h"
#include "raster/rio/tiff_directory.h"
#include "raster/rio/tiff_entry_writer.h"
#include "raster/rio/tiff_replace.h"
#include "raster/rio/tiff_tiles.h"

namespace {

// The one id whose page is set up as tiles; later steps look at tileCount and not at the id.
constexpr int kTiledFormat = 27;
constexpr std::int32_t kStripTableStep = 1000;
constexpr std::int32_t kDefaultRowsPerStrip = 200;
// A row without runs, which means all white.
const sline kEmptyRow[2] = {kSlineEnd, kSlineEnd};

// Rows per strip of the strip ids: JOV_STRIPS read as a number of any base; 0, a negative value
// or one beyond the page give one strip; 200 without the variable.
std::int32_t RowsPerStrip(const RCB* rcb) {
  // Id 10 is one strip whatever JOV_STRIPS says.
  if (rcb->outputFormat == 10) return rcb->rows;
  const char* text = std::getenv("JOV_STRIPS");
  // The page height caps the default, so a page of 120 rows gets one strip of 120.
  if (text == nullptr) return std::min(kDefaultRowsPerStrip, rcb->rows);
  // Base 0 takes the C prefixes: "0x40" is 64 and "010" is 8. Text that is no number yields 0 and
  // so falls into the one-strip case.
  long value = std::strtol(text, nullptr, 0);
  if (value <= 0 || value > rcb->rows) return rcb->rows;
  return std::int32_t(value);
}

// Ids other than 22 and 23 get Group 4, among them 10 and the tiled 27.
std::int32_t CompressionOf(int format) {
  switch (format) {
    case 22:
      return kTiffNoCompression;
    case 23:
      return kTiffGroup3;
    default:
      return kTiffGroup4;
  }
}

// The texts of a "Tiff" extension block (name, document name, page name, page number, page
// total), each within the block's size; false for any other block.
bool BlockTexts(const RCB* rcb, const char* (&texts)[5]) {
  if (rcb->extension == nullptr) return false;
  const char* next = rcb->extension;
  const char* end = next + rcb->extensionSize;
  // Each text must find its zero inside the bytes that are left. For "Tiff", "doc", "p1", "2", "5"
  // the block needs 5 + 4 + 3 + 2 + 2 = 16 bytes; with 15 the last search fails and the block is
  // refused.
  for (const char*& text : texts) {
    const void* zero = std::memchr(next, '\0', std::size_t(end - next));
    if (zero == nullptr) return false;
    text = next;
    next = static_cast<const char*>(zero) + 1;
  }
  // The name is compared only after all five texts were found, so a truncated "Tiff" block counts
  // as some other block.
  return std::strcmp(texts[0], "Tiff") == 0;
}

// Returns null when memory runs out; otherwise the caller owns the copy and releases it with
// rioGive.
char* CopyText(const char* text) {
  std::size_t length = std::strlen(text) + 1;
  char* copy = static_cast<char*>(rioTake(length));
  if (copy != nullptr) std::memcpy(copy, text, length);
  return copy;
}

// Keeps the low 16 bits; empty text or text without a leading number gives 0. "65535" is stored as
// -1, and FillHeaderValues turns it back into 65535.
std::int16_t PageValue(const char* text) {
  int value = 0;
  if (text[0] != '\0' && std::sscanf(text, "%d", &value) != 1) value = 0;
  return std::int16_t(std::uint16_t(unsigned(value) & 0xFFFF));
}

// Without a "Tiff" block both names stay null and the page numbers stay as they are, which makes
// WriteEntries leave those entries out. When one copy fails, the other stays in the state until
// rioTiffFreeWriteState releases it.
int TakeNames(RCB* rcb, TiffState* state) {
  const char* texts[5];
  if (!BlockTexts(rcb, texts)) return 0;
  state->documentName = CopyText(texts[1]);
  state->pageName = CopyText(texts[2]);
  if (state->documentName == nullptr || state->pageName == nullptr) return kRioNoMemory;
  state->pageNumber = PageValue(texts[3]);
  state->pageTotal = PageValue(texts[4]);
  return 0;
}

// Positions of the deferred header entries whose values are known once the directory is out.
struct HeaderEntries {
  std::uint32_t xResolution;
  std::uint32_t yResolution;
  std::uint32_t xPosition;
  std::uint32_t yPosition;
  std::uint32_t documentName;
  std::uint32_t pageName;
  std::uint32_t pageNumber;
};

// Writes the directory entries and counts them. The conditions for the names and page numbers must
// match those in FillHeaderValues, or a value would be filled in for an entry that was never
// written and whose position is still 0.
int WriteEntries(RCB* rcb, TiffState* state, HeaderEntries& at, std::uint32_t* entries) {
  bool tiled = state->tileCount > 0;
  bool pageName = state->pageName != nullptr && state->pageName[0] != '\0';
  bool pageNumber = state->pageNumber != 0 || state->pageTotal != 0;
  std::uint32_t count = 0;
  int result = 0;
  // After the first failure nothing more is written. The count still goes up, but the caller does
  // not use it once an error is returned.
  auto entry = [&](std::uint32_t tag, std::uint32_t type, std::uint32_t value) {
    if (result == 0) result = TiffWriteEntry(rcb, state, tag, type, 1, value);
    ++count;
  };
  auto deferred = [&](std::uint32_t tag, std::uint32_t type, std::uint32_t* position) {
    if (result == 0) result = TiffWriteDeferredEntry(rcb, state, tag, type, position);
    ++count;
  };
  // TIFF wants the entries of a directory in ascending tag order, which is why the strip entries
  // and the tile entries stand at different places. A new entry has to go in by its tag number.
  entry(254, kTiffLong, 0);
  entry(256, kTiffLong, std::uint32_t(rcb->columns));
  // Left open because the page may be closed before all announced rows have arrived; rioTiffFinish
  // puts in the number written.
  deferred(257, kTiffLong, &state->imageLengthEntry);
  entry(258, kTiffShort, 1);
  entry(259, kTiffShort, std::uint32_t(state->compression));
  entry(262, kTiffShort, 0);
  // A document name that is present but empty still gets an entry, while an empty page name gets
  // none.
  if (state->documentName != nullptr) deferred(269, kTiffAscii, &at.documentName);
  if (!tiled) {
    deferred(273, kTiffLong, &state->stripOffsetsEntry);
    deferred(278, kTiffLong, &state->rowsPerStripEntry);
    deferred(279, kTiffLong, &state->stripByteCountsEntry);
  }
  deferred(282, kTiffRational, &at.xResolution);
  deferred(283, kTiffRational, &at.yResolution);
  if (pageName) deferred(285, kTiffAscii, &at.pageName);
  deferred(286, kTiffRational, &at.xPosition);
  deferred(287, kTiffRational, &at.yPosition);
  if (state->compression == kTiffGroup4) entry(293, kTiffLong, 0);
  entry(296, kTiffShort, 2);
  if (pageNumber) deferred(297, kTiffShort, &at.pageNumber);
  if (tiled) {
    entry(322, kTiffLong, std::uint32_t(state->tileWidth));
    entry(323, kTiffLong, std::uint32_t(state->tileLength));
    deferred(324, kTiffLong, &state->tileOffsetsEntry);
    deferred(325, kTiffLong, &state->tileByteCountsEntry);
  }
  *entries = count;
  return result;
}

// ASCII values go out with their terminating zero.
int FillText(RCB* rcb, const TiffState* state, std::uint32_t position, const char* text) {
  return TiffFillDeferredEntry(rcb, state, position, kTiffAscii,
                               std::uint32_t(std::strlen(text) + 1), text);
}

// Runs after the directory is complete, with the stream at its end, using the positions that
// WriteEntries noted.
int FillHeaderValues(RCB* rcb, TiffState* state, const HeaderEntries& at) {
  // The default replaces a zero in the control block itself, so code that reads the resolution
  // later sees 200 as well.
  if (rcb->xResolution == 0) rcb->xResolution = 200.0;
  if (rcb->yResolution == 0) rcb->yResolution = 200.0;
  const double zero = 0.0;
  int result =
      TiffFillDeferredEntry(rcb, state, at.xResolution, kTiffRational, 1, &rcb->xResolution);
  if (result == 0) {
    result = TiffFillDeferredEntry(rcb, state, at.yResolution, kTiffRational, 1, &rcb->yResolution);
  }
  if (result == 0)
    result = TiffFillDeferredEntry(rcb, state, at.xPosition, kTiffRational, 1, &zero);
  if (result == 0)
    result = TiffFillDeferredEntry(rcb, state, at.yPosition, kTiffRational, 1, &zero);
  if (result == 0 && state->documentName != nullptr) {
    result = FillText(rcb, state, at.documentName, state->documentName);
  }
  if (result == 0 && state->pageName != nullptr && state->pageName[0] != '\0') {
    result = FillText(rcb, state, at.pageName, state->pageName);
  }
  if (result == 0 && (state->pageNumber != 0 || state->pageTotal != 0)) {
    // The cast to 16 bits comes first so that a stored -1 widens to 65535 and not to 4294967295.
    const std::uint32_t numbers[2] = {std::uint16_t(state->pageNumber),
                                      std::uint16_t(state->pageTotal)};
    result = TiffFillDeferredEntry(rcb, state, at.pageNumber, kTiffShort, 2, numbers);
  }
  return result;
}

// Closes the coded data of one strip or tile. It is reached from the last row of a full segment
// and from FinishStrips for a strip cut short.
int EndCodedPage(RCB* rcb, TiffState* state) {
  if (state->compression == kTiffGroup4) {
    ccittG4EndPage(rcb->outputCoder, rcb->outputStream);
  } else {
    ccittG3EndPage(rcb->outputCoder, rcb->outputStream);
  }
  return rioCheckOutputStream(rcb);
}

// Makes the first tables as well as larger ones: the capacity goes from 0 to 1000, then to 2000.
// Both new tables are taken before the old ones are given back, so on failure the state still
// holds its old, matching pair. The sum is done in 64 bits so that the limit check sees the true
// value.
int GrowStripTables(RCB* rcb, TiffState* state) {
  std::int64_t capacity = std::int64_t(state->stripCapacity) + kStripTableStep;
  if (capacity > INT32_MAX) return rioRecordStatus(rcb, kRioBadRows);
  std::size_t bytes = std::size_t(capacity) * sizeof(std::uint32_t);
  auto* offsets = static_cast<std::uint32_t*>(rioTakeZeroed(bytes));
  auto* counts = static_cast<std::uint32_t*>(rioTakeZeroed(bytes));
  if (offsets == nullptr || counts == nullptr) {
    rioGive(offsets);
    rioGive(counts);
    return rioRecordStatus(rcb, kRioNoMemory);
  }
  std::size_t kept = std::size_t(state->stripCapacity) * sizeof(std::uint32_t);
  // On the first call there are no old tables to copy from.
  if (kept > 0) {
    std::memcpy(offsets, state->stripOffsets, kept);
    std::memcpy(counts, state->stripByteCounts, kept);
  }
  rioGive(state->stripOffsets);
  rioGive(state->stripByteCounts);
  state->stripOffsets = offsets;
  state->stripByteCounts = counts;
  state->stripCapacity = std::int32_t(capacity);
  return 0;
}

// The bit row is cleared to 0 and the runs are painted as 1. Only the bytes that the columns need
// go out, not the whole words of the buffer: 1729 columns give (1729 + 7) / 8 = 217 bytes.
int WriteRawRow(RCB* rcb, TiffState* state) {
  FillBitmapString(state->rowBits, state->wordsPerRow, 0);
  SlineToBitmapString(state->rowBits, rcb->row, 1);
  return TiffWriteBytes(rcb, state->rowBits, state->bytesPerRow);
}

// Completes the strip entries: more than one strip puts both tables behind the data, byte counts
// first; one strip keeps its offset and length inside the entries.
int FinishStrips(RCB* rcb, TiffState* state) {
  Stream* out = rcb->outputStream;
  // Rows left in the current strip mean the page ended inside it. Full strips were already closed
  // and measured by rioTiffWriteRow. The coded page must end before the length is taken, or its
  // closing codes would be missing from the byte count.
  if (state->rowInStrip > 0) {
    if (state->compression != kTiffNoCompression) {
      int result = EndCodedPage(rcb, state);
      if (result != 0) return result;
    }
    state->stripByteCounts[state->stripIndex] =
        std::uint32_t(rioStreamTell(out)) - state->stripOffsets[state->stripIndex];
  }
  // Rounds up: 450 rows at 200 per strip give (450 + 199) / 200 = 3 strips. A page without rows
  // gives 0 and takes the single-strip branch, with the zeros the tables were created with.
  std::uint32_t strips = std::uint32_t((std::int64_t(rcb->rowsWritten) + state->rowsPerStrip - 1) /
                                       state->rowsPerStrip);
  int first = 0;
  // Later entries are still filled in after a failure, and the first error is the one returned.
  auto keep = [&](int result) {
    if (first == 0) first = result;
  };
  if (strips >= 2) {
    keep(TiffFillDeferredEntry(rcb, state, state->stripByteCountsEntry, kTiffLong, strips,
                               state->stripByteCounts));
    keep(TiffFillDeferredEntry(rcb, state, state->stripOffsetsEntry, kTiffLong, strips,
                               state->stripOffsets));
  } else {
    keep(TiffFillDeferredEntry(rcb, state, state->stripByteCountsEntry, kTiffLong, 1,
                               state->stripByteCounts));
    keep(TiffFillDeferredEntry(rcb, state, state->stripOffsetsEntry, kTiffLong, 1,
                               state->stripOffsets));
    // A single strip states the rows it really holds, for example 120 instead of a planned 200.
    // This must follow the strip count above, which divides by the planned value.
    state->rowsPerStrip = rcb->rowsWritten;
  }
  const std::uint32_t rowsPerStrip = std::uint32_t(state->rowsPerStrip);
  keep(TiffFillDeferredEntry(rcb, state, state->rowsPerStripEntry, kTiffLong, 1, &rowsPerStrip));
  return first;
}

}  // namespace

// Fills in a state already attached to the control block or creates one. On failure, whatever was
// allocated stays attached there for the later release.
int rioTiffInitWrite(RCB* rcb) {
  if (rcb->columns < 1 || rcb->columns > kRioMaxPageSide)
    return rioRecordStatus(rcb, kRioBadColumns);
  if (rcb->rows < 1) return rioRecordStatus(rcb, kRioBadRows);
  auto* state = static_cast<TiffState*>(rcb->outputState);
  if (state == nullptr) {
    // Zeroed memory matters: GrowStripTables takes a capacity of 0 as "no tables yet", and a
    // tileCount of 0 selects strips.
    state = static_cast<TiffState*>(rioTakeZeroed(sizeof(TiffState)));
    if (state == nullptr) return rioRecordStatus(rcb, kRioNoMemory);
    rcb->outputState = state;
  }
  if (rcb->outputCoder == nullptr) {
    rcb->outputCoder = static_cast<CoderState*>(rioTakeZeroed(sizeof(CoderState)));
    if (rcb->outputCoder == nullptr) return rioRecordStatus(rcb, kRioNoMemory);
  }
  state->byteOrder = kTiffLittleEndian;
  state->compression = CompressionOf(rcb->outputFormat);
  // At least 1, because pages without rows were refused above; FinishStrips divides by it.
  state->rowsPerStrip = RowsPerStrip(rcb);
  state->stripIndex = 0;
  state->rowInStrip = 0;
  int result = rcb->outputFormat == kTiledFormat ? TiffSetUpTiledWrite(rcb, state)
                                                 : GrowStripTables(rcb, state);
  if (result != 0) return result;
  ccittRestartWriter(rcb->outputCoder);
  state->wordsPerRow = BitmapStringWords(rcb->columns);
  state->bytesPerRow = (rcb->columns + 7) / 8;
  state->rowBits = AllocBitmapString(std::uint32_t(state->wordsPerRow));
  return state->rowBits == nullptr ? rioRecordStatus(rcb, kRioNoMemory) : 0;
}

// Writes the directory with its open entries, then the values known by now. The names must be
// taken first, since WriteEntries decides by them which entries exist.
int rioTiffWriteHeader(RCB* rcb) {
  auto* state = static_cast<TiffState*>(rcb->outputState);
  if (state == nullptr) return rioRecordStatus(rcb, kRioInternalError);
  int result = TakeNames(rcb, state);
  if (result != 0) return rioRecordStatus(rcb, result);
  result = rioTiffPrepareOutput(rcb, state);
  if (result != 0) return rioRecordStatus(rcb, result);
  Stream* out = rcb->outputStream;
  std::uint32_t directory = std::uint32_t(rioStreamTell(out));
  // A placeholder for the entry count, which is known only after the entries are out. A Group 4
  // page in strips without a "Tiff" block ends up with 15.
  result = TiffWriteShort(rcb, state, 0);
  HeaderEntries at{};
  std::uint32_t entries = 0;
  if (result == 0) result = WriteEntries(rcb, state, at, &entries);
  if (result == 0) {
    // The link to the next directory, where 0 means that none follows; its position is kept so
    // that it can be changed later.
    state->nextIfdPosition = std::uint32_t(rioStreamTell(out));
    result = TiffWriteLong(rcb, state, 0);
  }
  if (result == 0) {
    std::uint32_t end = std::uint32_t(rioStreamTell(out));
    result = TiffSeekOutput(rcb, directory);
    if (result == 0) result = TiffWriteShort(rcb, state, entries);
    // Back to the end, so that the values and the first row are appended and do not overwrite the
    // entries.
    if (result == 0) result = TiffSeekOutput(rcb, end);
  }
  if (result == 0) result = FillHeaderValues(rcb, state, at);
  // Set only when everything above succeeded; rioTiffFinish relies on it before it touches any
  // noted position.
  if (result == 0) state->directoryWritten = 1;
  return result != 0 ? rioRecordStatus(rcb, result) : 0;
}

int TiffWriteCodedRow(RCB* rcb, TiffState* state, sline* row, const sline* reference,
                      std::int32_t columns, bool firstRow, bool lastRow) {
  CoderState* coder = rcb->outputCoder;
  Stream* out = rcb->outputStream;
  // The caller's reference row belongs to the previous segment. Replacing it with white lets each
  // strip or tile be decoded by itself.
  if (firstRow) {
    ccittRestartWriter(coder);
    reference = kEmptyRow;
  }
  rioClipRasterSline(row, columns);
  if (state->compression == kTiffGroup4) {
    ccittG4EncodeRow(coder, out, reference, row, columns);
  } else {
    // Every strip starts with an end-of-line code, as other readers look for one there.
    ccittG3EncodeRow(coder, out, row, columns, firstRow);
  }
  int result = rioCheckOutputStream(rcb);
  if (result == 0 && lastRow) result = EndCodedPage(rcb, state);
  return result;
}

// Appends one row and keeps the strip tables in step with the stream. It reads rowsWritten but
// does not advance it.
int rioTiffWriteRow(RCB* rcb) {
  auto* state = static_cast<TiffState*>(rcb->outputState);
  if (state == nullptr) return rioRecordStatus(rcb, kRioInternalError);
  if (rcb->rowsWritten >= rcb->rows) return rioRecordStatus(rcb, kRioBadRows);
  if (state->tileCount > 0) return TiffWriteTiledRow(rcb, state);
  Stream* out = rcb->outputStream;
  // The offset is taken before the strip's first byte; the byte count is later the distance from
  // here.
  if (state->rowInStrip == 0) {
    state->stripOffsets[state->stripIndex] = std::uint32_t(rioStreamTell(out));
  }
  rioClipRasterSline(rcb->row, rcb->columns);
  // True only for a full strip. With 450 rows at 200 per strip, rows 200 and 400 close their
  // strips, and the last 50 are left to FinishStrips.
  bool lastRow = state->rowInStrip + 1 == state->rowsPerStrip;
  int result;
  switch (state->compression) {
    case kTiffNoCompression:
      result = WriteRawRow(rcb, state);
      break;
    case kTiffGroup3:
    case kTiffGroup4:
      result = TiffWriteCodedRow(rcb, state, rcb->row, rcb->referenceRow, rcb->columns,
                                 state->rowInStrip == 0, lastRow);
      break;
    default:
      return rioRecordStatus(rcb, kRioNotImplemented);
  }
  ++state->rowInStrip;
  if (lastRow) {
    state->stripByteCounts[state->stripIndex] =
        std::uint32_t(rioStreamTell(out)) - state->stripOffsets[state->stripIndex];
    state->rowInStrip = 0;
    ++state->stripIndex;
    // Grown as soon as the tables are full, because the next row stores its offset at stripIndex
    // without a check: after strip 1000 the index equals the capacity. A failure to grow is
    // reported only if the row itself went well.
    if (state->stripIndex == state->stripCapacity) {
      int grown = GrowStripTables(rcb, state);
      if (result == 0) result = grown;
    }
  }
  return result;
}

int rioTiffFinish(RCB* rcb) {
  auto* state = static_cast<TiffState*>(rcb->outputState);
  if (state == nullptr) return rioRecordStatus(rcb, kRioInternalError);
  // A page closed before its first row still gets its header and directory.
  int result = rioEnsureHeaderWritten(rcb);
  if (state->directoryWritten == 0) {
    // The directory never went out: there is nothing to complete, and the page is lost.
    return rioRecordStatus(rcb, result != 0        ? result
                                : rcb->status != 0 ? rcb->status
                                                   : kRioStreamError);
  }
  result = state->tileCount > 0 ? TiffFinishTiles(rcb, state) : FinishStrips(rcb, state);
  const std::uint32_t rows = std::uint32_t(rcb->rowsWritten);
  // This and the copying of the following pages run even if an earlier step failed; the first
  // error is returned.
  int length = TiffFillDeferredEntry(rcb, state, state->imageLengthEntry, kTiffLong, 1, &rows);
  if (result == 0) result = length;
  int following = rioTiffCopyFollowingPages(rcb, state);
  if (result == 0) result = following;
  return result;
}

// Accepts a null or partly filled state. The state itself is released too, so the caller must drop
// its own pointer.
void rioTiffFreeWriteState(TiffState* state) {
  if (state == nullptr) return;
  TiffFreeTileWriter(state);
  rioGive(state->stripOffsets);
  rioGive(state->stripByteCounts);
  rioGive(state->documentName);
  rioGive(state->pageName);
  if (state->rowBits != nullptr) FreeBitmapString(state->rowBits);
  rioGive(state);
}
