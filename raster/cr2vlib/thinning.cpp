#include "raster/cr2vlib/thinning.h"

#include <array>
#include <cstddef>
#include <initializer_list>

#include "raster/cr2vlib/error_log.h"
#include "raster/cr2vlib/frame_row_lists.h"
#include "raster/picture/ogmm.h"

namespace {

constexpr const char* kSource = "cr2vlib\\source\\vrthin";

constexpr int ConnectivityOf(const bool present[8]) {
  int c = 0;
  for (int k = 0; k < 8; k += 2) {
    if (!present[k] && (present[k + 1] || present[(k + 2) % 8])) ++c;
  }
  return c;
}

// Whether a pixel goes, from which neighbours are present (bits 0 to 7 of key, N0..N7), whether
// any of them is not marked for removal (bit 8) and whether N2 and N4 are not (bits 9 and 10):
// all that the rule asks of the values.
constexpr bool RemovableByKey(int key) {
  bool present[8] = {};
  int count = 0;
  for (int k = 0; k < 8; ++k) {
    present[k] = (key >> k & 1) != 0;
    count += present[k];
  }
  const bool anyPositive = (key >> 8 & 1) != 0;
  const bool positive[8] = {false, false, (key >> 9 & 1) != 0, false, (key >> 10 & 1) != 0};
  if (present[0] && present[2] && present[4] && present[6]) return false;  // inside the band
  if (count < 2) return false;   // an end point or an isolated pixel
  if (!anyPositive) return false;  // the last pixel of its piece
  if (ConnectivityOf(present) != 1) return false;
  // North and west were examined earlier in this pass: their removal must not split the piece.
  for (int k : {2, 4}) {
    if (positive[k]) continue;
    bool without[8] = {};
    for (int j = 0; j < 8; ++j) without[j] = present[j];
    without[k] = false;
    if (ConnectivityOf(without) != 1) return false;
  }
  return true;
}

// The rule for every key, made once by the compiler: the passes look a pixel up in it.
constexpr std::array<bool, 2048> kRemovable = [] {
  std::array<bool, 2048> table{};
  for (int key = 0; key < 2048; ++key) table[std::size_t(key)] = RemovableByKey(key);
  return table;
}();

inline bool RemovableAt(const int n[8]) {
  int key = 0;
  bool anyPositive = false;
  for (int k = 0; k < 8; ++k) {
    key |= int(n[k] != 0) << k;
    anyPositive = anyPositive || n[k] > 0;
  }
  return kRemovable[std::size_t(key | int(anyPositive) << 8 | int(n[2] > 0) << 9 |
                                int(n[4] > 0) << 10)];
}

// Makes the row's removals final: marked pixels become 0, and a run left without a skeleton pixel
// loses its array. Answers whether a pixel was removed.
bool ThinFinishRow(FrameRecd* record) {
  bool changed = false;
  ForEachFrameSlot(record, [&](FrameRunSlot& slot) {
    if (slot.length == 0 || slot.values == nullptr) return;
    bool kept = false;
    for (int k = 0; k < slot.length; ++k) {
      if (slot.values[k] < 0) {
        slot.values[k] = 0;
        changed = true;
      }
      kept = kept || slot.values[k] > 0;
    }
    if (!kept) {
      JOV_freeOGMM(slot.values);
      slot.values = nullptr;
    }
  });
  return changed;
}

// One pass over the frame; answers whether it removed a pixel. lost (an entry per row, or null)
// tells which rows lost pixels in the pass before (every row counts as such when first is set)
// and is set to this pass's. A row sees what it saw then when neither it nor the rows beside it
// lost a pixel then and the row above has none marked now: it keeps its pixels again, and is
// not looked at.
bool ThinPass(VrFrame* frame, FrameRowWindow& rows, char* lost, bool first) {
  // The last pass emptied arrays and freed some: every row is spread afresh.
  rows.Forget();
  bool changed = false;
  bool aboveMarked = false;
  int row = 0;
  for (FrameRecd* record = frame->firstRecord; record != nullptr; record = record->next, ++row) {
    const bool settled = lost != nullptr && !first && !aboveMarked && lost[row] == 0 &&
                         (row == 0 || lost[row - 1] == 0) &&
                         (record->next == nullptr || lost[row + 1] == 0);
    bool marked = false;
    if (!settled) {
      rows.MoveTo(record, row);
      std::int16_t* const* up = rows.Above();
      std::int16_t* const* down = rows.Below();
      ForEachFrameSlot(record, [&](FrameRunSlot& run) {
        if (run.length == 0 || run.values == nullptr) return;
        const int length = run.length;
        const int start = rows.Index(run.first);
        for (int k = 0; k < length; ++k) {
          if (run.values[k] == 0) continue;
          const int c = start + k;
          int n[8] = {
              k + 1 < length ? run.values[k + 1] : 0,
              ValueAt(up[c + 1]),
              ValueAt(up[c]),
              ValueAt(up[c - 1]),
              k > 0 ? run.values[k - 1] : 0,
              ValueAt(down[c - 1]),
              ValueAt(down[c]),
              ValueAt(down[c + 1]),
          };
          if (RemovableAt(n)) {
            run.values[k] = std::int16_t(-run.values[k]);
            marked = true;
          }
        }
      });
    }
    // The row above is final for this pass once this row is done, examined or not. After the
    // first pass only a row with pixels marked now has anything to finish: the first pass left
    // no run without a skeleton pixel.
    if (record->previous != nullptr) {
      const bool removed = (first || aboveMarked) && ThinFinishRow(record->previous);
      if (lost != nullptr) lost[row - 1] = removed;
      changed = changed || removed;
    }
    aboveMarked = marked;
  }
  if (frame->lastRecord != nullptr) {
    const bool removed = (first || aboveMarked) && ThinFinishRow(frame->lastRecord);
    if (lost != nullptr) lost[row - 1] = removed;
    changed = changed || removed;
  }
  return changed;
}

}  // namespace

int ThinConnectivity(const bool present[8]) { return ConnectivityOf(present); }

bool ThinRemovable(const int n[8]) { return RemovableAt(n); }

VrFrame* VrThinning(VrFrame* frame) {
  FrameRowWindow window(frame);
  if (!window.ok()) {
    VrFreeFrame(frame);
    Err_Log(kSource, __LINE__, kErrFatal, kErrCodeNoMemory, "VrThinning - Insufficient memory",
            nullptr, 0);
    return nullptr;
  }
  // Which rows lost pixels in the last pass; without room for it every row is looked at.
  int rows = 0;
  for (FrameRecd* record = frame->firstRecord; record != nullptr; record = record->next) ++rows;
  auto* lost = rows > 0 ? static_cast<char*>(JOV_callocOGMM(std::uint32_t(rows), 1)) : nullptr;
  for (bool first = true; ThinPass(frame, window, lost, first); first = false) {
  }
  if (lost != nullptr) JOV_freeOGMM(lost);
  return frame;
}
