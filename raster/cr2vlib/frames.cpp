#include "raster/cr2vlib/frames.h"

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

}  // namespace

// Frames, their row records and the rows' values are direct blocks: each is freed as soon as it
// is read, and the heap hands it to the next object rather than the pool keeping it to the end of
// the run.
FrameRecd* CreateFrameRecd(VrRaster* raster, int index) {
  VrRasterRun* run = raster->rowRuns[index];
  if (run == nullptr) {
    LogFatal(160, kErrCodeInternal, "VrFrameCreator - illegal offset in CreateFrameRecd");
    return nullptr;
  }
  std::int32_t count = 0;
  for (VrRasterRun* r = run; r != nullptr; r = r->next) ++count;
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
  for (int used = 0; run != nullptr; run = run->next, ++used) {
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
    slots[used].first = run->first;
    slots[used].length = std::uint16_t(run->last - run->first + 1);
  }
  return record;
}

VrFrame* VrFrameFromRaster(VrRaster* raster, std::int32_t pixelCount, int firstColumn,
                           int lastColumn, int firstRow, int lastRow, const char* noMemoryMessage,
                           int frameLine) {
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
  for (int index = 0; index < raster->rows; ++index) {
    FrameRecd* record = CreateFrameRecd(raster, index);
    if (record == nullptr) {
      VrFreeFrame(frame);
      return nullptr;
    }
    record->previous = frame->lastRecord;
    if (frame->lastRecord == nullptr) {
      frame->firstRecord = record;
    } else {
      frame->lastRecord->next = record;
    }
    frame->lastRecord = record;
  }
  return frame;
}

VrFrame* VrFrameCreator(const VrGrabObject* object) {
  std::int64_t rows = std::int64_t(object->last_row) - object->first_row + 1;
  if (rows <= 0 || rows > 0xFFFF || object->first_column < 0 || object->last_column >= 0xFFFF ||
      object->first_row < 0 || object->last_row > 0xFFFF) {
    LogFatal(78, kErrCodeInternal, "VrFrameCreator - BlackSlice");
    return nullptr;
  }
  VrRaster* raster = VrRasterCreate(int(rows), object->last_column + 1);
  if (raster == nullptr) {
    LogFatal(78, kErrCodeNoMemory, kNoMemory);
    return nullptr;
  }
  for (const VrGrabStrand* strand = object->first_strand; strand != nullptr;
       strand = strand->next) {
    std::int32_t row = strand->first_row;
    for (const VrRunBlock* block = strand->first_block; block != nullptr; block = block->next) {
      for (const VrRun& run : block->runs) {
        // The strand's last block may be partly used and its free slots are not cleared.
        if (row > strand->last_row) break;
        if (run.length == 0) continue;
        int added = VrRasterAddRun(raster, run.first, row - object->first_row, run.length);
        if (added <= 0) {
          VrRasterFree(raster);
          if (added == 0) LogFatal(90, kErrCodeInternal, "VrFrameCreator - BlackSlice");
          return nullptr;
        }
        ++row;
      }
    }
  }
  VrFrame* frame =
      VrFrameFromRaster(raster, object->pixel_count, object->first_column, object->last_column,
                        object->first_row, object->last_row, kNoMemory, 62);
  VrRasterFree(raster);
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
