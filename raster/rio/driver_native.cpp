/*
 * Codes rows as runs in four-byte records and reads them back as start and end pairs. The page-end
 * mark belongs in the record that closes the last row, and WriteRow cannot tell whether another
 * row will follow, so it holds each row's closing record in the output coder. The next row writes
 * the held record unchanged; Finish pads missing rows, then marks and writes the one still held. A
 * damaged row is read with a warning, a failed stream read with an error.
 */
#include "raster/rio/driver_native.h"

#include <algorithm>
#include <cstdint>

#include "raster/rio/byte_order.h"
#include "raster/rio/formats.h"
#include "raster/rio/native_header.h"
#include "raster/rio/row_buffer.h"
#include "raster/rio/status.h"

namespace {

constexpr std::uint32_t kFlag = 0x8000;
constexpr std::uint32_t kFieldMask = 0x7FFF;

// Column 99 with length 20 and the row flag gives 0x00638014.
std::uint32_t Record(std::uint32_t lastColumn, std::uint32_t lengthAndFlags) {
  return (lastColumn & 0xFFFF) << 16 | (lengthAndFlags & 0xFFFF);
}

// A record of length 0 adds no run and just closes the row.
std::uint32_t EmptyRowEnd(const RCB* rcb) { return Record(std::uint32_t(rcb->columns - 1), kFlag); }

int WriteRecord(RCB* rcb, std::uint32_t record) {
  std::uint8_t bytes[4];
  StoreBigEndian32(bytes, record);
  if (rioStreamWrite(bytes, 4, rcb->outputStream) != 4)
    return rioRecordStatus(rcb, kRioStreamError);
  return 0;
}

int FlushPending(RCB* rcb) {
  CoderState* coder = rcb->outputCoder;
  if (coder->pendingRecordSet == 0) return 0;
  coder->pendingRecordSet = 0;
  return WriteRecord(rcb, coder->pendingRecord);
}

// Replaces whatever is held, so an earlier record must be flushed first; WriteRow does that at the
// first record of each row.
void Hold(RCB* rcb, std::uint32_t record) {
  rcb->outputCoder->pendingRecord = record;
  rcb->outputCoder->pendingRecordSet = 1;
}

int ReadRow(RCB* rcb) {
  CoderState* coder = rcb->inputCoder;
  if (coder->pageEnded != 0) return rioRecordStatus(rcb, kRioEndOfPage);
  sline* row = rcb->row;
  // Records beyond what the buffer holds cannot belong to a legal row; they are dropped.
  const std::int32_t pairRoom = rioRowBufferValues(rcb) - 2;
  std::int32_t count = 0;
  // Lets a first run start at column 0. After that a gap is required: when a run's last column is
  // 9, the next must start at 11 or later, or the row counts as bad.
  std::int32_t previousLast = -2;
  bool bad = false;
  while (true) {
    std::uint8_t bytes[4];
    if (rioStreamRead(bytes, 4, rcb->inputStream) != 4) {
      // Closes the row after the runs read so far, so the buffer is still a terminated list when
      // the error is returned.
      row[count] = row[count + 1] = kSlineEnd;
      rioRecordStatus(rcb, kRioStreamError);
      if (bad) rioRecordWarning(rcb, kRioBadData);
      return kRioStreamError;
    }
    std::uint32_t first = LoadBigEndian16(bytes);
    std::uint32_t second = LoadBigEndian16(bytes + 2);
    std::int32_t last = std::int32_t(first & kFieldMask);
    std::int32_t length = std::int32_t(second & kFieldMask);
    if (length > 0) {
      // Last column 99 and length 20 give start 80, stored as the pair 80, 100 with the end
      // exclusive.
      std::int32_t start = last - length + 1;
      if (last >= rcb->columns || start < 0) {
        bad = true;
        rioRecordWarning(rcb, kRioBadColumns);
      }
      if (start <= previousLast + 1) bad = true;
      if (count + 2 <= pairRoom) {
        row[count] = start;
        row[count + 1] = last + 1;
        count += 2;
      } else {
        // Reading goes on to the row's closing record, so the next call starts at the next row.
        bad = true;
      }
      previousLast = last;
    }
    if ((second & kFlag) != 0) {
      row[count] = row[count + 1] = kSlineEnd;
      if (bad) {
        rioClipRasterSline(row, rcb->columns);
        rioRecordWarning(rcb, kRioBadData);
      }
      // The mark counts only on a record that also ends a row. This row is still delivered; the
      // next call reports the end of the page.
      if ((first & kFlag) != 0) coder->pageEnded = 1;
      return 0;
    }
  }
}

enum class RowState { Start, AfterRun, AfterEdgeRun };

int WriteRow(RCB* rcb) {
  if (rcb->rowsWritten >= rcb->rows) {
    rioRecordWarning(rcb, kRioBadRows);
    return 0;
  }
  RowState state = RowState::Start;
  for (const sline* pair = rcb->row;; pair += 2) {
    if (pair[0] == kSlineEnd) {
      // The run that reached the page edge is already held as the row's closing record.
      if (state == RowState::AfterEdgeRun) return 0;
      int result = state == RowState::Start ? FlushPending(rcb) : 0;
      Hold(rcb, EmptyRowEnd(rcb));
      return result;
    }
    // Rows come clipped to the page; anything outside it is left out rather than mis-coded.
    std::int32_t start = std::max(pair[0], 0);
    std::int32_t end = std::min(pair[1], rcb->columns);
    if (end <= start) continue;
    if (state == RowState::AfterEdgeRun) return kRioInternalError;
    int result = state == RowState::Start ? FlushPending(rcb) : 0;
    if (result != 0) return result;
    std::uint32_t length = std::uint32_t(end - start);
    // On a page 100 columns wide, a run from 80 to 100 closes the row itself and is held. A run
    // from 10 to 20 is written at once as {19, 10}, and the row is closed later by a held empty
    // record.
    if (end == rcb->columns) {
      Hold(rcb, Record(std::uint32_t(end - 1), length | kFlag));
      state = RowState::AfterEdgeRun;
    } else {
      result = WriteRecord(rcb, Record(std::uint32_t(end - 1), length));
      if (result != 0) return result;
      state = RowState::AfterRun;
    }
  }
}

int Finish(RCB* rcb) {
  // A page closed before its first row still gets its header, so the padded page can be read.
  if (rcb->headerWritten == 0) {
    rcb->headerWritten = 1;
    int result = rioWriteNativeHeader(rcb);
    if (result != 0) return result;
  }
  if (rcb->rowsWritten > rcb->rows) rioRecordWarning(rcb, kRioBadRows);
  CoderState* coder = rcb->outputCoder;
  if (rcb->rowsWritten < rcb->rows) {
    // The held record closes the last row written; the missing rows follow as empty rows, the
    // last of them held for the page-end mark.
    int result = FlushPending(rcb);
    if (result != 0) return result;
    // Stops one row short: with 3 of 5 rows written, row 4 goes out here and row 5 is held below.
    while (rcb->rowsWritten < rcb->rows - 1) {
      result = WriteRecord(rcb, EmptyRowEnd(rcb));
      if (result != 0) return result;
      ++rcb->rowsWritten;
    }
    Hold(rcb, EmptyRowEnd(rcb));
    ++rcb->rowsWritten;
  }
  if (coder->pendingRecordSet != 0) {
    coder->pendingRecordSet = 0;
    // The shift puts the flag in the column half: 0x00638014 becomes 0x80638014.
    return WriteRecord(rcb, coder->pendingRecord | kFlag << 16);
  }
  ++rcb->rowsWritten;
  return WriteRecord(rcb, EmptyRowEnd(rcb) | kFlag << 16);
}

int Free(RCB* rcb) {
  // Both sides can be open in different formats, so a row count is compared only for the side that
  // uses this one.
  bool readMismatch = rcb->readOpen != 0 && rcb->inputFormat == kRioFormatNativeRunLength &&
                      rcb->rowsRead != rcb->rows;
  bool writeMismatch = rcb->writeOpen != 0 && rcb->outputFormat == kRioFormatNativeRunLength &&
                       rcb->rowsWritten != rcb->rows;
  if (readMismatch || writeMismatch) rioRecordWarning(rcb, kRioBadRows);
  return 0;
}

}  // namespace

const RasterFormatDriver rioNativeRunLengthDriver = {
    rioInitNativeHeader,
    rioReadNativeHeader,
    rioWriteNativeHeader,
    rioAllocRowBuffer,
    ReadRow,
    WriteRow,
    rioNotImplemented,
    rioNotImplemented,
    rioNothingToDo,
    Finish,
    Free,
};
