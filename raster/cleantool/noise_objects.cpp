#include "raster/cleantool/noise_objects.h"

#include <algorithm>
#include <cstdlib>

#include "raster/cleantool/page_layout.h"
#include "raster/picture/block_pool.h"

namespace {

constexpr std::int32_t kSeedSpecks = 30;
constexpr std::int32_t kSpreadSpecks = 15;
constexpr std::int32_t kRowLengthDivisor = 8;
constexpr std::int32_t kThinMpRatio = 200;
constexpr std::int32_t kSolidMpRatio = 250;

struct StackCell {
  StackCell* next;
  std::int32_t row, column;
};

struct NoiseLimits {
  std::int32_t minimumSide, solidLight, solidHeavy, boxPerColumn, shortPercent;
};

// Tested in page coordinates, also for an object whose x and y are still exchanged.
bool OverlapsPageBox(const PageContext* c, const scObject* o) {
  const bool swapped = o->orientation != 0;
  const std::int32_t xmin = swapped ? o->ymin : o->xmin, xmax = swapped ? o->ymax : o->xmax;
  const std::int32_t ymin = swapped ? o->xmin : o->ymin, ymax = swapped ? o->xmax : o->ymax;
  return xmin <= c->boxXmax && xmax >= c->boxXmin && ymin <= c->boxYmax && ymax >= c->boxYmin;
}

bool ShapeIsNoise(const scObject* o) {
  const std::int32_t lo = std::min(o->width, o->height), hi = std::max(o->width, o->height);
  return lo < 3 || hi / lo < 4;
}

bool IsNoise(const scObject* o, std::int32_t solidLimit, bool mostlyDots, const NoiseLimits& limits) {
  if (o->mpRatio > solidLimit) return false;
  if (mostlyDots) return o->mass < 6;
  if (o->mpRatio < solidLimit) return ShapeIsNoise(o);
  if (o->width < limits.minimumSide || o->height < limits.minimumSide) return false;
  if (std::int64_t(o->width) * o->height / std::max<std::int32_t>(o->numcolumns, 1) >= limits.boxPerColumn)
    return false;
  if (o->pctShort < limits.shortPercent) return false;
  return ShapeIsNoise(o);
}

void RestoreRowOrientation(TextRow* row) {
  if (!row->swapped) return;
  TransposeRow(row);
  for (scObject* m = row->members; m != nullptr; m = m->next) TransposeObject(m);
}

// Letters read along a row: at least this many make the row text.
constexpr std::int32_t kLeastLetters = 3;
// A letter's height across its row, at least a 50th of an inch (a few points of type), and its
// length along the row within this factor of that either way: specks are smaller, the pieces of
// a broken scan line or rule longer, a row of bare bars (streaks across the row) narrower.
constexpr std::int32_t kLetterFraction = 50;
constexpr std::int32_t kLetterShape = 4;

// A row of letter-sized objects, whichever way it reads (the row in page coordinates): most of
// its members are letters across its direction.
bool IsRowOfLetters(const PageContext* c, const TextRow* row) {
  const bool alongX = row->width >= row->height;
  const std::int32_t least = std::max(c->dpi / kLetterFraction, 3);
  std::int32_t letters = 0, members = 0;
  for (const scObject* m = row->members; m != nullptr; m = m->next) {
    const std::int32_t across = alongX ? m->height : m->width, along = alongX ? m->width : m->height;
    ++members;
    if (across >= least && along <= kLetterShape * std::int64_t(across) &&
        across <= kLetterShape * std::int64_t(along))
      ++letters;
  }
  return letters >= kLeastLetters && 2 * letters >= members;
}

// Verdict on a row leaving the page box: 2 or 3 keep it, 0 drops its thin members. Rows of
// letters in any orientation are text (a credit printed on its side in the margin).
std::int32_t RowVerdict(PageContext* c, TextRow* row) {
  if (IsRowOfLetters(c, row)) return 2;
  const std::int32_t charlow = c->rowStatistics[kCharLow];
  const bool outsideAcross = row->ymax <= c->boxYmin || row->ymin >= c->boxYmax;
  if ((row->nbig <= 1 || row->height <= row->width) && outsideAcross) {
    std::int64_t widths = 0, gaps = 0;
    std::int32_t tall = 0;
    const scObject* previous = nullptr;
    for (const scObject* m = row->members; m != nullptr; m = m->next) {
      if (m->height >= charlow && m->mass >= std::int64_t(m->width) * m->height / 2) return 2;
      widths += m->width;
      gaps += m->xmin - (previous != nullptr ? previous->xmax : m->xmin);
      tall += m->height >= charlow ? 1 : 0;
      previous = m;
    }
    if (widths > gaps && (tall > 1 || widths >= row->height / kRowLengthDivisor)) return 2;
  }
  return RowJoinsNeighbour(c, row) ? 3 : 0;
}

void JudgeRowsLeavingPageBox(PageContext* c) {
  for (std::int32_t i = 0; i < c->rowCount; ++i) {
    TextRow* row = c->rowArray[i];
    RestoreRowOrientation(row);
    const std::int32_t hw = row->width / 2, hh = row->height / 2;
    if (c->boxXmin - row->xmin <= hw && row->xmax - c->boxXmax <= hw && c->boxYmin - row->ymin <= hh &&
        row->ymax - c->boxYmax <= hh)
      continue;
    if (RowVerdict(c, row) != 0) continue;
    std::int32_t limit = kThinMpRatio;
    for (const scObject* m = row->members; m != nullptr; m = m->next)
      if (m->mpRatio >= kThinMpRatio) limit = c->thickStroke;
    for (scObject* m = row->members; m != nullptr; m = m->next)
      if (m->mpRatio < limit) m->mark = kClassRejected;
  }
}

// A thin rule lying just outside one side of the page box: a frame line, kept.
bool IsFrameLine(const PageContext* c, const scObject* o) {
  const std::int32_t near = c->dpi / 6, thin = c->dpi / 20;
  if (o->width > 10 * std::int64_t(o->height) && o->width > c->dpi && o->height <= thin) {
    const std::int32_t above = c->boxYmin - o->ymax, below = o->ymin - c->boxYmax;
    return (above >= 0 && above < near) || (below >= 0 && below < near);
  }
  if (o->height > 10 * std::int64_t(o->width) && o->height > c->dpi && o->width <= thin) {
    const std::int32_t left = c->boxXmin - o->xmax, right = o->xmin - c->boxXmax;
    return (left >= 0 && left < near) || (right >= 0 && right < near);
  }
  return false;
}

}  // namespace

std::int32_t SpeckSize(std::int32_t dpi) { return dpi >= 360 ? dpi / 60 : 5; }

std::int32_t flagNoisyGrids(PageContext* context) {
  CellGrid& grid = context->grid;
  if (grid.lists == nullptr) return 0;
  BlockPool* pool = AllocPool(sizeof(StackCell), "flagNoisyGrids");
  if (pool == nullptr) return 0;
  std::int32_t flagged = 0;
  bool exhausted = false;
  for (std::int32_t r = 0; r < grid.rows && !exhausted; ++r) {
    for (std::int32_t k = 0; k < grid.columns && !exhausted; ++k) {
      const CellList& seed = grid.lists[std::int64_t(r) * grid.columns + k];
      if (seed.flag != 0 || seed.counter < kSeedSpecks) continue;
      auto* top = static_cast<StackCell*>(GetPoolElement(pool));
      if (top == nullptr) break;
      *top = StackCell{nullptr, r, k};
      while (top != nullptr) {
        StackCell* cell = top;
        top = top->next;
        CellList& list = grid.lists[std::int64_t(cell->row) * grid.columns + cell->column];
        const std::int32_t row = cell->row, column = cell->column;
        PutPoolElement(pool, cell);
        if (list.flag != 0) continue;
        list.flag = 1;
        ++flagged;
        for (std::int32_t dr = -1; dr <= 1; ++dr) {
          for (std::int32_t dk = -1; dk <= 1; ++dk) {
            const std::int32_t nr = row + dr, nk = column + dk;
            if ((dr == 0 && dk == 0) || nr < 0 || nk < 0 || nr >= grid.rows || nk >= grid.columns) continue;
            const CellList& n = grid.lists[std::int64_t(nr) * grid.columns + nk];
            if (n.flag != 0 || n.counter < kSpreadSpecks) continue;
            auto* push = static_cast<StackCell*>(GetPoolElement(pool));
            if (push == nullptr) {
              exhausted = true;
              continue;
            }
            *push = StackCell{top, nr, nk};
            top = push;
          }
        }
      }
    }
  }
  FreePool(pool);
  return flagged;
}

void NoiseScan(PageContext* context) {
  const bool low = context->dpi < 300;
  const NoiseLimits limits = low ? NoiseLimits{10, 50, 66, 33, 40} : NoiseLimits{15, 75, 100, 50, 35};
  const std::int32_t heavyMass = std::int32_t(float(context->dpi - 100) / 10.0f + 30.0f);
  if (flagNoisyGrids(context) == 0) return;
  const std::int32_t speck = SpeckSize(context->dpi);
  const CellGrid& grid = context->grid;
  for (std::int32_t i = 0; i < grid.cellCount; ++i) {
    if (grid.lists[i].flag == 0) continue;
    std::int32_t dots = 0, specks = 0;
    for (const scObject* o = grid.lists[i].head; o != nullptr; o = o->next) {
      if (o->mass == 1) ++dots;
      else if (std::max(o->width, o->height) < speck) ++specks;
    }
    const bool mostlyDots = dots >= 5 * std::int64_t(specks);
    for (scObject* o = grid.lists[i].head; o != nullptr; o = o->next) {
      if (o->mark != kClassNone) continue;
      const std::int32_t solidLimit = o->mass > heavyMass ? limits.solidHeavy : limits.solidLight;
      if (IsNoise(o, solidLimit, mostlyDots, limits)) o->mark = kClassNoise;
    }
  }
}

std::int32_t RowJoinsNeighbour(PageContext* context, const TextRow* row) {
  const PageContext* c = context;
  const std::int32_t h = row->height, e = 9 * c->rowStatistics[kCharHeight];
  if (h < c->rowStatistics[kCharLow]) return 0;
  const bool beyondRight = row->xmax > c->boxXmax;
  const TextRow* nearest = nullptr;
  std::int64_t best = c->boxXmax;
  for (std::int32_t i = 0; i < c->rowCount; ++i) {
    const TextRow* r = c->rowArray[i];
    if (r == row || r->xmin < c->boxXmin || r->xmax > c->boxXmax) continue;
    if (r->ymin > row->ymax || r->ymax < row->ymin) continue;
    const std::int32_t larger = std::max(r->height, h), diff = std::abs(r->height - h);
    const bool similar = diff <= larger / 4 ||
                         (diff <= larger / 3 && (std::abs(r->topline - row->topline) <= e ||
                                                 std::abs(r->baseline - row->baseline) <= e));
    if (!similar) continue;
    const std::int64_t distance = beyondRight ? row->xmin - r->xmax : r->xmin - row->xmax;
    if (distance < best) {
      best = distance;
      nearest = r;
    }
  }
  if (nearest == nullptr) return 0;
  if (beyondRight) {
    if (nearest->xmax < c->boxXmax - e || row->xmin - nearest->xmax > e) return 0;
  } else if (nearest->xmin > c->boxXmin + e || nearest->xmin - row->xmax > e) {
    return 0;
  }
  const std::int32_t overlap = std::min(row->ymax, nearest->ymax) - std::max(row->ymin, nearest->ymin);
  return overlap > std::int32_t(h * 0.75) ? 1 : 0;
}

std::int32_t BorderObjects(PageContext* context) {
  PageContext* c = context;
  if (c->boxXmax <= c->boxXmin || c->boxYmax <= c->boxYmin) return 0;
  for (std::int32_t i = 0; i < c->objectCount; ++i) {
    scObject* o = c->objectArray[i];
    if (o->mark == kClassNone && (o->height > c->threeQuarterInch || o->width > c->threeQuarterInch) &&
        NearPageBox(c, o))
      o->mark = kClassKept;
  }
  if (c->graphics == 0) JudgeRowsLeavingPageBox(c);
  for (std::int32_t i = 0; i < c->objectCount; ++i) {
    scObject* o = c->objectArray[i];
    if (o->mark == kClassRejected) continue;
    if (OverlapsPageBox(c, o)) continue;
    const std::int32_t lo = std::min(o->width, o->height), hi = std::max(o->width, o->height);
    if (o->mark == kClassKept && hi <= 10 * std::int64_t(lo)) continue;
    if (o->orientation) TransposeObject(o);
    std::uint8_t mark = kClassRejected;
    if (o->mark != kClassDotted && IsFrameLine(c, o)) mark = kClassLarge;
    if (o->mpRatio >= kSolidMpRatio) mark = kClassKept;
    o->mark = mark;
  }
  return 1;
}
