#include "raster/rio/driver_runlist.h"

#include <cstdint>

#include "raster/rio/byte_order.h"
#include "raster/rio/row_buffer.h"
#include "raster/rio/status.h"

namespace {

// The file carries no page size: a page read is taken to be this large.
constexpr std::int32_t kRunListPageSide = 32767;
constexpr std::uint32_t kEndValue = 65535;
constexpr int kRecordBytes = 8;

// Bits 15-0 most significant byte first, then bits 31-16 least significant byte first.
std::uint32_t LoadValue(const std::uint8_t* bytes) {
  return LoadBigEndian16(bytes) | LoadLittleEndian16(bytes + 2) << 16;
}

void StoreValue(std::uint8_t* bytes, std::uint32_t value) {
  StoreBigEndian16(bytes, value & 0xFFFF);
  StoreLittleEndian16(bytes + 2, value >> 16);
}

int ReadHeader(RCB* rcb) {
  if (rcb->columns > kRunListPageSide - 1) rcb->columns = kRunListPageSide;
  if (rcb->rows > kRunListPageSide - 1) rcb->rows = kRunListPageSide;
  return 0;
}

int ReadRow(RCB* rcb) {
  sline* row = rcb->row;
  const std::int32_t pairRoom = rioRowBufferValues(rcb) - 2;
  std::int32_t count = 0;
  bool bad = false;
  while (true) {
    std::uint8_t bytes[kRecordBytes];
    std::int32_t got = rioStreamRead(bytes, kRecordBytes, rcb->inputStream);
    if (got != kRecordBytes) {
      row[0] = row[1] = kSlineEnd;
      // End of file on a row boundary ends the page where it is: the rows read are all it has.
      if (got == 0 && count == 0) rcb->rows = rcb->rowsRead;
      return rioRecordStatus(rcb, kRioEndOfPage);
    }
    std::uint32_t first = LoadValue(bytes);
    std::uint32_t end = LoadValue(bytes + 4);
    if (first == kEndValue && end == kEndValue) {
      row[count] = row[count + 1] = kSlineEnd;
      if (bad) {
        rioClipRasterSline(row, rcb->columns);
        rioRecordWarning(rcb, kRioBadData);
      }
      return 0;
    }
    // Values past 31 bits are out of every page; they are kept as the widest value so that the
    // row is clipped, not misread.
    std::int32_t start = first > INT32_MAX ? INT32_MAX : std::int32_t(first);
    std::int32_t stop = end > INT32_MAX ? INT32_MAX : std::int32_t(end);
    std::int32_t previousEnd = count > 0 ? row[count - 1] : 0;
    if (stop > rcb->columns || start >= stop || start < previousEnd) bad = true;
    if (count + 2 <= pairRoom) {
      row[count] = start;
      row[count + 1] = stop;
      count += 2;
    } else {
      bad = true;
    }
  }
}

int WriteRow(RCB* rcb) {
  std::uint8_t bytes[kRecordBytes];
  for (const sline* pair = rcb->row; pair[0] != kSlineEnd; pair += 2) {
    StoreValue(bytes, std::uint32_t(pair[0]));
    StoreValue(bytes + 4, std::uint32_t(pair[1]));
    if (rioStreamWrite(bytes, kRecordBytes, rcb->outputStream) != kRecordBytes) {
      return rioRecordStatus(rcb, kRioStreamError);
    }
  }
  StoreValue(bytes, kEndValue);
  StoreValue(bytes + 4, kEndValue);
  if (rioStreamWrite(bytes, kRecordBytes, rcb->outputStream) != kRecordBytes) {
    return rioRecordStatus(rcb, kRioStreamError);
  }
  return 0;
}

}  // namespace

const RasterFormatDriver rioRunListDriver = {
    rioNothingToDo, ReadHeader,     rioNothingToDo,    rioAllocRowBuffer,
    ReadRow,        WriteRow,       rioNotImplemented, rioNotImplemented,
    rioNothingToDo, rioNothingToDo, rioNothingToDo,
};

const RasterFormatDriver rioPlaceholderDriver = {
    rioNotImplemented, rioNotImplemented, rioNotImplemented, rioNotImplemented,
    rioNotImplemented, rioNotImplemented, rioNotImplemented, rioNotImplemented,
    rioNotImplemented, rioNotImplemented, rioNotImplemented,
};
