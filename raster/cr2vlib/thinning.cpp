#include "raster/cr2vlib/thinning.h"

#include <initializer_list>

#include "raster/cr2vlib/error_log.h"
#include "raster/cr2vlib/frame_row_lists.h"
#include "raster/picture/ogmm.h"

namespace {

constexpr const char* kSource = "cr2vlib\\source\\vrthin";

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
          if (ThinRemovable(n)) {
            run.values[k] = std::int16_t(-run.values[k]);
            marked = true;
          }
        }
      });
    }
    aboveMarked = marked;
    // The row above is final for this pass once this row is done, examined or not.
    if (record->previous != nullptr) {
      const bool removed = ThinFinishRow(record->previous);
      if (lost != nullptr) lost[row - 1] = removed;
      changed = changed || removed;
    }
  }
  if (frame->lastRecord != nullptr) {
    const bool removed = ThinFinishRow(frame->lastRecord);
    if (lost != nullptr) lost[row - 1] = removed;
    changed = changed || removed;
  }
  return changed;
}

}  // namespace

int ThinConnectivity(const bool present[8]) {
  int c = 0;
  for (int k = 0; k < 8; k += 2) {
    if (!present[k] && (present[k + 1] || present[(k + 2) % 8])) ++c;
  }
  return c;
}

bool ThinRemovable(const int n[8]) {
  bool present[8];
  int count = 0;
  bool anyPositive = false;
  for (int k = 0; k < 8; ++k) {
    present[k] = n[k] != 0;
    count += present[k];
    anyPositive = anyPositive || n[k] > 0;
  }
  if (present[0] && present[2] && present[4] && present[6]) return false;  // inside the band
  if (count < 2) return false;   // an end point or an isolated pixel
  if (!anyPositive) return false;  // the last pixel of its piece
  if (ThinConnectivity(present) != 1) return false;
  // North and west were examined earlier in this pass: their removal must not split the piece.
  for (int k : {2, 4}) {
    if (n[k] > 0) continue;
    bool without[8];
    for (int j = 0; j < 8; ++j) without[j] = present[j];
    without[k] = false;
    if (ThinConnectivity(without) != 1) return false;
  }
  return true;
}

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
