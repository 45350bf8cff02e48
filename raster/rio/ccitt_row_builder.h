// Builders of decoded rows from their changing elements.
#pragma once

#include <cstdint>

#include "raster/picture/sline.h"

// Values a buffer needs for a two-dimensionally coded row of `columns` pixels as coded: the
// elements a row may hold (bounded, so that hostile data cannot overrun it) and the end pair.
constexpr std::int64_t ccittCodedRowValues(std::int64_t columns) { return 2 * columns + 8; }

// A two-dimensionally coded row kept exactly as coded, so that it can serve as the next row's
// reference: every element stays, a run of length 0 (two changes at one column) included, since
// the next row's codes count the reference row's elements. Elements never step left and never
// pass the right edge; an odd list is closed at the right edge. The row is no run list for
// callers: empty runs must be dropped (rioClipRasterSline) before it is handed out.
class CcittCodedRowBuilder {
 public:
  CcittCodedRowBuilder(sline* row, std::int32_t columns)
      : row_(row), columns_(columns), limit_(ccittCodedRowValues(columns) - 4) {}

  // Adds a change at column x, which must not lie left of the last change nor right of the edge.
  // False when the row holds as many elements as it may: the data cannot be a sound row.
  bool Change(std::int32_t x) {
    if (count_ >= limit_) return false;
    row_[count_++] = x;
    return true;
  }

  void Finish() {
    if ((count_ & 1) != 0) row_[count_++] = columns_;
    row_[count_] = kSlineEnd;
    row_[count_ + 1] = kSlineEnd;
  }

 private:
  sline* row_;
  std::int32_t columns_;
  std::int64_t limit_;
  std::int64_t count_ = 0;
};

// Builds a one-dimensionally coded row as a run list, so that whatever the coded data says, the
// row delivered is well formed: elements ascend strictly inside 0 .. columns, a change repeated
// at the same column (a run of length 0) cancels the one before it, and an odd list is closed at
// the right edge. A row therefore never holds more than columns + 1 elements and fits the row
// buffer whatever the data.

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
