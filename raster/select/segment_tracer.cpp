#include "raster/select/segment_tracer.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "raster/picture/mirror.h"
#include "raster/picture/row_access.h"
#include "raster/picture/sline.h"
#include "raster/picture/scratch_heap.h"

struct RunListPair {
  RunListPair* next;
  std::int32_t* lists[2];
  bool free;
};

namespace {

void* ScratchBlock(std::size_t bytes) { return ScratchAllocZeroed(1, bytes); }

void FreeScratchBlock(void* block) {
  if (block != nullptr) HeapFree(RastScratchHeap, 0, block);
}

bool Fail(SegmentCall* call) {
  call->failed = true;
  return false;
}

RunListPair* TakePair(SegmentCall* call) {
  if (call->freePairs != nullptr) {
    RunListPair* pair = call->freePairs;
    call->freePairs = pair->next;
    pair->free = false;
    return pair;
  }
  auto* pair = static_cast<RunListPair*>(ScratchBlock(sizeof(RunListPair)));
  if (pair == nullptr) return nullptr;
  pair->lists[0] = alloc_sline(call->listColumns);
  pair->lists[1] = alloc_sline(call->listColumns);
  if (pair->lists[0] == nullptr || pair->lists[1] == nullptr) {
    if (pair->lists[0] != nullptr) free_sline(pair->lists[0]);
    if (pair->lists[1] != nullptr) free_sline(pair->lists[1]);
    FreeScratchBlock(pair);
    return nullptr;
  }
  pair->lists[0][0] = pair->lists[0][1] = kSlineEnd;
  pair->lists[1][0] = pair->lists[1][1] = kSlineEnd;
  return pair;
}

void FreePairList(RunListPair* pair) {
  while (pair != nullptr) {
    RunListPair* next = pair->next;
    free_sline(pair->lists[0]);
    free_sline(pair->lists[1]);
    FreeScratchBlock(pair);
    pair = next;
  }
}

void CopyRuns(const std::int32_t* from, std::int32_t* to) {
  std::int32_t i = 0;
  for (; from[i] != kSlineEnd; i += 2) {
    to[i] = from[i];
    to[i + 1] = from[i + 1];
  }
  to[i] = kSlineEnd;
  to[i + 1] = kSlineEnd;
}

}  // namespace

bool InitSegmentCall(SegmentCall* call, TPicture* source, TPicture* target, PixelWindow window,
                     std::int32_t span) {
  *call = SegmentCall{};
  call->source = source;
  call->target = target;
  call->window = window;
  call->span = span;
  // The widest interval a tracer reads: the call window, or a local window.
  call->listColumns = std::uint32_t(std::max(window.right - window.left + 1, span) + 1);
  call->rowRuns = alloc_sline(std::max(target->columns, target->rows) + 3);
  call->transposedTarget = AllocTPicture(target->columns, target->rows);
  call->scratch = AllocRegisterTPicture(target);
  call->transposedScratch = AllocTPicture(target->columns, target->rows);
  return call->rowRuns != nullptr && call->transposedTarget != nullptr &&
         call->scratch != nullptr && call->transposedScratch != nullptr;
}

void ReleaseSegmentCall(SegmentCall* call) {
  SegmentTracer* tracer = call->tracers;
  while (tracer != nullptr) {
    SegmentTracer* next = tracer->poolNext;
    if (tracer->inUse) ReleaseTracer(tracer);
    FreeScratchBlock(tracer);
    tracer = next;
  }
  call->tracers = nullptr;
  FreePairList(call->freePairs);
  call->freePairs = nullptr;
  if (call->rowRuns != nullptr) free_sline(call->rowRuns);
  if (call->transposedTarget != nullptr) FreeTPicture(call->transposedTarget);
  if (call->scratch != nullptr) FreeTPicture(call->scratch);
  if (call->transposedScratch != nullptr) FreeTPicture(call->transposedScratch);
  call->rowRuns = nullptr;
  call->transposedTarget = call->scratch = call->transposedScratch = nullptr;
}

SegmentTracer* NewTracer(SegmentCall* call) {
  SegmentTracer* record = nullptr;
  for (SegmentTracer* t = call->tracers; t != nullptr; t = t->poolNext) {
    if (!t->inUse) {
      record = t;
      break;
    }
  }
  if (record == nullptr) {
    record = static_cast<SegmentTracer*>(ScratchBlock(sizeof(SegmentTracer)));
    if (record == nullptr) {
      Fail(call);
      return nullptr;
    }
    record->poolNext = call->tracers;
    call->tracers = record;
  }
  RunListPair* pair = TakePair(call);
  if (pair == nullptr) {
    Fail(call);
    return nullptr;
  }
  SegmentTracer* link = record->poolNext;
  *record = SegmentTracer{};
  record->poolNext = link;
  record->call = call;
  record->lists = pair;
  record->current = pair->lists[0];
  record->previous = pair->lists[1];
  record->current[0] = record->current[1] = kSlineEnd;
  record->previous[0] = record->previous[1] = kSlineEnd;
  record->restrictionFirstRow = record->restrictionLastRow = -1;
  record->inUse = true;
  return record;
}

SegmentTracer* CopyTracer(const SegmentTracer* tracer) {
  SegmentTracer* copy = NewTracer(tracer->call);
  if (copy == nullptr) return nullptr;
  SegmentTracer* link = copy->poolNext;
  RunListPair* pair = copy->lists;
  std::int32_t* current = copy->current;
  std::int32_t* previous = copy->previous;
  *copy = *tracer;
  copy->poolNext = link;
  copy->lists = pair;
  copy->current = current;
  copy->previous = previous;
  copy->ownsPicture = false;
  copy->inUse = true;
  CopyRuns(tracer->current, copy->current);
  CopyRuns(tracer->previous, copy->previous);
  return copy;
}

void ReleaseTracer(SegmentTracer* tracer) {
  if (tracer == nullptr || !tracer->inUse) return;
  if (tracer->ownsPicture && tracer->picture != nullptr) FreeTPicture(tracer->picture);
  tracer->picture = nullptr;
  tracer->ownsPicture = false;
  SegmentCall* call = tracer->call;
  if (tracer->lists != nullptr && !tracer->lists->free) {
    tracer->lists->free = true;
    tracer->lists->next = call->freePairs;
    call->freePairs = tracer->lists;
  }
  tracer->lists = nullptr;
  tracer->inUse = false;
}

bool RunsTouch(std::int32_t first, std::int32_t end, std::int32_t first0, std::int32_t end0) {
  return end >= first0 && first <= end0;
}

bool TracerRowInRange(const SegmentTracer* tracer, std::int32_t row) {
  if (tracer->transposed) return row >= 0 && row <= tracer->call->span - 1;
  return row >= tracer->call->window.top && row <= tracer->call->window.bottom - 1;
}

void ReadTracerRowInto(SegmentTracer* tracer, std::int32_t row, std::int32_t* list) {
  const SegmentCall* call = tracer->call;
  const std::int32_t half = call->span / 2;
  std::int32_t from, to;
  if (tracer->transposed) {
    from = 0;
    to = call->span - 1;
  } else {
    from = std::max(tracer->first - half, call->window.left);
    to = std::min(tracer->end + half, call->window.right);
  }
  if (tracer->restrictionFirstRow != -1 && row >= tracer->restrictionFirstRow &&
      row <= tracer->restrictionLastRow) {
    from = std::max(from, tracer->restrictionFirstColumn);
    to = std::min(to, tracer->restrictionLastColumn);
  }
  if (from > to || row < 0 || std::uint32_t(row) >= tracer->picture->rows) {
    list[0] = list[1] = kSlineEnd;
    return;
  }
  GetSlineTPicture(tracer->picture, std::uint32_t(row), list, std::uint32_t(from),
                   std::uint32_t(to), nullptr);
}

void SetTracerCursor(SegmentTracer* tracer) {
  std::int32_t i = 0;
  while (tracer->current[i] != kSlineEnd &&
         !RunsTouch(tracer->current[i], tracer->current[i + 1], tracer->first, tracer->end)) {
    // Runs wholly left of the current run are passed; the first beyond it stops the search.
    if (tracer->current[i] > tracer->end) break;
    i += 2;
  }
  if (tracer->current[i] != kSlineEnd &&
      !RunsTouch(tracer->current[i], tracer->current[i + 1], tracer->first, tracer->end)) {
    while (tracer->current[i] != kSlineEnd) i += 2;
  }
  tracer->cursor = i;
}

int ReadTracerRow(SegmentTracer* tracer) {
  if (!TracerRowInRange(tracer, tracer->row)) {
    if (!tracer->transposed) return 0;
    const std::int32_t originRow = tracer->originRow;
    if (SlideTracerWindow(tracer, false) == 0) return 0;
    // A slide across the stroke has read both rows again.
    if (tracer->originRow != originRow) return 1;
    if (!TracerRowInRange(tracer, tracer->row)) return 0;
  }
  std::swap(tracer->current, tracer->previous);
  ReadTracerRowInto(tracer, tracer->row, tracer->current);
  SetTracerCursor(tracer);
  return 1;
}

int TakeTracerRun(SegmentTracer* tracer) {
  const std::int32_t* run = tracer->current + tracer->cursor;
  if (run[0] == kSlineEnd || run[0] > tracer->previousEnd) return 0;
  tracer->first = run[0];
  tracer->end = run[1];
  tracer->width = run[1] - run[0];
  tracer->cursor += 2;
  if (tracer->transposed && (tracer->first <= 0 || tracer->end >= tracer->call->span))
    SlideTracerWindow(tracer, true);
  return 1;
}

int StartTracerRow(SegmentTracer* tracer) {
  if (ReadTracerRow(tracer) == 0 || TakeTracerRun(tracer) == 0) return 0;
  tracer->previousFirst = tracer->first;
  tracer->previousEnd = tracer->end;
  return 1;
}

int MakeTracerWindow(SegmentTracer* tracer, std::int32_t originColumn, std::int32_t originRow) {
  SegmentCall* call = tracer->call;
  const PixelWindow& w = call->window;
  const std::int32_t span = call->span;
  originColumn = std::max(std::min(originColumn, w.right - span), w.left);
  originRow = std::max(std::min(originRow, w.bottom - span), w.top);
  // The new window is complete before the old one goes, so a failure leaves the tracer intact.
  TPicture* local = AllocTPicture(std::uint32_t(span), std::uint32_t(span));
  if (local == nullptr) return Fail(call);
  std::int32_t* runs = call->rowRuns;
  for (std::int32_t r = 0; r < span; ++r) {
    GetSlineTPicture(call->source, std::uint32_t(originRow + r), runs, std::uint32_t(originColumn),
                     std::uint32_t(originColumn + span - 1), nullptr);
    if (runs[0] == kSlineEnd) continue;
    translate_sline(runs, -originColumn);
    if (PutSlineTPicture(local, std::uint32_t(r), runs, 1) == 0) {
      FreeTPicture(local);
      return Fail(call);
    }
  }
  if (MirrorDiagonalTPicture(local) == 0) {
    FreeTPicture(local);
    return Fail(call);
  }
  if (tracer->ownsPicture && tracer->picture != nullptr) FreeTPicture(tracer->picture);
  tracer->picture = local;
  tracer->ownsPicture = true;
  tracer->originColumn = originColumn;
  tracer->originRow = originRow;
  tracer->left = 0;
  tracer->top = 0;
  tracer->right = span;
  tracer->bottom = span;
  return 1;
}

int SlideTracerWindow(SegmentTracer* tracer, bool runOnCurrentRow) {
  if (!tracer->transposed) return 0;
  const std::int32_t span = tracer->call->span;
  std::int32_t rowOffset = 0;
  if (tracer->row >= span)
    rowOffset = tracer->row - 1;
  else if (tracer->row <= 0)
    rowOffset = tracer->row - span + 1;
  std::int32_t columnOffset = 0;
  if (tracer->first <= 0)
    columnOffset = tracer->end - span;
  else if (tracer->end >= span)
    columnOffset = tracer->first - 1;
  const std::int32_t oldColumn = tracer->originColumn;
  const std::int32_t oldRow = tracer->originRow;
  if (MakeTracerWindow(tracer, oldColumn + rowOffset, oldRow + columnOffset) == 0) return 0;
  const std::int32_t dColumn = oldColumn - tracer->originColumn;
  const std::int32_t dRow = oldRow - tracer->originRow;
  if (dColumn != 0) {
    tracer->row += dColumn;
    tracer->restrictionFirstRow = tracer->restrictionLastRow = -1;
  }
  if (dRow != 0) {
    tracer->first += dRow;
    tracer->end += dRow;
    tracer->previousFirst += dRow;
    tracer->previousEnd += dRow;
    tracer->restrictionFirstColumn += dRow;
    tracer->restrictionLastColumn += dRow;
    // Both rows again in the new window: the row the previous run lies on and the current one.
    ReadTracerRowInto(tracer, tracer->row - tracer->step, tracer->previous);
    ReadTracerRowInto(tracer, tracer->row, tracer->current);
    // The run the tracer stands on, whole now that the window no longer cuts it.
    const std::int32_t* list = runOnCurrentRow ? tracer->current : tracer->previous;
    for (std::int32_t i = 0; list[i] != kSlineEnd; i += 2) {
      if (RunsTouch(list[i], list[i + 1], tracer->first, tracer->end)) {
        tracer->first = list[i];
        tracer->end = list[i + 1];
        tracer->width = tracer->end - tracer->first;
        break;
      }
    }
    if (runOnCurrentRow) {
      std::int32_t i = 0;
      while (tracer->current[i] != kSlineEnd && tracer->current[i] <= tracer->first) i += 2;
      tracer->cursor = i;
    } else {
      SetTracerCursor(tracer);
    }
  }
  if (dColumn == 0 && dRow == 0) return 0;
  return tracer->row >= 0 ? 1 : 0;
}

int PutTracerRun(SegmentTracer* tracer) {
  std::int32_t run[4] = {tracer->first, tracer->end, kSlineEnd, kSlineEnd};
  std::int32_t row = tracer->row;
  if (tracer->transposed) {
    row += tracer->originColumn;
    run[0] += tracer->originRow;
    run[1] += tracer->originRow;
  }
  if (PutSlineTPicture(tracer->target, std::uint32_t(row), run, 1) == 0) return Fail(tracer->call);
  return 1;
}

int TestTracerRun(SegmentTracer* tracer) {
  std::int32_t row = tracer->row;
  std::int32_t first = tracer->first;
  std::int32_t last = tracer->end;
  if (tracer->transposed) {
    row += tracer->originColumn;
    first += tracer->originRow;
    last += tracer->originRow;
  }
  last = std::min<std::int64_t>(last, std::int64_t(tracer->target->columns) - 1);
  if (first > last) return 0;
  std::int32_t* runs = tracer->call->rowRuns;
  GetSlineTPicture(tracer->target, std::uint32_t(row), runs, std::uint32_t(first),
                   std::uint32_t(last), nullptr);
  return runs[0] != kSlineEnd ? 1 : 0;
}
