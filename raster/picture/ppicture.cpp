#include "raster/picture/ppicture.h"

#include <algorithm>

#include "raster/picture/rast_error.h"
#include "raster/picture/scratch_heap.h"

namespace {

PSlice* NewRun(PPicture* picture, std::int32_t first, std::int32_t last, PSlice* next) {
  auto* run = static_cast<PSlice*>(GetPoolElement(&picture->runPool));
  if (run == nullptr) return nullptr;
  run->next = next;
  run->first = std::int16_t(first);
  run->last = std::int16_t(last);
  return run;
}

void ReleaseRun(PPicture* picture, PSlice* run) {
  // A walk in progress continues with the run after the one taken out.
  if (picture->cursor == run) picture->cursor = run->next;
  PutPoolElement(&picture->runPool, run);
}

// The span first .. first + length - 1 of a row, clipped to the picture; false when nothing of it
// lies inside.
bool ClipSpan(const PPicture* picture, std::int32_t* first, std::int32_t row, std::int32_t length,
              std::int32_t* last) {
  if (row < 0 || row >= picture->rows || length < 1) return false;
  std::int64_t end = std::int64_t(*first) + length - 1;
  if (end < 0 || *first >= picture->columns) return false;
  *first = std::max(*first, 0);
  *last = std::int32_t(std::min<std::int64_t>(end, picture->columns - 1));
  return true;
}

}  // namespace

PPicture* AllocPPicture(std::int16_t rows, std::int16_t columns) {
  if (rows < 0 || columns < 0) {
    RastFail(9, "AllocPPicture");
    return nullptr;
  }
  auto* picture = static_cast<PPicture*>(
      HeapAlloc(RastScratchHeap, 0, sizeof(PPicture) + std::size_t(rows) * sizeof(PSlice*)));
  if (picture == nullptr) {
    RastFail(1, "AllocPPicture");
    return nullptr;
  }
  std::fill(picture->rowHeads, picture->rowHeads + rows, nullptr);
  picture->rows = rows;
  picture->columns = columns;
  picture->cursorRow = -1;
  picture->cursor = nullptr;
  picture->empty = 1;
  InitPool(&picture->runPool, sizeof(PSlice));
  return picture;
}

int ClearPPicture(PPicture* picture) {
  std::fill(picture->rowHeads, picture->rowHeads + picture->rows, nullptr);
  ResetPool(&picture->runPool);
  picture->empty = 1;
  return 1;
}

void FreePPicture(PPicture* picture) {
  ResetPool(&picture->runPool);
  HeapFree(RastScratchHeap, 0, picture);
}

void RewindPPicture(PPicture* picture) {
  picture->cursorRow = -1;
  picture->cursor = nullptr;
}

void RewindPPictureToRow(PPicture* picture, std::int16_t row) {
  picture->cursorRow = std::int16_t(std::max<std::int16_t>(row, 0) - 1);
  picture->cursor = nullptr;
}

PSlice* NextPSlice(PPicture* picture, std::int16_t* first, std::int16_t* row,
                   std::int16_t* length) {
  if (picture->empty == 1) return nullptr;
  while (picture->cursor == nullptr) {
    if (picture->cursorRow >= picture->rows - 1) {
      // Stay at the end until rewound.
      picture->cursorRow = picture->rows;
      return nullptr;
    }
    ++picture->cursorRow;
    picture->cursor = picture->rowHeads[picture->cursorRow];
  }
  PSlice* run = picture->cursor;
  *first = run->first;
  *length = std::int16_t(run->last - run->first + 1);
  *row = picture->cursorRow;
  picture->cursor = run->next;
  return run;
}

int BlackPSlice(PPicture* picture, std::int32_t first, std::int32_t row, std::int32_t length) {
  std::int32_t last = 0;
  if (!ClipSpan(picture, &first, row, length, &last)) return 1;
  PSlice** link = &picture->rowHeads[row];
  while (*link != nullptr) {
    PSlice* run = *link;
    if (last < run->first - 1) break;  // ends at least one white pixel before run
    if (first > run->last + 1) {       // starts at least one white pixel after run
      link = &run->next;
      continue;
    }
    // Overlaps or touches: grow run and absorb the runs that now overlap or touch it.
    run->first = std::int16_t(std::min<std::int32_t>(run->first, first));
    run->last = std::int16_t(std::max<std::int32_t>(run->last, last));
    while (run->next != nullptr && run->next->first - 1 <= run->last) {
      PSlice* absorbed = run->next;
      run->last = std::max(run->last, absorbed->last);
      run->next = absorbed->next;
      ReleaseRun(picture, absorbed);
    }
    picture->empty = 0;
    return 1;
  }
  PSlice* run = NewRun(picture, first, last, *link);
  if (run == nullptr) return RastFail(1, "BlackPSlice");
  *link = run;
  picture->empty = 0;
  return 1;
}

int WhitePSlice(PPicture* picture, std::int32_t first, std::int32_t row, std::int32_t length) {
  std::int32_t last = 0;
  if (!ClipSpan(picture, &first, row, length, &last)) return 1;
  PSlice** link = &picture->rowHeads[row];
  while (*link != nullptr && last >= (*link)->first) {
    PSlice* run = *link;
    if (run->last < first) {
      link = &run->next;
    } else if (run->first >= first) {
      if (last < run->last) {
        run->first = std::int16_t(last + 1);
        return 1;
      }
      *link = run->next;
      ReleaseRun(picture, run);
    } else if (last < run->last) {
      // The span lies strictly inside run: split it.
      PSlice* rest = NewRun(picture, last + 1, run->last, run->next);
      if (rest == nullptr) return RastFail(1, "WhitePSlice");
      run->next = rest;
      run->last = std::int16_t(first - 1);
      return 1;
    } else {
      run->last = std::int16_t(first - 1);
      link = &run->next;
    }
  }
  return 1;
}
