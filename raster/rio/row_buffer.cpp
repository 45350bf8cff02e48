#include "raster/rio/row_buffer.h"

#include <algorithm>

#include "raster/rio/scratch_block.h"
#include "raster/rio/status.h"

namespace {

constexpr std::uint64_t kPrefixValues = 2;

// A block of columns x 4 + 16 bytes rounded up to 8: two prefix words of 0, then the empty row.
sline* NewRowBuffer(std::uint64_t bytes) {
  sline* block = static_cast<sline*>(rioTake(bytes));
  if (block == nullptr) return nullptr;
  block[0] = 0;
  block[1] = 0;
  block[2] = kSlineEnd;
  block[3] = kSlineEnd;
  return block + kPrefixValues;
}

void FreeRowBuffer(sline* row) {
  if (row != nullptr) rioGive(row - kPrefixValues);
}

}  // namespace

int rioAllocRowBuffer(RCB* rcb) {
  if (rcb->rowBufferCount >= 1) return 0;
  if (rcb->columns < 0 || rcb->columns > kRioMaxPageSide)
    return rioRecordStatus(rcb, kRioBadColumns);
  std::uint64_t bytes = (std::uint64_t(rcb->columns) * 4 + 16 + 7) / 8 * 8;
  sline* row = NewRowBuffer(bytes);
  if (row == nullptr) return rioRecordStatus(rcb, kRioNoMemory);
  rcb->rowBufferCount = 1;
  rcb->rowBufferBytes = bytes;
  rcb->row = row;
  return 0;
}

int rioAllocRowBufferPair(RCB* rcb) {
  if (rcb->rowBufferCount == 2) return 0;
  if (rcb->rowBufferCount == 0) {
    int result = rioAllocRowBuffer(rcb);
    if (result != 0) return result;
  }
  sline* reference = NewRowBuffer(rcb->rowBufferBytes);
  if (reference == nullptr) {
    FreeRowBuffer(rcb->row);
    rcb->row = nullptr;
    rcb->rowBufferCount = 0;
    return rioRecordStatus(rcb, kRioNoMemory);
  }
  rcb->rowBufferCount = 2;
  rcb->referenceRow = reference;
  return 0;
}

int rioFreeRowBuffers(RCB* rcb) {
  FreeRowBuffer(rcb->row);
  FreeRowBuffer(rcb->referenceRow);
  rcb->row = nullptr;
  rcb->referenceRow = nullptr;
  rcb->rowBufferCount = 0;
  return 0;
}

std::int32_t rioRowBufferValues(const RCB* rcb) {
  if (rcb->rowBufferCount == 0) return 0;
  return std::int32_t(rcb->rowBufferBytes / 4 - kPrefixValues);
}

void rioClipRasterSline(sline* list, std::int32_t columns) {
  rioCopyClippedSline(list, list, columns);
}

void rioCopyClippedSline(sline* out, const sline* list, std::int32_t columns) {
  // The write position never passes the read position, so the list may be rewritten in place.
  sline* write = out;
  std::int32_t previousEnd = -2;
  for (const sline* read = list; read[0] != kSlineEnd; read += 2) {
    std::int32_t start = std::max(read[0], 0);
    if (start >= columns) break;
    std::int32_t end = std::min(read[1], columns);
    if (end <= start) continue;
    if (start > previousEnd) {
      write[0] = start;
      write[1] = end;
      write += 2;
      previousEnd = end;
    } else if (end > previousEnd) {
      // Merging never shortens the run already written.
      write[-1] = end;
      previousEnd = end;
    }
  }
  write[0] = kSlineEnd;
  write[1] = kSlineEnd;
}

void rioStartAssembledRow(AssembledRow* row, sline* values, std::int32_t columns) {
  row->values = values;
  row->used = 0;
  row->columns = columns;
}

void rioAppendAssembledRuns(AssembledRow* row, const sline* source, std::int32_t offset,
                            std::int64_t limit) {
  limit = std::min<std::int64_t>(limit, row->columns);
  for (const sline* run = source; run[0] != kSlineEnd; run += 2) {
    std::int64_t start = std::int64_t(std::max(run[0], 0)) + offset;
    if (start >= limit) break;
    std::int64_t end = std::min(std::int64_t(run[1]) + offset, limit);
    // A run of length 0 ends nothing: the runs after it still belong to the row.
    if (end <= start) continue;
    if (row->used > 0 && row->values[row->used - 1] >= start) {
      row->values[row->used - 1] = std::max<std::int32_t>(row->values[row->used - 1], end);
    } else {
      row->values[row->used++] = std::int32_t(start);
      row->values[row->used++] = std::int32_t(end);
    }
  }
}

void rioFinishAssembledRow(AssembledRow* row) {
  row->values[row->used] = kSlineEnd;
  row->values[row->used + 1] = kSlineEnd;
}

sline* rioAppendShiftedSline(sline* last, const sline* source, std::int32_t offset) {
  if (source[0] == kSlineEnd) return last;
  if (*last != kSlineEnd) {
    if (source[0] + offset <= *last) {
      *last = source[1] + offset;
      source += 2;
    }
    ++last;
  }
  sline* write = last;
  for (; source[0] != kSlineEnd; source += 2) {
    write[0] = source[0] + offset;
    write[1] = source[1] + offset;
    write += 2;
  }
  write[0] = kSlineEnd;
  write[1] = kSlineEnd;
  return write == last ? last - 1 : write - 1;
}

bool rioSlineIsWellFormed(const sline* list, std::int32_t columns, std::int32_t values) {
  std::int32_t previousEnd = 0;
  for (std::int32_t i = 0; i + 1 < values; i += 2) {
    if (list[i] == kSlineEnd) return true;
    if (list[i] < previousEnd || list[i + 1] <= list[i] || list[i + 1] > columns) return false;
    previousEnd = list[i + 1];
  }
  return false;
}
