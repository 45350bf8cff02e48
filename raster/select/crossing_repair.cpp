#include "raster/select/crossing_repair.h"

#include <algorithm>
#include <cstdlib>

#include "raster/picture/block_pool.h"
#include "raster/picture/rast_error.h"
#include "raster/picture/scratch_heap.h"
#include "raster/select/run_classification.h"

namespace {

// Columns by which a kept run and a blob's run may differ and still share an edge.
constexpr std::int32_t kEdgeMatch = 3;
// Columns by which a followed edge may stray from the figure's course.
constexpr std::int32_t kEdgeStray = 5;

IntersectionRecord* NewRecord(IntersectionRecord** list, std::int16_t firstRow,
                              std::int16_t lastRow) {
  auto* record = static_cast<IntersectionRecord*>(ScratchAlloc(sizeof(IntersectionRecord)));
  if (record == nullptr) return nullptr;
  *record = IntersectionRecord{*list, firstRow, lastRow, nullptr, nullptr, nullptr, nullptr};
  *list = record;
  return record;
}

void FreeRecord(IntersectionRecord* record) { HeapFree(RastScratchHeap, 0, record); }

// The row's first run whose last column + 1 reaches column.
PSlice* FirstRunReaching(const PPicture* picture, std::int32_t row, std::int32_t column) {
  PSlice* run = FirstRunOfRow(picture, row);
  while (run != nullptr && run->last + 1 < column) run = run->next;
  return run;
}

bool Near(std::int32_t a, std::int32_t b) { return std::abs(a - b) < kEdgeMatch; }

// The column at row m on the straight line from (row a, column pa) to (row b, column pb),
// truncated toward zero, written as the rebuild and the absorption test form it.
std::int64_t ColumnOnLine(std::int64_t a, std::int64_t pa, std::int64_t b, std::int64_t pb,
                          std::int64_t m) {
  return ((b - a) * pa + (pa - pb) * (a - m)) / (b - a);
}

// True when the line from (row t, column p1) to (row far, column p0) runs inside K's run in
// every row from `from` to `to`.
bool LineInsideKeptRuns(PPicture* k, std::int32_t t, std::int32_t p1, std::int32_t far,
                        std::int32_t p0, std::int32_t from, std::int32_t to) {
  for (std::int32_t m = from; m <= to; ++m) {
    const PSlice* run = FirstRunOfRow(k, m);
    const std::int64_t x = ColumnOnLine(far, p0, t, p1, m);
    if (run == nullptr || x < run->first || x > run->last) return false;
  }
  return true;
}

// Hands the kept rows to the candidates: each row's run goes to S, the row leaves K.
int AbsorbRows(PPicture* s, PPicture* k, std::int32_t from, std::int32_t to) {
  for (std::int32_t m = from; m <= to; ++m) {
    const PSlice* run = FirstRunOfRow(k, m);
    if (run != nullptr && !BlackPSlice(s, run->first, m, RunLength(run))) return 0;
    DiscardRow(k, m);
  }
  return 1;
}

enum class Absorbed { None, Upper, Lower };

// One absorption test of record q (r is the record before it, the region below). On a lower
// absorption that merges q into r, *current becomes r.
int AbsorbOnce(PPicture* s, PPicture* k, IntersectionRecord* r, IntersectionRecord** current,
               Absorbed* absorbed) {
  IntersectionRecord* q = *current;
  *absorbed = Absorbed::None;
  if (q->upperSourceRun == nullptr || q->lowerSourceRun == nullptr) return 1;
  const PSlice* u = FirstRunOfRow(k, q->firstRow - 1);
  const PSlice* d = FirstRunOfRow(k, q->lastRow + 1);
  const PSlice* c1 = FirstRunOfRow(s, q->firstRow);
  const PSlice* c2 = FirstRunOfRow(s, q->lastRow);
  if (u == nullptr || d == nullptr || c1 == nullptr || c2 == nullptr) return 1;
  const bool a = Near(u->first, c1->first);
  const bool b = Near(u->last, c1->last);
  const bool c = Near(d->first, c2->first);
  const bool e = Near(d->last, c2->last);
  if (a && b && c != e) {
    // The figure enters cleanly from above, the crossing stroke leaves below on one side: the
    // kept block above may be the crossing stroke itself.
    std::int32_t t = q->firstRow - 1;
    while (t - 1 >= 0 && RowHasRuns(k, t - 1)) --t;
    const PSlice* top = FirstRunOfRow(k, t);
    const std::int32_t p1 = c ? top->first : top->last;
    const std::int32_t p0 = c ? c2->last : c2->first;
    if (!LineInsideKeptRuns(k, t, p1, q->lastRow, p0, t, q->firstRow - 1)) return 1;
    if (!AbsorbRows(s, k, t, q->firstRow - 1)) return 0;
    IntersectionRecord* above = q->next;
    if (above != nullptr && above->lastRow == t - 1) {
      q->next = above->next;
      q->upperCandidateRun = above->upperCandidateRun;
      q->firstRow = above->firstRow;
      q->upperSourceRun = above->upperSourceRun;
      FreeRecord(above);
    } else {
      q->firstRow = std::int16_t(t);
      q->upperCandidateRun = FirstRunOfRow(s, t);
      q->upperSourceRun = nullptr;
    }
    *absorbed = Absorbed::Upper;
  } else if (c && e && a != b) {
    std::int32_t t = q->lastRow + 1;
    while (t + 1 < k->rows && RowHasRuns(k, t + 1)) ++t;
    const PSlice* bottom = FirstRunOfRow(k, t);
    const std::int32_t p1 = a ? bottom->first : bottom->last;
    const std::int32_t p0 = a ? c1->last : c1->first;
    if (!LineInsideKeptRuns(k, t, p1, q->firstRow, p0, q->lastRow + 1, t)) return 1;
    if (!AbsorbRows(s, k, q->lastRow + 1, t)) return 0;
    if (r != nullptr && r->firstRow == t + 1) {
      r->next = q->next;
      r->upperCandidateRun = q->upperCandidateRun;
      r->firstRow = q->firstRow;
      r->upperSourceRun = q->upperSourceRun;
      FreeRecord(q);
      *current = r;
    } else {
      q->lastRow = std::int16_t(t);
      q->lowerCandidateRun = FirstRunOfRow(s, t);
      q->lowerSourceRun = nullptr;
    }
    *absorbed = Absorbed::Lower;
  }
  return 1;
}

// One side of a region seen from its kept row j: the kept run there, the source run that
// reaches the region from it, the region's row next to j and the far one, and the direction
// from j into the region.
struct RegionSide {
  std::int32_t keptRow;
  const PSlice* kept;
  const PSlice* sourceRun;
  std::int32_t nearRow;
  std::int32_t farRow;
  std::int32_t step;
  // S's run in the far row when the figure also leaves the region there, else null.
  const PSlice* farCandidate;
};

int FillAlongEdge(PPicture* s, PPicture* k, const RegionSide& side, bool leftEdge,
                  std::int32_t edge, std::int32_t extra, std::int32_t widthLimit,
                  FigureColumn column) {
  const std::int32_t j = side.keptRow;
  const std::int32_t keptEdge = leftEdge ? side.kept->first : side.kept->last;
  const std::int64_t offset = std::int64_t(keptEdge) - column(j);
  // Follow the visible edge into the region for at most 3 x limit + 1 rows.
  const std::int64_t reach = std::int64_t(side.nearRow) + side.step * 3 * std::int64_t(widthLimit);
  const std::int64_t bound = side.step > 0 ? std::min<std::int64_t>(reach, side.farRow)
                                           : std::max<std::int64_t>(reach, side.farRow);
  std::int32_t lastEdge = edge;
  std::int32_t last = j;
  for (std::int32_t m = side.nearRow; side.step * (std::int64_t(m) - bound) <= 0; m += side.step) {
    const PSlice* run = FirstRunOfRow(s, m);
    if (run == nullptr) break;
    const std::int32_t seen = leftEdge ? run->first : run->last;
    if (std::abs(seen - (column(m) + offset)) > kEdgeStray) break;
    lastEdge = seen;
    last = m;
  }
  if (last == j) return 1;
  if (extra != 0) {
    const PSlice* run = FirstRunOfRow(s, last);
    const std::int32_t x = leftEdge ? run->last - extra : run->first + extra;
    if (leftEdge ? (lastEdge < x && x < edge) : (edge < x && x < lastEdge)) lastEdge = x;
  }
  for (std::int32_t m = side.nearRow; side.step * (m - last) <= 0; m += side.step) {
    const PSlice* run = FirstRunOfRow(s, m);
    if (run == nullptr) continue;
    const std::int64_t x = ColumnOnLine(j, edge, last, lastEdge, m);
    if (leftEdge && run->first < x) {
      if (!BlackPSlice(k, run->first, m, std::int32_t(x - run->first))) return 0;
    } else if (!leftEdge && x < run->last) {
      if (!BlackPSlice(k, std::int32_t(x + 1), m, std::int32_t(run->last - x))) return 0;
    }
  }
  return 1;
}

int RebuildSide(PPicture* s, PPicture* k, const RegionSide& side, std::int32_t widthLimit,
                FigureColumn column) {
  const PSlice* u = side.kept;
  const PSlice* c1 = FirstRunOfRow(s, side.nearRow);
  if (c1 == nullptr) return 1;
  const std::int32_t dl = std::abs(u->first - c1->first);
  const std::int32_t dr = std::abs(u->last - c1->last);
  const PSlice* c2 = side.farCandidate;
  if (dl <= 2 && dr >= 3) {
    // The left edge continues into the region.
    std::int32_t edge = u->last;
    std::int32_t extra = 0;
    if (c2 != nullptr && Near(u->first, c2->first)) {
      const PSlice* run = side.sourceRun;
      while (run != nullptr && run->last <= edge) run = run->next;
      if (run != nullptr && run->first - edge < widthLimit) {
        edge = run->first;
        if (Near(u->last, c2->last)) extra = RunLength(run);
      }
    }
    return FillAlongEdge(s, k, side, true, edge, extra, widthLimit, column);
  }
  if (dl >= 3 && dr <= 2) {
    std::int32_t edge = u->first;
    std::int32_t extra = 0;
    if (c2 != nullptr && Near(u->last, c2->last) && side.sourceRun->first < u->first) {
      const PSlice* run = side.sourceRun;
      while (run->next != nullptr && run->next->first < u->first) run = run->next;
      if (edge - run->last < widthLimit) {
        edge = run->last;
        if (Near(u->first, c2->first)) extra = RunLength(run);
      }
    }
    return FillAlongEdge(s, k, side, false, edge, extra, widthLimit, column);
  }
  return 1;
}

}  // namespace

IntersectionRecord* locate_intersects(PPicture* source, PPicture* s, PPicture* k,
                                      std::int16_t firstRow, std::int16_t lastRow,
                                      bool* outOfMemory) {
  *outOfMemory = false;
  if (source == nullptr || s == nullptr || k == nullptr) return nullptr;
  IntersectionRecord* list = nullptr;
  IntersectionRecord* open = nullptr;
  bool inBlock = false;
  const auto fail = [&] {
    FreeIntersectionList(list);
    RastFail(1, "locate_intersects");
    *outOfMemory = true;
    return nullptr;
  };
  const std::int32_t first = std::max<std::int32_t>(firstRow, 0);
  const std::int32_t last = std::min<std::int32_t>(lastRow, k->rows - 1);
  for (std::int32_t i = first; i <= last; ++i) {
    const PSlice* kept = FirstRunOfRow(k, i);
    if (kept == nullptr) {
      if (inBlock) {
        // The kept block ended at i - 1: a blob that its run reaches opens a region.
        const PSlice* above = FirstRunOfRow(k, i - 1);
        const PSlice* candidate = FirstOverlappingRun(s, i, above->first, above->last);
        PSlice* sourceRun =
            candidate != nullptr ? FirstRunReaching(source, i - 1, candidate->first) : nullptr;
        if (sourceRun != nullptr) {
          open = NewRecord(&list, std::int16_t(i), kUnsetLastRow);
          if (open == nullptr) return fail();
          open->upperSourceRun = sourceRun;
          open->upperCandidateRun = const_cast<PSlice*>(candidate);
        }
        inBlock = false;
      }
      continue;
    }
    if (inBlock) continue;
    // A kept block starts at row i. First close the open region where its blob ends, opening
    // regions for further blobs met on the way.
    if (open != nullptr) {
      IntersectionRecord* current = open;
      for (std::int32_t j = open->firstRow; j < i; ++j) {
        if (current != nullptr) {
          if (!RowHasRuns(s, j)) {
            current->lastRow = std::int16_t(j - 1);
            current = nullptr;
          }
        } else if (RowHasRuns(s, j)) {
          current = NewRecord(&list, std::int16_t(j), kUnsetLastRow);
          if (current == nullptr) return fail();
        }
      }
      open = current;
    }
    inBlock = true;
    if (i == first) continue;
    // The blob just above reaches this kept run: the region ends at i - 1.
    PSlice* candidate = FirstOverlappingRun(s, i - 1, kept->first, kept->last);
    PSlice* sourceRun =
        candidate != nullptr ? FirstRunReaching(source, i, candidate->first) : nullptr;
    if (sourceRun == nullptr) continue;
    if (open == nullptr) {
      open = NewRecord(&list, kUnsetFirstRow, kUnsetLastRow);
      if (open == nullptr) return fail();
    }
    open->lowerSourceRun = sourceRun;
    open->lowerCandidateRun = candidate;
    open->lastRow = std::int16_t(i - 1);
    open = nullptr;
  }
  return list;
}

int AbsorbMergedBlocks(PPicture* s, PPicture* k, IntersectionRecord* list) {
  IntersectionRecord* previous = nullptr;
  IntersectionRecord* q = list;
  while (q != nullptr) {
    Absorbed absorbed = Absorbed::None;
    if (!AbsorbOnce(s, k, previous, &q, &absorbed)) return 0;
    // A record that grew upward is looked at again; the head is not.
    if (absorbed == Absorbed::Upper && q != list) continue;
    previous = q;
    q = q->next;
  }
  return 1;
}

void CloseIntersectionRanges(PPicture* s, std::int16_t firstRow, std::int16_t lastRow,
                             IntersectionRecord* list) {
  for (IntersectionRecord* q = list; q != nullptr; q = q->next) {
    if (q->lastRow == kUnsetLastRow) {
      std::int32_t m = q->firstRow;
      while (m <= lastRow && RowHasRuns(s, m)) ++m;
      q->lastRow = std::int16_t(m <= lastRow ? m - 1 : lastRow);
    }
    if (q->firstRow == kUnsetFirstRow) {
      std::int32_t m = q->lastRow;
      while (m >= firstRow && RowHasRuns(s, m)) --m;
      q->firstRow = std::int16_t(m >= firstRow ? m + 1 : firstRow);
    }
  }
}

int RebuildCrossingPixels(PPicture* s, PPicture* k, std::int32_t widthLimit, FigureColumn column,
                          IntersectionRecord* list) {
  for (const IntersectionRecord* q = list; q != nullptr; q = q->next) {
    // The rebuild adds only inside the region, so the kept rows around it stay as they are.
    const PSlice* keptAbove = FirstRunOfRow(k, q->firstRow - 1);
    const PSlice* keptBelow = FirstRunOfRow(k, q->lastRow + 1);
    const bool entersAbove = q->upperSourceRun != nullptr && keptAbove != nullptr;
    const bool leavesBelow = q->lowerSourceRun != nullptr && keptBelow != nullptr;
    if (entersAbove) {
      const RegionSide side{q->firstRow - 1,
                            keptAbove,
                            q->upperSourceRun,
                            q->firstRow,
                            q->lastRow,
                            +1,
                            leavesBelow ? FirstRunOfRow(s, q->lastRow) : nullptr};
      if (!RebuildSide(s, k, side, widthLimit, column)) return 0;
    }
    if (leavesBelow) {
      const RegionSide side{q->lastRow + 1,
                            keptBelow,
                            q->lowerSourceRun,
                            q->lastRow,
                            q->firstRow,
                            -1,
                            entersAbove ? FirstRunOfRow(s, q->firstRow) : nullptr};
      if (!RebuildSide(s, k, side, widthLimit, column)) return 0;
    }
  }
  return 1;
}

void FreeIntersectionList(IntersectionRecord* list) {
  while (list != nullptr) {
    IntersectionRecord* next = list->next;
    FreeRecord(list);
    list = next;
  }
}
