#include "raster/cr2vlib/frame_row_lists.h"

#include <cstdlib>

namespace {

// The windows' room, all null between uses. Plain memory rather than the pooled heap: it
// outlives every run and is grown only for a wider frame than any before, so that its pages are
// touched once, not for every object. One per thread, so conversions on separate threads never
// share it; within a thread the frame stages hold one window at a time.
struct Room {
  std::int16_t** block = nullptr;
  std::size_t entries = 0;
  ~Room() { std::free(block); }
};
thread_local Room room;

std::int16_t** NullRoom(std::size_t entries) {
  if (entries > room.entries) {
    std::free(room.block);
    room.block = static_cast<std::int16_t**>(std::calloc(entries, sizeof(std::int16_t*)));
    room.entries = room.block != nullptr ? entries : 0;
  }
  return room.block;
}

}  // namespace

FrameRowWindow::FrameRowWindow(const VrFrame* frame)
    : firstColumn_(frame->firstColumn), width_(int(frame->lastColumn) - frame->firstColumn + 1) {
  room_ = NullRoom(3 * std::size_t(width_ + 2));
}

std::int16_t* const* FrameRowWindow::Row(FrameRecd* record, int index) {
  const int slot = ((index % 3) + 3) % 3;
  std::int16_t** row = room_ + slot * (width_ + 2);
  Slot& s = slots_[slot];
  if (s.spread && s.record == record) return row;
  Clear(slot);
  s.record = record;
  s.spread = true;
  if (record != nullptr) {
    ForEachFrameSlot(record, [&](FrameRunSlot& run) {
      if (run.length == 0 || run.values == nullptr) return;
      std::int16_t** at = row + (run.first - firstColumn_ + 1);
      for (int k = 0; k < run.length; ++k) at[k] = run.values + k;
    });
  }
  return row;
}

void FrameRowWindow::Clear(int slot) {
  Slot& s = slots_[slot];
  if (s.spread && s.record != nullptr) {
    std::int16_t** row = room_ + slot * (width_ + 2);
    ForEachFrameSlot(s.record, [&](FrameRunSlot& run) {
      std::int16_t** at = row + (run.first - firstColumn_ + 1);
      for (int k = 0; k < run.length; ++k) at[k] = nullptr;
    });
  }
  s = Slot{};
}

void FrameRowWindow::Forget() {
  if (room_ == nullptr) return;
  for (int slot = 0; slot < 3; ++slot) Clear(slot);
}
