#include "raster/cr2vlib/frames.h"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "raster/cr2vlib/error_log.h"
#include "raster/picture/ogmm.h"

namespace {

constexpr const char* kSource = "cr2vlib\\source\\vrframcr";
constexpr const char* kNoMemory = "VrFrameCreator - Insufficient memory";

void LogFatal(int line, int code, const char* message) {
  Err_Log(kSource, line, kErrFatal, code, message, nullptr, 0);
}

void FreeRecords(FrameRecd* record) {
  while (record != nullptr) {
    FrameRecd* next = record->next;
    VrFreeFrameRecd(record);
    record = next;
  }
}

// A row record for count runs that next() hands out as {first, last} pairs in column order.
template <typename NextRun>
FrameRecd* NewFrameRecd(std::int32_t count, NextRun next) {
  auto* record = static_cast<FrameRecd*>(JOV_callocOGMM(1, sizeof(FrameRecd)));
  if (record == nullptr) {
    LogFatal(172, kErrCodeNoMemory, kNoMemory);
    return nullptr;
  }
  record->runCount = count;
  FrameRunSlot* slots = record->slots;
  int room = kFrameRecordSlots;
  void* owner = record;
  FrameContinuation* previous = nullptr;
  for (int used = 0, left = count; left > 0; --left, ++used) {
    if (used == room) {
      auto* block =
          static_cast<FrameContinuation*>(JOV_callocOGMM(1, sizeof(FrameContinuation)));
      if (block == nullptr) {
        VrFreeFrameRecd(record);
        LogFatal(201, kErrCodeNoMemory, kNoMemory);
        return nullptr;
      }
      block->back = owner;
      if (previous == nullptr) {
        record->firstContinuation = block;
      } else {
        previous->next = block;
      }
      previous = block;
      owner = block;
      slots = block->slots;
      room = kFrameContinuationSlots;
      used = 0;
    }
    const auto [first, last] = next();
    slots[used].first = first;
    slots[used].length = std::uint16_t(last - first + 1);
  }
  return record;
}

constexpr const char* kEmptyRow = "VrFrameCreator - illegal offset in CreateFrameRecd";

VrFrame* NewFrame(std::int32_t pixelCount, int firstColumn, int lastColumn, int firstRow,
                  int lastRow, const char* noMemoryMessage, int frameLine) {
  auto* frame = static_cast<VrFrame*>(JOV_allocOGMM(sizeof(VrFrame)));
  if (frame == nullptr) {
    LogFatal(frameLine, kErrCodeNoMemory, noMemoryMessage);
    return nullptr;
  }
  frame->firstRecord = frame->lastRecord = nullptr;
  frame->pixelCount = pixelCount;
  frame->firstColumn = std::uint16_t(firstColumn);
  frame->lastColumn = std::uint16_t(lastColumn);
  frame->firstRow = std::uint16_t(firstRow);
  frame->lastRow = std::uint16_t(lastRow);
  return frame;
}

void AppendRecord(VrFrame* frame, FrameRecd* record) {
  record->previous = frame->lastRecord;
  if (frame->lastRecord == nullptr) {
    frame->firstRecord = record;
  } else {
    frame->lastRecord->next = record;
  }
  frame->lastRecord = record;
}

struct RowRun {
  std::uint16_t first, last;
};

// A grabbed object's runs sorted into rows: row r holds runs[rowEnd[r - 1] .. rowEnd[r] - 1]
// (from 0 for row 0), in column order once SortRow has seen it. Both arrays are direct blocks
// that live while the frame is built.
class ObjectRows {
 public:
  ~ObjectRows() {
    if (rowEnd_ != nullptr) JOV_freeOGMM(rowEnd_);
    if (runs_ != nullptr) JOV_freeOGMM(runs_);
  }
  // 1 when every run fits the object's rows and columns, 0 for one that does not, -1 when
  // memory ran out.
  int Take(const VrGrabObject* object, int rows) {
    const std::int32_t width = object->last_column + 1;
    rowEnd_ = static_cast<std::uint32_t*>(JOV_callocOGMM(std::uint32_t(rows) + 1, 4));
    if (rowEnd_ == nullptr) return -1;
    // Counted first, then placed: each row's count becomes its start, then its end.
    std::uint32_t* count = rowEnd_ + 1;
    bool fits = true;
    ForEachRun(object, [&](std::int32_t row, const VrRun& run) {
      const std::int32_t index = row - object->first_row;
      if (index < 0 || index >= rows || run.length < 0 || run.first < 0 ||
          std::int64_t(run.first) + run.length - 1 >= width) {
        fits = false;
        return false;
      }
      ++count[index];
      return true;
    });
    if (!fits) return 0;
    std::uint64_t total = 0;
    for (int r = 0; r < rows; ++r) {
      const std::uint32_t n = count[r];
      count[r] = std::uint32_t(total);
      total += n;
    }
    // The heap takes 32-bit sizes: an object with more runs than that can hold is a shortage,
    // not a smaller block.
    const std::uint64_t bytes = std::max<std::uint64_t>(total, 1) * sizeof(RowRun);
    if (bytes > UINT32_MAX) return -1;
    runs_ = static_cast<RowRun*>(JOV_allocOGMM(std::uint32_t(bytes)));
    if (runs_ == nullptr) return -1;
    ForEachRun(object, [&](std::int32_t row, const VrRun& run) {
      runs_[count[row - object->first_row]++] =
          RowRun{std::uint16_t(run.first), std::uint16_t(run.first + run.length - 1)};
      return true;
    });
    return 1;
  }
  // Sorts row r and merges the runs that overlap or touch; answers how many are left, at
  // Row(r).
  std::int32_t SortRow(int r) {
    RowRun* begin = Row(r);
    RowRun* end = runs_ + rowEnd_[r + 1];
    if (begin == end) return 0;
    std::sort(begin, end, [](const RowRun& a, const RowRun& b) { return a.first < b.first; });
    RowRun* kept = begin;
    for (RowRun* run = begin + 1; run != end; ++run) {
      if (run->first <= kept->last + 1) {
        kept->last = std::max(kept->last, run->last);
      } else {
        *++kept = *run;
      }
    }
    return std::int32_t(kept - begin + 1);
  }
  RowRun* Row(int r) const { return runs_ + rowEnd_[r]; }

 private:
  // visit(row, run) for every run of length > 0 of every strand, until it answers false.
  template <typename Visit>
  static void ForEachRun(const VrGrabObject* object, Visit visit) {
    for (const VrGrabStrand* strand = object->first_strand; strand != nullptr;
         strand = strand->next) {
      std::int32_t row = strand->first_row;
      for (const VrRunBlock* block = strand->first_block; block != nullptr; block = block->next) {
        for (const VrRun& run : block->runs) {
          // The strand's last block may be partly used and its free slots are not cleared.
          if (row > strand->last_row) break;
          if (run.length == 0) continue;
          if (!visit(row, run)) return;
          ++row;
        }
      }
    }
  }

  std::uint32_t* rowEnd_ = nullptr;  // shifted by one row while counting
  RowRun* runs_ = nullptr;
};

}  // namespace

// Frames, their row records and the rows' values are direct blocks: each is freed as soon as it
// is read, and the heap hands it to the next object rather than the pool keeping it to the end of
// the run.
FrameRecd* CreateFrameRecd(VrRaster* raster, int index) {
  VrRasterRun* run = raster->rowRuns[index];
  if (run == nullptr) {
    LogFatal(160, kErrCodeInternal, kEmptyRow);
    return nullptr;
  }
  std::int32_t count = 0;
  for (VrRasterRun* r = run; r != nullptr; r = r->next) ++count;
  return NewFrameRecd(count, [&run] {
    const std::pair<std::uint16_t, std::uint16_t> taken{run->first, run->last};
    run = run->next;
    return taken;
  });
}

VrFrame* VrFrameFromRaster(VrRaster* raster, std::int32_t pixelCount, int firstColumn,
                           int lastColumn, int firstRow, int lastRow, const char* noMemoryMessage,
                           int frameLine) {
  VrFrame* frame = NewFrame(pixelCount, firstColumn, lastColumn, firstRow, lastRow,
                            noMemoryMessage, frameLine);
  if (frame == nullptr) return nullptr;
  for (int index = 0; index < raster->rows; ++index) {
    FrameRecd* record = CreateFrameRecd(raster, index);
    if (record == nullptr) {
      VrFreeFrame(frame);
      return nullptr;
    }
    AppendRecord(frame, record);
  }
  return frame;
}

// The object's runs go straight into row records: sorted row by row in two flat arrays rather
// than linked into a run raster one by one.
VrFrame* VrFrameCreator(const VrGrabObject* object) {
  std::int64_t rows = std::int64_t(object->last_row) - object->first_row + 1;
  if (rows <= 0 || rows > 0xFFFF || object->first_column < 0 || object->last_column >= 0xFFFF ||
      object->first_row < 0 || object->last_row > 0xFFFF) {
    LogFatal(78, kErrCodeInternal, "VrFrameCreator - BlackSlice");
    return nullptr;
  }
  ObjectRows sorted;
  const int taken = sorted.Take(object, int(rows));
  if (taken <= 0) {
    if (taken < 0) {
      LogFatal(78, kErrCodeNoMemory, kNoMemory);
    } else {
      LogFatal(90, kErrCodeInternal, "VrFrameCreator - BlackSlice");
    }
    return nullptr;
  }
  VrFrame* frame = NewFrame(object->pixel_count, object->first_column, object->last_column,
                            object->first_row, object->last_row, kNoMemory, 62);
  if (frame == nullptr) return nullptr;
  for (int r = 0; r < int(rows); ++r) {
    const std::int32_t count = sorted.SortRow(r);
    if (count == 0) {
      VrFreeFrame(frame);
      LogFatal(160, kErrCodeInternal, kEmptyRow);
      return nullptr;
    }
    const RowRun* run = sorted.Row(r);
    FrameRecd* record = NewFrameRecd(count, [&run] {
      const std::pair<std::uint16_t, std::uint16_t> taken{run->first, run->last};
      ++run;
      return taken;
    });
    if (record == nullptr) {
      VrFreeFrame(frame);
      return nullptr;
    }
    AppendRecord(frame, record);
  }
  return frame;
}

void VrFreeFrameRecd(FrameRecd* record) {
  ForEachFrameSlot(record, [](FrameRunSlot& slot) {
    if (slot.length != 0 && slot.values != nullptr) JOV_freeOGMM(slot.values);
  });
  for (FrameContinuation* block = record->firstContinuation; block != nullptr;) {
    FrameContinuation* next = block->next;
    JOV_freeOGMM(block);
    block = next;
  }
  JOV_freeOGMM(record);
}

void VrFreeFrame(VrFrame* frame) {
  if (frame == nullptr) return;
  FreeRecords(frame->firstRecord);
  JOV_freeOGMM(frame);
}
