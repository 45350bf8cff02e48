#include "raster/cr2vlib/ridge_marking.h"

#include <algorithm>

#include "raster/cr2vlib/error_log.h"
#include "raster/cr2vlib/frame_row_lists.h"
#include "raster/cr2vlib/ridge_pattern_table.h"
#include "raster/picture/ogmm.h"

namespace {

constexpr const char* kSource = "cr2vlib\\source\\vrcentre";
constexpr int kValueMask = 0x7FFF;

VrFrame* Fail(VrFrame* frame, int line, const char* message) {
  VrFreeFrame(frame);
  Err_Log(kSource, line, kErrFatal, kErrCodeNoMemory, message, nullptr, 0);
  return nullptr;
}

bool Marked(const std::int16_t* value) { return value != nullptr && (*value & kCentreMark) != 0; }
void Mark(std::int16_t* value) { *value = std::int16_t(*value | kCentreMark); }

// The runs of a row that carry values, first to last or last to first; visit(run).
template <typename Visit>
void ForEachValuedRun(FrameRecd* record, bool forward, Visit visit) {
  auto valued = [&](FrameRunSlot& slot) {
    if (slot.length != 0 && slot.values != nullptr) visit(slot);
  };
  if (forward) {
    ForEachFrameSlot(record, valued);
  } else {
    ForEachFrameSlotReverse(record, valued);
  }
}

// The neighbours of pixel k of a run, counter-clockwise from the east; W and E only inside the
// run.
struct Neighbours {
  std::int16_t* at[8];  // E, NE, N, NW, W, SW, S, SE
};

inline Neighbours Gather(const FrameRowWindow& rows, const FrameRunSlot& run, int k) {
  const int c = rows.Index(run.first + k);
  std::int16_t* const* above = rows.Above();
  std::int16_t* const* below = rows.Below();
  Neighbours n;
  n.at[0] = k + 1 < run.length ? run.values + k + 1 : nullptr;
  n.at[1] = above[c + 1];
  n.at[2] = above[c];
  n.at[3] = above[c - 1];
  n.at[4] = k > 0 ? run.values + k - 1 : nullptr;
  n.at[5] = below[c - 1];
  n.at[6] = below[c];
  n.at[7] = below[c + 1];
  return n;
}

// A neighbour's digit in the ridge pattern of a pixel of value e: 0 for none or a lower value,
// 1 for an equal one, 2 for a higher one; mask takes off a mark the neighbour may carry.
inline int PatternDigit(const std::int16_t* value, int e, int mask) {
  if (value == nullptr) return 0;
  const int v = *value & mask;
  return int(v >= e) + int(v > e);
}

enum { kEast = 0, kNorthEast, kNorth, kNorthWest, kWest, kSouthWest, kSouth, kSouthEast };

// The largest neighbour value without its mark, and how many neighbours carry the mark.
inline int Highest(const Neighbours& n, int* marked) {
  int highest = 0;
  *marked = 0;
  for (std::int16_t* value : n.at) {
    if (value == nullptr) continue;
    highest = std::max(highest, *value & kValueMask);
    *marked += (*value & kCentreMark) != 0;
  }
  return highest;
}

bool EqualsUnmarked(const std::int16_t* value, int d) {
  return value != nullptr && (*value & kValueMask) == d;
}
bool EqualsRaw(const std::int16_t* value, int d) { return value != nullptr && *value == d; }

// One climbing step from a marked pixel of value d towards its highest neighbours (of value
// highest, from Highest). The forward pass looks back to W, across to S and ahead to E, with SW
// and SE as the diagonals; the backward pass mirrors it (E, N, W; NE and NW). Answers true when
// the pixel behind was marked now and the pass must step back to treat it first.
bool Climb(const Neighbours& n, int d, int highest, bool forward) {
  if (d >= highest) return false;
  std::int16_t* back = n.at[forward ? kWest : kEast];
  std::int16_t* across = n.at[forward ? kSouth : kNorth];
  std::int16_t* ahead = n.at[forward ? kEast : kWest];
  bool connected = false;
  if (EqualsUnmarked(back, highest)) {
    if (!Marked(back)) {
      Mark(back);
      return true;
    }
    connected = true;
  }
  if (EqualsUnmarked(across, highest)) {
    Mark(across);
    connected = true;
  }
  if (EqualsUnmarked(ahead, highest)) {
    Mark(ahead);
  } else if (!connected) {
    std::int16_t* first = n.at[forward ? kSouthWest : kNorthEast];
    std::int16_t* second = n.at[forward ? kSouthEast : kNorthWest];
    if (EqualsRaw(first, highest)) Mark(first);
    if (EqualsRaw(second, highest)) Mark(second);
  }
  return false;
}

void ForwardPass(VrFrame* frame, FrameRowWindow& rows) {
  int index = 0;
  for (FrameRecd* record = frame->firstRecord; record != nullptr; record = record->next) {
    rows.MoveTo(record, index++);
    ForEachValuedRun(record, true, [&](FrameRunSlot& run) {
      for (int k = 0; k < run.length;) {
        std::int16_t* pixel = run.values + k;
        if (!Marked(pixel)) {
          ++k;
          continue;
        }
        Neighbours n = Gather(rows, run, k);
        int marked = 0;
        const int highest = Highest(n, &marked);
        int d = *pixel & kValueMask;
        if (marked == 0 && d == 10) {
          *pixel = std::int16_t(d);
        } else if (Climb(n, d, highest, true)) {
          --k;
          continue;
        }
        ++k;
      }
    });
  }
}

void BackwardPass(VrFrame* frame, FrameRowWindow& rows) {
  // Rows are counted down from the last: only their order matters to the window.
  int index = 0;
  for (FrameRecd* record = frame->lastRecord; record != nullptr; record = record->previous) {
    rows.MoveTo(record, index--);
    ForEachValuedRun(record, false, [&](FrameRunSlot& run) {
      for (int k = run.length - 1; k >= 0;) {
        std::int16_t* pixel = run.values + k;
        if (!Marked(pixel)) {
          --k;
          continue;
        }
        const Neighbours n = Gather(rows, run, k);
        int marked = 0;
        if (Climb(n, *pixel & kValueMask, Highest(n, &marked), false)) {
          ++k;
          continue;
        }
        --k;
      }
    });
  }
}

void KeepMarkedDistances(VrFrame* frame) {
  for (FrameRecd* record = frame->firstRecord; record != nullptr; record = record->next) {
    ForEachFrameSlot(record, [](FrameRunSlot& slot) {
      if (slot.length == 0 || slot.values == nullptr) return;
      bool any = false;
      for (int k = 0; k < slot.length; ++k) {
        if (slot.values[k] & kCentreMark) {
          slot.values[k] = std::int16_t(slot.values[k] & kValueMask);
          any = true;
        } else {
          slot.values[k] = 0;
        }
      }
      if (!any) {
        JOV_freeOGMM(slot.values);
        slot.values = nullptr;
      }
    });
  }
}

}  // namespace

VrFrame* VrCenterLocate(VrFrame* frame) {
  // On the stack: a pooled copy for every object took fresh memory each time.
  std::uint16_t table[kRidgePatternBytes];
  VrCenterLocateTable(table);
  FrameRowWindow rows(frame);
  if (!rows.ok()) return Fail(frame, __LINE__, "vrCenterLocate - Insufficient memory");
  int index = 0;
  for (FrameRecd* record = frame->firstRecord; record != nullptr; record = record->next) {
    rows.MoveTo(record, index++);
    ForEachValuedRun(record, true, [&](FrameRunSlot& run) {
      std::int16_t* const* above = rows.Above();
      std::int16_t* const* below = rows.Below();
      const int start = rows.Index(run.first);
      for (int k = 0; k < run.length; ++k) {
        const int c = start + k, e = run.values[k];
        // Rows above and the west neighbour may already carry their mark.
        int code = PatternDigit(below[c + 1], e, -1);
        code = code * 3 + PatternDigit(below[c], e, -1);
        code = code * 3 + PatternDigit(below[c - 1], e, -1);
        code = code * 3 + PatternDigit(k > 0 ? run.values + k - 1 : nullptr, e, kValueMask);
        code = code * 3 + PatternDigit(above[c - 1], e, kValueMask);
        code = code * 3 + PatternDigit(above[c], e, kValueMask);
        code = code * 3 + PatternDigit(above[c + 1], e, kValueMask);
        code = code * 3 + PatternDigit(k + 1 < run.length ? run.values + k + 1 : nullptr, e, -1);
        if (RidgePatternMarks(table, code)) Mark(run.values + k);
      }
    });
  }
  return frame;
}

VrFrame* vrConnect(VrFrame* frame) {
  {
    FrameRowWindow rows(frame);
    if (!rows.ok()) return Fail(frame, __LINE__, "vrConnect - Insufficient memory");
    ForwardPass(frame, rows);
    rows.Forget();
    BackwardPass(frame, rows);
  }
  KeepMarkedDistances(frame);
  return frame;
}
