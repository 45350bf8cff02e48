#include "raster/cr2vlib/distance_transform.h"

#include <algorithm>

#include "raster/cr2vlib/error_log.h"
#include "raster/cr2vlib/frame_row_lists.h"
#include "raster/picture/ogmm.h"

namespace {

constexpr const char* kSource = "cr2vlib\\source\\vrdstran";
constexpr const char* kNoMemory = "VrDistTransform - Insufficient memory";
constexpr int kStraight = 10;
constexpr int kDiagonal = 14;
constexpr int kMaxDistance = 32767;

FrameRowRun staticRowList[kStaticRowListEntries];

// Room for the neighbouring row's list when it has more runs than the static buffer holds: one
// direct block for the whole transform, replaced by a larger one when a row needs it, so rows
// do not each take fresh memory.
struct NeighbourRoom {
  FrameRowRun* block = nullptr;
  std::uint32_t entries = 0;
  ~NeighbourRoom() {
    if (block != nullptr) JOV_freeOGMM(block);
  }
};

// The list of the neighbouring row, in the static buffer or the room. Null when the room cannot
// grow.
FrameRowRun* ListNeighbour(FrameRecd* record, NeighbourRoom& room) {
  const std::uint32_t entries = std::uint32_t(CountFrameRuns(record)) + 1;
  FrameRowRun* list = staticRowList;
  if (entries > std::uint32_t(kStaticRowListEntries)) {
    if (entries > room.entries) {
      if (room.block != nullptr) JOV_freeOGMM(room.block);
      room.block = static_cast<FrameRowRun*>(JOV_allocOGMM(entries * sizeof(FrameRowRun)));
      room.entries = room.block != nullptr ? entries : 0;
      if (room.block == nullptr) return nullptr;
    }
    list = room.block;
  }
  ListFrameRow(record, list, false);
  return list;
}

VrFrame* Fail(VrFrame* frame, int line) {
  VrFreeFrame(frame);
  Err_Log(kSource, line, kErrFatal, kErrCodeNoMemory, kNoMemory, nullptr, 0);
  return nullptr;
}

int Lowest(int a, int b, int c, int d) { return std::min(std::min(a, b), std::min(c, d)); }

}  // namespace

VrFrame* VrDistTransform(VrFrame* frame) {
  NeighbourRoom room;
  for (FrameRecd* record = frame->firstRecord; record != nullptr; record = record->next) {
    FrameRowRun* above = ListNeighbour(record->previous, room);
    if (above == nullptr) return Fail(frame, 61);
    ForwardRowCursor upLeft(above), up(above), upRight(above);
    bool failed = false;
    ForEachFrameSlot(record, [&](FrameRunSlot& slot) {
      if (slot.length == 0 || failed) return;
      slot.values =
          static_cast<std::int16_t*>(JOV_allocOGMM(std::uint32_t(slot.length) * 2u));
      if (slot.values == nullptr) {
        failed = true;
        return;
      }
      for (int k = 0; k < slot.length; ++k) {
        int x = slot.first + k;
        int left = k > 0 ? slot.values[k - 1] : 0;
        int value = Lowest(left + kStraight, ValueAt(upLeft.Find(x - 1)) + kDiagonal,
                           ValueAt(up.Find(x)) + kStraight, ValueAt(upRight.Find(x + 1)) + kDiagonal);
        slot.values[k] = std::int16_t(std::min(value, kMaxDistance));
      }
    });
    if (failed) return Fail(frame, 128);
  }
  for (FrameRecd* record = frame->lastRecord; record != nullptr; record = record->previous) {
    FrameRowRun* below = ListNeighbour(record->next, room);
    if (below == nullptr) return Fail(frame, 201);
    BackwardRowCursor downRight(below), down(below), downLeft(below);
    ForEachFrameSlotReverse(record, [&](FrameRunSlot& slot) {
      if (slot.length == 0) return;
      for (int k = slot.length - 1; k >= 0; --k) {
        int x = slot.first + k;
        int right = k + 1 < slot.length ? slot.values[k + 1] : 0;
        int value = std::min<int>(
            slot.values[k],
            Lowest(right + kStraight, ValueAt(downRight.Find(x + 1)) + kDiagonal,
                   ValueAt(down.Find(x)) + kStraight, ValueAt(downLeft.Find(x - 1)) + kDiagonal));
        slot.values[k] = std::int16_t(std::min(value, kMaxDistance));
      }
    });
  }
  return frame;
}
