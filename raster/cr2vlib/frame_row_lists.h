// The rows of a frame as the frame stages read them: a pixel's neighbours in the rows above and
// below looked up by column.
#pragma once

#include <cstddef>
#include <cstdint>

#include "raster/cr2vlib/frames.h"

// The value at an address from a window row, 0 for a white pixel.
inline int ValueAt(const std::int16_t* value) { return value != nullptr ? *value : 0; }

// Three rows of a frame about the row a pass is at (above, current, below), each spread over the
// frame's columns as the address of every pixel's value, null where no run with values covers the
// column: a pixel's eight neighbours are read by column, with no search through the runs. A row
// is spread when a pass first needs it and its slot cleared by the runs it spread, so the cost
// follows the black pixels, not the frame's width. Values are read through the addresses, so
// changes a pass makes to them show at once; a pass that frees value arrays, gives arrays to runs
// or starts over the frame again calls Forget first. The room is a block kept for the process and
// reused by every stage and object, all null between uses; a window holds it for its life.
class FrameRowWindow {
 public:
  // Answers ok() false when the rows' room could not be had.
  explicit FrameRowWindow(const VrFrame* frame);
  ~FrameRowWindow();
  FrameRowWindow(const FrameRowWindow&) = delete;
  FrameRowWindow& operator=(const FrameRowWindow&) = delete;
  bool ok() const { return room_ != nullptr; }
  // Makes record->previous, record and record->next (row index - 1, index, index + 1 of the
  // frame, counted in the pass's direction of choice) the rows above, current and below.
  void MoveTo(FrameRecd* record, int index) {
    rows_[0] = Row(record->previous, index - 1);
    rows_[1] = Row(record, index);
    rows_[2] = Row(record->next, index + 1);
  }
  // The rows' value addresses, indexed by Index(column) for the frame's first column - 1 to its
  // last column + 1.
  std::int16_t* const* Above() const { return rows_[0]; }
  std::int16_t* const* Current() const { return rows_[1]; }
  std::int16_t* const* Below() const { return rows_[2]; }
  int Index(int column) const { return column - firstColumn_ + 1; }
  // One row (null: an empty one) of the given index, spread unless it is spread already; rows
  // whose indices differ by less than 3 are held at once.
  std::int16_t* const* Row(FrameRecd* record, int index);
  // Clears every spread row, so that rows are spread afresh.
  void Forget();

 private:
  struct Slot {
    FrameRecd* record = nullptr;  // the row spread in the slot; its runs say what to clear
    bool spread = false;
  };
  void Clear(int slot);

  std::int16_t** room_ = nullptr;  // three rows of width + 2 addresses
  std::size_t entries_ = 0;        // the room's size, at least three rows
  int firstColumn_ = 0, width_ = 0;
  Slot slots_[3];
  std::int16_t* const* rows_[3] = {nullptr, nullptr, nullptr};
};
