#include "raster/cr2vlib/frame_row_lists.h"

#include <cstdlib>
#include <mutex>
#include <utility>

namespace {

// The windows' room, all null between uses. Plain memory rather than the pooled heap: it outlives
// every run and is grown only for a wider frame than any before, so that its pages are touched
// once, not for every object. A window takes the spare block for its life and gives it back, so
// conversions on separate threads never share one; a process-wide block rather than one per
// thread, since thread-local storage of a module that is unloaded outlives the module's code.
struct Room {
  std::int16_t** block = nullptr;
  std::size_t entries = 0;
};

class SpareRoom {
 public:
  ~SpareRoom() { std::free(spare_.block); }
  // A block of at least the given entries, all null; an empty one when it could not be had.
  Room Take(std::size_t entries) {
    Room room;
    {
      std::lock_guard<std::mutex> hold(mutex_);
      room = std::exchange(spare_, Room{});
    }
    if (room.entries >= entries) return room;
    std::free(room.block);
    room.block = static_cast<std::int16_t**>(std::calloc(entries, sizeof(std::int16_t*)));
    room.entries = room.block != nullptr ? entries : 0;
    return room;
  }
  // Keeps the larger of the given block and the spare one for the next window.
  void GiveBack(Room room) {
    {
      std::lock_guard<std::mutex> hold(mutex_);
      if (room.entries > spare_.entries) std::swap(room, spare_);
    }
    std::free(room.block);
  }

 private:
  std::mutex mutex_;
  Room spare_;
};
SpareRoom spareRoom;

}  // namespace

FrameRowWindow::FrameRowWindow(const VrFrame* frame)
    : firstColumn_(frame->firstColumn), width_(int(frame->lastColumn) - frame->firstColumn + 1) {
  const Room room = spareRoom.Take(3 * std::size_t(width_ + 2));
  room_ = room.block;
  entries_ = room.entries;
}

FrameRowWindow::~FrameRowWindow() {
  Forget();
  spareRoom.GiveBack(Room{room_, entries_});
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
