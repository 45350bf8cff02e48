// Builds a decoded row as a run list from its changing elements, so that whatever the coded data
// says, the row delivered is well formed: elements ascend strictly inside 0 .. columns, a change
// repeated at the same column (a run of length 0) cancels the one before it, and an odd list is
// closed at the right edge. A row therefore never holds more than columns + 1 elements and fits
// the row buffer whatever the data.
#pragma once

#include <cstdint>

#include "raster/picture/sline.h"

class CcittRowBuilder {
 public:
  CcittRowBuilder(sline* row, std::int32_t columns) : row_(row), columns_(columns) {}

  // Adds a change at column x, which must not lie left of the last change nor right of the edge.
  void Change(std::int32_t x) {
    if (count_ > 0 && row_[count_ - 1] == x) {
      --count_;
    } else {
      row_[count_++] = x;
    }
  }

  // The last change, or -1 when there is none.
  std::int32_t Last() const { return count_ > 0 ? row_[count_ - 1] : -1; }
  // Colour right of the last change: 1 black, 0 white.
  int Colour() const { return count_ & 1; }

  // Forgets an open black run (the rest of the row becomes white).
  void DropOpenRun() {
    if ((count_ & 1) != 0) --count_;
  }

  // Closes an open black run at the right edge and ends the list.
  void Finish() {
    if ((count_ & 1) != 0) Change(columns_);
    row_[count_] = kSlineEnd;
    row_[count_ + 1] = kSlineEnd;
  }

 private:
  sline* row_;
  std::int32_t columns_;
  std::int32_t count_ = 0;
};
