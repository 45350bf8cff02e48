// Frames: the working form of one object in the recognition pipeline. Each row from the object's
// first to its last holds its black runs in ascending column order, and each run gets an array
// with one 16-bit value per pixel (the chamfer distance after the distance transform, then the
// centre marks, the skeleton and finally nothing, as the stages work on it in place).
#pragma once

#include <cstdint>

#include "raster/cr2vlib/object_grab.h"
#include "raster/cr2vlib/vr_raster.h"

struct FrameRunSlot {
  std::uint16_t first;   // first column
  std::uint16_t length;  // pixels; 0 for a slot without a run
  std::int16_t* values;  // one value per pixel, null until the distance transform
};

constexpr int kFrameRecordSlots = 7;
constexpr int kFrameContinuationSlots = 9;

struct FrameContinuation {
  FrameRunSlot slots[kFrameContinuationSlots];
  void* back;  // the row record or the previous continuation block
  FrameContinuation* next;
};

struct FrameRecd {
  FrameRecd* previous;
  FrameRecd* next;
  std::int32_t runCount;  // runs of the record and its continuations
  FrameRunSlot slots[kFrameRecordSlots];
  void* back;  // null in the row record itself
  FrameContinuation* firstContinuation;
};

struct VrFrame {
  FrameRecd* firstRecord;
  FrameRecd* lastRecord;
  std::int32_t pixelCount;
  std::uint16_t firstColumn, lastColumn, firstRow, lastRow;
};

// The frame of a grabbed object (which stays the caller's); null after a level-6 report.
VrFrame* VrFrameCreator(const VrGrabObject* object);
// The row record of one raster row with its continuation blocks; null after a level-6 report
// (code 7 for an empty row, code 6 when memory runs out). The raster stays the caller's.
FrameRecd* CreateFrameRecd(VrRaster* raster, int index);
// A frame with the given count and bounds whose rows are the rows of the raster, or null after
// a level-6 report; the raster stays the caller's. Messages name `who`.
VrFrame* VrFrameFromRaster(VrRaster* raster, std::int32_t pixelCount, int firstColumn,
                           int lastColumn, int firstRow, int lastRow, const char* noMemoryMessage,
                           int frameLine);
// Frees every value array, row record and continuation block and the frame; null is ignored.
void VrFreeFrame(VrFrame* frame);
// Frees one row record with its continuations and value arrays.
void VrFreeFrameRecd(FrameRecd* record);

// The run slots of a row in order (record slots, then each continuation block), runs of length 0
// included; visit(slot) for each.
template <typename Visit>
void ForEachFrameSlot(FrameRecd* record, Visit visit) {
  for (FrameRunSlot& slot : record->slots) visit(slot);
  for (FrameContinuation* block = record->firstContinuation; block != nullptr;
       block = block->next) {
    for (FrameRunSlot& slot : block->slots) visit(slot);
  }
}

// The same, from the last slot of the last continuation block back to the record's first slot.
template <typename Visit>
void ForEachFrameSlotReverse(FrameRecd* record, Visit visit) {
  FrameContinuation* last = record->firstContinuation;
  while (last != nullptr && last->next != nullptr) last = last->next;
  for (FrameContinuation* block = last; block != nullptr;) {
    for (int k = kFrameContinuationSlots - 1; k >= 0; --k) visit(block->slots[k]);
    if (block->back == record) break;
    block = static_cast<FrameContinuation*>(block->back);
  }
  for (int k = kFrameRecordSlots - 1; k >= 0; --k) visit(record->slots[k]);
}
