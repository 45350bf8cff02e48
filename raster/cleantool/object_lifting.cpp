#include "raster/cleantool/object_lifting.h"

#include <algorithm>

#include "raster/picture/block_pool.h"
#include "raster/picture/booleans.h"
#include "raster/picture/row_access.h"
#include "raster/picture/sline.h"

namespace {

// A span still to follow: columns first .. end (exclusive) of a row already taken, and whether
// the fill goes on downwards (+1) or upwards (-1) from it. The direction has a field of its own,
// so row 0 can be followed upwards as well as downwards.
struct Span {
  std::int32_t first, end;
  std::int32_t row;
  std::int32_t direction;
  Span* next;
};

struct PickState {
  BlockPool* pool = nullptr;
  Span* stack = nullptr;
  std::int32_t* current = nullptr;
  std::int32_t* behind = nullptr;
  std::uint32_t columns = 0;  // the width the run lists were made for
};

PickState state;

bool Push(std::int32_t first, std::int32_t end, std::int32_t row, std::int32_t direction) {
  auto* span = static_cast<Span*>(GetPoolElement(state.pool));
  if (span == nullptr) return false;
  *span = Span{first, end, row, direction, state.stack};
  state.stack = span;
  return true;
}

void DropStack() {
  while (state.stack != nullptr) {
    Span* next = state.stack->next;
    PutPoolElement(state.pool, state.stack);
    state.stack = next;
  }
}

bool MakeState(std::uint32_t columns) {
  if (state.pool == nullptr) {
    state.pool = AllocPool(sizeof(Span), "PickAndMoveObject");
    if (state.pool == nullptr) return false;
  }
  if (state.current != nullptr && state.columns < columns) {
    free_sline(state.current);
    free_sline(state.behind);
    state.current = state.behind = nullptr;
  }
  if (state.current == nullptr) {
    state.current = alloc_sline(columns + 3);
    state.behind = alloc_sline(columns + 3);
    if (state.current == nullptr || state.behind == nullptr) {
      if (state.current != nullptr) free_sline(state.current);
      if (state.behind != nullptr) free_sline(state.behind);
      state.current = state.behind = nullptr;
      return false;
    }
    state.columns = columns;
  }
  return true;
}

void ReadRow(TPicture* picture, const PickWindow& window, std::int32_t row, std::int32_t* runs) {
  if (row < window.firstRow || row > window.lastRow) {
    runs[0] = runs[1] = -1;
    return;
  }
  GetSlineTPicture(picture, std::uint32_t(row), runs, std::uint32_t(window.firstColumn),
                   std::uint32_t(window.lastColumn), nullptr);
}

// Moves one run: into the raster and the destination first, then out of the source, so that a
// refusal never leaves a pixel nowhere.
bool TakeRun(TPicture* source, TPicture* destination, VrRaster* raster, int rowOffset,
             std::int32_t row, std::int32_t first, std::int32_t end) {
  if (raster != nullptr && VrRasterAddRun(raster, first, row - rowOffset, end - first) != 1) {
    return false;
  }
  if (destination != nullptr &&
      !PutSliceTPicture(destination, std::uint32_t(row), std::uint32_t(first), end - 1, 1)) {
    return false;
  }
  return PutSliceTPicture(source, std::uint32_t(row), std::uint32_t(first), end - 1, 0) != 0;
}

// Follows the stack until it is empty; false at the first refusal.
bool Fill(TPicture* source, TPicture* destination, const PickWindow& window, VrRaster* raster,
          int rowOffset) {
  while (state.stack != nullptr) {
    Span span = *state.stack;
    PutPoolElement(state.pool, state.stack);
    state.stack = span.next;
    std::int32_t a = span.first, b = span.end, d = span.direction;
    ReadRow(source, window, span.row - d, state.behind);
    for (std::int32_t row = span.row; row >= window.firstRow && row <= window.lastRow; row += d) {
      ReadRow(source, window, row, state.current);
      const std::int32_t* run = state.current;
      while (run[0] != -1 && run[1] < a) run += 2;
      if (run[0] == -1 || run[0] > b) break;
      std::int32_t s = run[0], e = run[1];
      if (!TakeRun(source, destination, raster, rowOffset, row, s, e)) return false;
      // Further runs of this row that touch the span: the row is visited again for each.
      for (const std::int32_t* other = run + 2; other[0] != -1 && other[0] <= b; other += 2) {
        if (!Push(a, b, row, d)) return false;
      }
      // Runs of the row behind that touch this run lead back the other way.
      for (const std::int32_t* back = state.behind; back[0] != -1; back += 2) {
        if (back[1] >= s && back[0] <= e && back[0] != a && !Push(s, e, row - d, -d)) {
          return false;
        }
      }
      a = s;
      b = e;
      std::swap(state.current, state.behind);
    }
  }
  return true;
}

}  // namespace

int PickAndMoveObject(TPicture* source, TPicture* destination, const PickWindow* window,
                      const PickSeeds* seeds, VrRaster* raster, int rowOffset, int restore) {
  if (!MakeState(source->columns)) return 0;
  // Only the picture can be lifted from: the window is clipped to it.
  PickWindow clipped = *window;
  clipped.firstColumn = std::max(clipped.firstColumn, 0);
  clipped.firstRow = std::max(clipped.firstRow, 0);
  clipped.lastColumn = std::min<std::int64_t>(clipped.lastColumn, std::int64_t(source->columns) - 1);
  clipped.lastRow = std::min<std::int64_t>(clipped.lastRow, std::int64_t(source->rows) - 1);
  int answer = 1;
  if (clipped.firstColumn <= clipped.lastColumn && clipped.firstRow <= clipped.lastRow) {
    for (std::int32_t k = 0; k < seeds->count && answer == 1; ++k) {
      const PickSeedPoint& seed = seeds->points[k];
      if (seed.column < clipped.firstColumn || seed.column > clipped.lastColumn ||
          seed.row < clipped.firstRow || seed.row > clipped.lastRow) {
        continue;
      }
      if (!Push(seed.column, seed.column, seed.row, 1) ||
          !Fill(source, destination, clipped, raster, rowOffset)) {
        answer = 0;
      }
    }
  }
  DropStack();
  if (restore == 1 && raster != nullptr && !VrRasterToTPicture(source, raster, rowOffset)) {
    answer = 0;
  }
  if (answer == 0 && destination != nullptr) TPictureOrTPicture(source, destination, 1);
  return answer;
}

void FreePickPool() {
  DropStack();
  if (state.pool != nullptr) FreePool(state.pool);
  if (state.current != nullptr) free_sline(state.current);
  if (state.behind != nullptr) free_sline(state.behind);
  state = PickState{};
}
