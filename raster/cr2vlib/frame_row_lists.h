// Row lists of the frame stages: the runs of one frame row as {first, last, values} entries in
// ascending order, ended by an entry whose columns are 0xFFFF, and cursors that look up the value
// at a column while a pass walks the row in one direction.
#pragma once

#include <cstdint>

#include "raster/cr2vlib/frames.h"

struct FrameRowRun {
  std::uint16_t first;
  std::uint16_t last;  // inclusive
  std::int16_t* values;
};

constexpr std::uint16_t kFrameRowListEnd = 0xFFFF;
// Entries a static row list holds, the end entry included.
constexpr int kStaticRowListEntries = 64;

// Lists the runs of the record with a non-zero length (and, when withValues is set, a value
// array) into out and ends it; answers the number of runs listed. A null record lists nothing.
inline int ListFrameRow(FrameRecd* record, FrameRowRun* out, bool withValues) {
  int count = 0;
  if (record != nullptr) {
    ForEachFrameSlot(record, [&](FrameRunSlot& slot) {
      if (slot.length == 0 || (withValues && slot.values == nullptr)) return;
      out[count++] = FrameRowRun{slot.first, std::uint16_t(slot.first + slot.length - 1),
                                 slot.values};
    });
  }
  out[count] = FrameRowRun{kFrameRowListEnd, kFrameRowListEnd, nullptr};
  return count;
}

// The runs of a record with a non-zero length.
inline int CountFrameRuns(FrameRecd* record) {
  int count = 0;
  if (record != nullptr) {
    ForEachFrameSlot(record, [&](FrameRunSlot& slot) { count += slot.length != 0; });
  }
  return count;
}

// Looks up columns that never decrease between calls.
class ForwardRowCursor {
 public:
  explicit ForwardRowCursor(const FrameRowRun* list) : at_(list) {}
  // The value's address at the column, or null when no run of the list covers it.
  std::int16_t* Find(int column) {
    while (at_->first != kFrameRowListEnd && at_->last < column) ++at_;
    if (at_->first == kFrameRowListEnd || at_->first > column) return nullptr;
    return at_->values + (column - at_->first);
  }

 private:
  const FrameRowRun* at_;
};

// Looks up columns that never increase between calls.
class BackwardRowCursor {
 public:
  explicit BackwardRowCursor(const FrameRowRun* list) : begin_(list), at_(list) {
    while (at_->first != kFrameRowListEnd) ++at_;
  }
  std::int16_t* Find(int column) {
    while (at_ != begin_ && (at_->first == kFrameRowListEnd || at_->first > column)) --at_;
    if (at_->first == kFrameRowListEnd || at_->first > column || at_->last < column) {
      return nullptr;
    }
    return at_->values + (column - at_->first);
  }

 private:
  const FrameRowRun* begin_;
  const FrameRowRun* at_;
};

// The value at an address from a cursor, 0 for a white pixel.
inline int ValueAt(const std::int16_t* value) { return value != nullptr ? *value : 0; }

// The index of the first of count runs that ends at or after the column (binary search).
inline int RowListIndex(const FrameRowRun* list, int count, int column) {
  int lo = 0, hi = count;
  while (lo < hi) {
    int mid = (lo + hi) / 2;
    if (list[mid].last < column) {
      lo = mid + 1;
    } else {
      hi = mid;
    }
  }
  return lo;
}

// The value's address at the column in the run of that index, or null.
inline std::int16_t* RowListValue(const FrameRowRun* list, int count, int index, int column) {
  if (index == count || list[index].first > column) return nullptr;
  return list[index].values + (column - list[index].first);
}

// FindThreeInRowList where x - 1 and x + 1 do not both lie inside the run *hint names: the first
// run that ends at or after x - 1 is the one the last call found or one beside it when pixels are
// visited in turn, else it is found by a binary search on the side where it lies.
inline void FindThreeAcrossRuns(const FrameRowRun* list, int count, int x, int* hint,
                                std::int16_t* out[3]) {
  const int column = x - 1;
  int index = *hint;
  if (index < count && list[index].last < column) {
    ++index;
    if (index < count && list[index].last < column)
      index += 1 + RowListIndex(list + index + 1, count - index - 1, column);
  } else if (index > 0 && list[index - 1].last >= column) {
    --index;
    if (index > 0 && list[index - 1].last >= column) index = RowListIndex(list, index, column);
  }
  *hint = index;
  out[0] = RowListValue(list, count, index, column);
  // The runs are ascending: the first run ending at or after the next column lies at or after.
  for (int k = 1; k < 3; ++k) {
    while (index < count && list[index].last < column + k) ++index;
    out[k] = RowListValue(list, count, index, column + k);
  }
}

// The values' addresses at columns x - 1, x and x + 1 (null where no run covers one) in a list
// of count runs, for a pass that visits a row's pixels in turn: the index the last call found
// for x - 1 (*hint, 0 for a fresh list) and the ones beside it are tried before a binary search.
// Most lookups fall wholly inside the run the last one found (runs ascend without overlap, so it
// is then still the first run that ends at or after x - 1): that test stays small enough to sit
// in the passes' loops, the rest is a call.
inline void FindThreeInRowList(const FrameRowRun* list, int count, int x, int* hint,
                               std::int16_t* out[3]) {
  if (const int last = *hint; last < count && list[last].first < x && x < list[last].last) {
    std::int16_t* at = list[last].values + (x - 1 - list[last].first);
    out[0] = at;
    out[1] = at + 1;
    out[2] = at + 2;
    return;
  }
  FindThreeAcrossRuns(list, count, x, hint, out);
}

// Three row lists (above, current, below) with room for a frame's widest row: static storage
// while width + 1 entries fit kStaticRowListEntries, direct heap blocks otherwise (they live for
// one stage of one object, so the heap hands them to the next).
class FrameRowBuffers {
 public:
  // storage: three static lists of kStaticRowListEntries entries, owned by the stage.
  FrameRowBuffers(FrameRowRun (*storage)[kStaticRowListEntries], const VrFrame* frame);
  ~FrameRowBuffers();
  FrameRowBuffers(const FrameRowBuffers&) = delete;
  FrameRowBuffers& operator=(const FrameRowBuffers&) = delete;
  // False when a list block could not be had.
  bool ok() const { return lists_[0] != nullptr && lists_[1] != nullptr && lists_[2] != nullptr; }
  FrameRowRun* list(int k) const { return lists_[k]; }
  // Gives the list blocks back now (the destructor does it otherwise).
  void Release();

 private:
  FrameRowRun* lists_[3] = {nullptr, nullptr, nullptr};
  bool held_ = false;
};
