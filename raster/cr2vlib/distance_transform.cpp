/*
 * Turns a frame of black runs into distances in two sweeps over its rows. The downward sweep
 * allocates a value array for a non-empty run and fills it from the left neighbour and the three
 * pixels above; the upward sweep then lowers those values from the right neighbour and the three
 * below. The order is fixed, since the second sweep reads what the first stored.
 */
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

VrFrame* Fail(VrFrame* frame, int line) {
  VrFreeFrame(frame);
  Err_Log(kSource, line, kErrFatal, kErrCodeNoMemory, kNoMemory, nullptr, 0);
  return nullptr;
}

int Lowest(int a, int b, int c, int d) { return std::min(std::min(a, b), std::min(c, d)); }

}  // namespace

VrFrame* VrDistTransform(VrFrame* frame) {
  FrameRowWindow rows(frame);
  if (!rows.ok()) return Fail(frame, 61);
  int index = 0;
  for (FrameRecd* record = frame->firstRecord; record != nullptr; record = record->next) {
    // The row above has all its values by now; this row gets its arrays here.
    std::int16_t* const* above = rows.Row(record->previous, index++ - 1);
    bool failed = false;
    ForEachFrameSlot(record, [&](FrameRunSlot& slot) {
      // Returning from the lambda skips just this run, so the flag makes the row's remaining runs
      // fall through until the record loop can stop.
      if (slot.length == 0 || failed) return;
      slot.values =
          static_cast<std::int16_t*>(JOV_allocOGMM(std::uint32_t(slot.length) * 2u));
      if (slot.values == nullptr) {
        failed = true;
        return;
      }
      const int start = rows.Index(slot.first);
      for (int k = 0; k < slot.length; ++k) {
        const int c = start + k;
        int left = k > 0 ? slot.values[k - 1] : 0;
        // If the left and the three upper neighbours hold 10, the candidates are 20, 24, 20 and 24
        // and the pixel gets 20. The sum is kept in int because 32767 + 14 does not fit 16 bits.
        int value = Lowest(left + kStraight, ValueAt(above[c - 1]) + kDiagonal,
                           ValueAt(above[c]) + kStraight, ValueAt(above[c + 1]) + kDiagonal);
        slot.values[k] = std::int16_t(std::min(value, kMaxDistance));
      }
    });
    if (failed) {
      rows.Forget();
      return Fail(frame, 128);
    }
  }
  rows.Forget();
  // Rows are counted down from the last: only their order matters to the window.
  index = 0;
  for (FrameRecd* record = frame->lastRecord; record != nullptr; record = record->previous) {
    std::int16_t* const* below = rows.Row(record->next, index-- + 1);
    ForEachFrameSlotReverse(record, [&](FrameRunSlot& slot) {
      if (slot.length == 0) return;
      const int start = rows.Index(slot.first);
      for (int k = slot.length - 1; k >= 0; --k) {
        const int c = start + k;
        int right = k + 1 < slot.length ? slot.values[k + 1] : 0;
        // In a tall run three pixels wide, 10, 20, 30 from the first sweep become 10, 20, 10.
        int value = std::min<int>(
            slot.values[k],
            Lowest(right + kStraight, ValueAt(below[c + 1]) + kDiagonal,
                   ValueAt(below[c]) + kStraight, ValueAt(below[c - 1]) + kDiagonal));
        slot.values[k] = std::int16_t(std::min(value, kMaxDistance));
      }
    });
  }
  return frame;
}
