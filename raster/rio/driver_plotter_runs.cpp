#include "raster/rio/driver_plotter_runs.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "raster/rio/byte_order.h"
#include "raster/rio/device_output.h"
#include "raster/rio/row_buffer.h"
#include "raster/rio/status.h"

namespace {

// Rows and columns are 16-bit numbers; 65535 is kept out so that a mirrored position of 0 can
// never be confused with a full-width page.
constexpr std::int32_t kLargestSide = 65534;
constexpr char kGraphtecName[8] = {'G', 'R', 'A', 'P', 'H', 'T', 'E', 'C'};
constexpr int kGraphtecHeaderBytes = 20;
// Runs moved through the Stream per call.
constexpr int kRunsPerBlock = 256;

bool InFamily(int format) {
  return format == kRioFormatRlc || format == kRioFormatOce || format == kRioFormatGraphtec;
}

int Init(RCB* rcb) {
  if (rioInitForOutput(rcb)) {
    // A larger page cannot be stored whole; it is refused rather than cut.
    int result = rioCheckOutputPage(rcb);
    if (result != 0) return result;
    if (rcb->columns > kLargestSide) return rioRecordStatus(rcb, kRioBadColumns);
    if (rcb->rows > kLargestSide) return rioRecordStatus(rcb, kRioBadRows);
    return 0;
  }
  rcb->columns = std::min(rcb->columns, kLargestSide);
  rcb->rows = std::min(rcb->rows, kLargestSide);
  return 0;
}

// Rows then columns, checked against the limits the init set.
int TakePageSize(RCB* rcb, const std::uint8_t* bytes) {
  std::int32_t rows = std::int32_t(LoadBigEndian16(bytes));
  std::int32_t columns = std::int32_t(LoadBigEndian16(bytes + 2));
  if (rows > rcb->rows) return rioRecordStatus(rcb, kRioBadRows);
  rcb->rows = rows;
  if (columns > kLargestSide) return rioRecordStatus(rcb, kRioBadColumns);
  rcb->columns = columns;
  return 0;
}

int ReadHeader(RCB* rcb) {
  if (rcb->inputFormat == kRioFormatGraphtec) {
    // The maker's name, two fixed bytes, rows, columns, a zero word, rows and columns again.
    std::uint8_t bytes[kGraphtecHeaderBytes];
    if (rioStreamRead(bytes, kGraphtecHeaderBytes, rcb->inputStream) != kGraphtecHeaderBytes) {
      return rioRecordStatus(rcb, kRioStreamError);
    }
    if (std::memcmp(bytes, kGraphtecName, sizeof kGraphtecName) != 0) {
      return rioRecordStatus(rcb, kRioBadHeader);
    }
    return TakePageSize(rcb, bytes + 10);
  }
  std::uint8_t bytes[4];
  if (rioStreamRead(bytes, 4, rcb->inputStream) != 4) return rioRecordStatus(rcb, kRioStreamError);
  return TakePageSize(rcb, bytes);
}

int ReadRow(RCB* rcb) {
  if (rcb->rowsRead >= rcb->rows) return rioRecordStatus(rcb, kRioEndOfPage);
  std::uint8_t countBytes[2];
  if (rioStreamRead(countBytes, 2, rcb->inputStream) != 2) {
    return rioRecordStatus(rcb, kRioStreamError);
  }
  const std::int32_t columns = rcb->columns;
  const std::int32_t room = rioRowBufferValues(rcb) - 2;
  sline* row = rcb->row;
  std::int32_t stored = 0;
  std::int32_t previous = columns + 2;
  bool illegal = false;
  std::uint8_t block[kRunsPerBlock * 4];
  for (std::int32_t left = std::int32_t(LoadBigEndian16(countBytes)); left > 0;) {
    std::int32_t runs = std::min(left, kRunsPerBlock);
    if (rioStreamRead(block, runs * 4, rcb->inputStream) != runs * 4) {
      row[0] = row[1] = kSlineEnd;
      return rioRecordStatus(rcb, kRioStreamError);
    }
    left -= runs;
    for (std::int32_t i = 0; i < runs; ++i) {
      std::int32_t last = columns - std::int32_t(LoadBigEndian16(block + 4 * i));
      std::int32_t first = columns - std::int32_t(LoadBigEndian16(block + 4 * i + 2));
      // Each stored run must lie inside the page, read left to right, and stand at least one
      // white pixel left of the run stored before it.
      if (first < 0 || last < 0 || first >= columns || last >= columns || first > last ||
          last >= previous - 1) {
        illegal = true;
      }
      // More runs than a row can hold cannot be legal; the surplus is read and dropped.
      if (stored + 2 <= room) {
        row[stored] = last + 1;
        row[stored + 1] = first;
        stored += 2;
      } else {
        illegal = true;
      }
      previous = first;
    }
  }
  std::reverse(row, row + stored);
  row[stored] = row[stored + 1] = kSlineEnd;
  if (illegal) {
    rioRecordWarning(rcb, kRioBadData);
    rioClipRasterSline(row, columns);
  }
  return 0;
}

void PutWord(std::uint8_t*& at, std::uint32_t value) {
  StoreBigEndian16(at, value & 0xFFFF);
  at += 2;
}

int WriteHeader(RCB* rcb) {
  if (rcb->rows > 65535) return rioRecordStatus(rcb, kRioBadRows);
  if (rcb->columns > 65535) return rioRecordStatus(rcb, kRioBadColumns);
  std::uint8_t bytes[kGraphtecHeaderBytes];
  std::uint8_t* at = bytes;
  if (rcb->outputFormat == kRioFormatGraphtec) {
    std::memcpy(at, kGraphtecName, sizeof kGraphtecName);
    at += sizeof kGraphtecName;
    *at++ = 0x00;
    *at++ = 0x10;
    PutWord(at, std::uint32_t(rcb->rows));
    PutWord(at, std::uint32_t(rcb->columns));
    PutWord(at, 0);
  }
  PutWord(at, std::uint32_t(rcb->rows));
  PutWord(at, std::uint32_t(rcb->columns));
  return rioWriteOutput(rcb, bytes, std::int32_t(at - bytes));
}

int WriteRow(RCB* rcb) {
  if (rcb->rowsWritten >= rcb->rows) {
    rioRecordWarning(rcb, kRioBadRows);
    return 0;
  }
  const sline* row = rioOutputRow(rcb);
  std::int32_t values = 0;
  while (row[values] != kSlineEnd) values += 2;
  const std::int32_t columns = rcb->columns;
  std::uint8_t block[2 + kRunsPerBlock * 4];
  std::uint8_t* at = block;
  PutWord(at, std::uint32_t(values / 2));
  // Right to left; every position mirrored, the last black column first.
  std::int32_t previous = columns + 1;
  for (std::int32_t i = values - 2; i >= 0; i -= 2) {
    std::int32_t last = std::clamp(std::min(row[i + 1] - 1, previous - 1), 0, columns - 1);
    std::int32_t first = std::max(std::min(row[i], last), 0);
    PutWord(at, std::uint32_t(columns - last));
    PutWord(at, std::uint32_t(columns - first));
    previous = first;
    if (at - block > std::int32_t(sizeof block) - 4) {
      int result = rioWriteOutput(rcb, block, std::int32_t(at - block));
      if (result != 0) return result;
      at = block;
    }
  }
  return rioWriteOutput(rcb, block, std::int32_t(at - block));
}

int FinishWrite(RCB* rcb) {
  // A page closed before its first row still gets its header, so its padded rows can be read.
  if (rcb->headerWritten == 0) {
    rcb->headerWritten = 1;
    int result = WriteHeader(rcb);
    if (result != 0) return result;
  }
  if (rcb->rowsWritten > rcb->rows) rioRecordWarning(rcb, kRioBadRows);
  static constexpr std::uint8_t kEmptyRow[2] = {0, 0};
  for (; rcb->rowsWritten < rcb->rows; ++rcb->rowsWritten) {
    int result = rioWriteOutput(rcb, kEmptyRow, 2);
    if (result != 0) return result;
  }
  return 0;
}

int Free(RCB* rcb) {
  bool readShort = rcb->readOpen != 0 && InFamily(rcb->inputFormat) && rcb->rowsRead != rcb->rows;
  bool writeShort =
      rcb->writeOpen != 0 && InFamily(rcb->outputFormat) && rcb->rowsWritten != rcb->rows;
  if (readShort || writeShort) rioRecordWarning(rcb, kRioBadRows);
  return 0;
}

// The two spare operations: not there, and said so without a mark on the control block.
int SpareNotImplemented(RCB*) { return kRioNotImplemented; }

}  // namespace

const RasterFormatDriver rioPlotterRunsDriver = {
    Init,     ReadHeader,          WriteHeader,         rioAllocRowBuffer, ReadRow,
    WriteRow, SpareNotImplemented, SpareNotImplemented, rioNothingToDo,    FinishWrite,
    Free,
};
