#include "raster/cleantool/text_rows.h"

#include <algorithm>
#include <cstring>

#include "raster/cleantool/cell_objects.h"
#include "raster/cleantool/page_layout.h"
#include "raster/picture/block_pool.h"
#include "raster/rastedit/rast_drawing.h"
#include "raster/rastedit/rast_images.h"
#include "raster/rastedit/rast_transforms.h"
#include "raster/picture/scratch_heap.h"

namespace {

constexpr std::int32_t kTraceGrowth = 100;
constexpr std::int32_t kBlockSnap = 32;

void ScratchFree(void* block) {
  if (block != nullptr && RastScratchHeap != nullptr) HeapFree(RastScratchHeap, 0, block);
}

std::int32_t Statistic(const PageContext* context, RowStatistic which) {
  return context->rowStatistics[which];
}

// Reads an object or a row along the trace axis (a) and across it (c).
struct TraceAxis {
  bool horizontal;
  std::int32_t a0(const scObject* o) const { return horizontal ? o->xmin : o->ymin; }
  std::int32_t a1(const scObject* o) const { return horizontal ? o->xmax : o->ymax; }
  std::int32_t c0(const scObject* o) const { return horizontal ? o->ymin : o->xmin; }
  std::int32_t c1(const scObject* o) const { return horizontal ? o->ymax : o->xmax; }
  std::int32_t size(const scObject* o) const { return horizontal ? o->height : o->width; }
  std::int32_t& a0(TextRow* r) const { return horizontal ? r->xmin : r->ymin; }
  std::int32_t& a1(TextRow* r) const { return horizontal ? r->xmax : r->ymax; }
  std::int32_t& c0(TextRow* r) const { return horizontal ? r->ymin : r->xmin; }
  std::int32_t& c1(TextRow* r) const { return horizontal ? r->ymax : r->xmax; }
  // Cell-grid query of a box given along and across.
  int Query(const PageContext* context, std::int32_t along0, std::int32_t along1,
            std::int32_t across0, std::int32_t across1, ObjectArray* array) const {
    if (horizontal) {
      return GetCellObjects(&context->grid, along0, across0, along1, across1, 0, array, 0,
                            kTracingClassMask);
    }
    return GetCellObjects(&context->grid, across0, along0, across1, along1, 0, array, 0,
                          kTracingClassMask);
  }
};

void SetRowSize(TextRow* row) {
  row->width = row->xmax - row->xmin + 1;
  row->height = row->ymax - row->ymin + 1;
}

// Entry n of the trace array is about to be stored; keeps room for it and the closing null.
bool TraceRoom(PageContext* context, std::int32_t n) {
  if (n < context->traceCapacity - 1) return true;
  const std::int64_t capacity = std::int64_t(context->traceCapacity) + kTraceGrowth;
  void** grown = capacity > INT32_MAX
                     ? nullptr
                     : static_cast<void**>(HeapAlloc(context->heap, 0, std::size_t(capacity) * sizeof(void*)));
  if (grown != nullptr) {
    std::memcpy(grown, context->traceArray, std::size_t(context->traceCapacity) * sizeof(void*));
  }
  HeapFree(context->heap, 0, context->traceArray);
  context->traceArray = grown;
  context->traceCapacity = grown != nullptr ? std::int32_t(capacity) : 0;
  return grown != nullptr;
}

struct TraceParameters {
  std::int32_t reach, tallest, big, massThreshold, gapTolerance, thickStroke;
  bool Significant(const scObject* o) const {
    return o->width >= big || o->height >= big || (o->mass >= massThreshold && o->mpRatio >= thickStroke);
  }
};

// One search direction of a trace: sweeps until a sweep adds no significant member, counting the
// entries in n. False when the trace array could not grow or the query failed.
bool TraceDirection(PageContext* context, const TraceAxis& axis, const TraceParameters& p,
                    TextRow* row, ObjectArray* array, std::int32_t& n, bool forward) {
  std::int32_t limit = forward ? axis.a0(row) : axis.a1(row);
  for (;;) {
    const std::int32_t lo = forward ? limit : axis.a0(row) - p.reach;
    const std::int32_t hi = forward ? axis.a1(row) + p.reach : limit;
    if (axis.Query(context, lo, hi, axis.c0(row) - p.reach, axis.c1(row), array) == 0) return false;
    bool significantAdded = false;
    for (std::int32_t pickCount = 0; pickCount < array->count; ++pickCount) {
      scObject* pick = nullptr;
      for (std::int32_t i = 0; i < array->count; ++i) {
        scObject* o = array->items[i];
        if (o->mark & kInTraceBit) continue;
        const std::int32_t gap = std::max(axis.c0(o) - axis.c1(row), axis.c0(row) - axis.c1(o));
        if (gap > p.gapTolerance) continue;
        const std::int32_t size = axis.size(o);
        if (size > p.tallest) {
          if (o->mark != kClassNoise) o->mark = kClassLarge;
          continue;
        }
        const bool beyond = forward ? axis.a0(o) > axis.a0(row) : axis.a1(o) < axis.a1(row);
        if (!beyond) continue;
        const std::int32_t overlap = std::min(axis.c1(row), axis.c1(o)) - std::max(axis.c0(row), axis.c0(o));
        const bool eligible = size < p.big ? o->mark != kClassNoise : overlap >= (2 * size) / 5;
        if (!eligible) continue;
        if (pick == nullptr || (forward ? axis.a0(o) < axis.a0(pick) : axis.a1(o) > axis.a1(pick))) pick = o;
      }
      if (pick == nullptr) break;
      if (!TraceRoom(context, n)) return false;
      context->traceArray[n++] = pick;
      pick->mark |= kInTraceBit;
      const std::int32_t size = axis.size(pick);
      const std::int32_t overlap = std::min(axis.c1(row), axis.c1(pick)) - std::max(axis.c0(row), axis.c0(pick));
      if (overlap >= (2 * size) / 5 && size >= p.big) {
        axis.c0(row) = std::min(axis.c0(row), axis.c0(pick));
        axis.c1(row) = std::max(axis.c1(row), axis.c1(pick));
      }
      axis.a0(row) = std::min(axis.a0(row), axis.a0(pick));
      axis.a1(row) = std::max(axis.a1(row), axis.a1(pick));
      SetRowSize(row);
      if (p.Significant(pick)) {
        significantAdded = true;
        limit = forward ? axis.a0(pick) : axis.a1(pick);
      }
    }
    if (!significantAdded) return true;
  }
}

std::int32_t TraceRowAlong(PageContext* context, TextRow* row, scObject* seed, bool horizontal,
                           std::int32_t* closePairs) {
  *closePairs = 0;
  // Room for the seed and the closing null, whatever the page's width gave the array.
  if (context->traceArray == nullptr || !TraceRoom(context, 1)) return 0;
  ObjectArray* array = GetObjectList(context);
  if (array == nullptr) return 0;
  const TraceAxis axis{horizontal};
  const std::int32_t h = axis.size(seed);
  const std::int32_t halfHigh = Statistic(context, kHalfHigh), charLow = Statistic(context, kCharLow);
  const std::int32_t thirdLow = Statistic(context, kThirdLow);
  TraceParameters p;
  p.reach = std::min(2 * h, context->dpi / 7);
  p.tallest = std::int32_t(3.5 * h);
  p.big = std::max(h >> 1, (halfHigh + charLow) / 2);
  p.massThreshold = 2 * thirdLow * thirdLow / 3;
  p.gapTolerance = context->dpi / 100;
  p.thickStroke = context->thickStroke;

  *row = TextRow{};
  row->xmin = seed->xmin;
  row->ymin = seed->ymin;
  row->xmax = seed->xmax;
  row->ymax = seed->ymax;
  SetRowSize(row);
  void** trace = context->traceArray;
  trace[0] = seed;
  seed->mark |= kInTraceBit;
  std::int32_t n = 1;
  bool ok = TraceDirection(context, axis, p, row, array, n, false);
  if (ok) {
    std::reverse(context->traceArray, context->traceArray + n);
    ok = TraceDirection(context, axis, p, row, array, n, true);
  }
  ReleaseObjectList(array);
  if (!ok) {
    // Without a trace array the entries keep their mark; after a failed query they are cleared.
    for (std::int32_t i = 0; context->traceArray != nullptr && i < n; ++i) {
      static_cast<scObject*>(context->traceArray[i])->mark &= std::uint8_t(~kInTraceBit);
    }
    return 0;
  }
  trace = context->traceArray;
  trace[n] = nullptr;
  row->nmembers = n;
  SetRowSize(row);
  const std::int32_t across = axis.c1(row) - axis.c0(row) + 1;
  std::int32_t significant = 0;
  const scObject* previous = nullptr;
  for (std::int32_t i = 0; i < n; ++i) {
    auto* o = static_cast<scObject*>(trace[i]);
    o->mark &= std::uint8_t(~kInTraceBit);
    if (o->width < p.big && o->height < p.big && o->mpRatio < p.thickStroke) continue;
    if (previous != nullptr && axis.a0(o) - axis.a1(previous) < across) ++*closePairs;
    previous = o;
    ++significant;
  }
  row->nbig = significant;
  return significant;
}

// Frees what MakeRowsMask made that is not kept: the blank mask and every reduced picture.
void DropMaskPictures(PageContext* context, TPicture* mask) {
  if (mask != nullptr) rastFreeImage(mask);
  for (scObjectSet* set = context->rowMaskSets; set != nullptr; set = set->next) {
    if (set->picture != nullptr) rastFreeImage(set->picture);
    set->picture = nullptr;
  }
}

void InsertByXmin(TextRow* row, scObject* object) {
  scObject* before = row->members;
  scObject* after = nullptr;
  while (before != nullptr && before->xmin <= object->xmin) {
    after = before;
    before = before->next;
  }
  object->prev = after;
  object->next = before;
  if (after != nullptr) {
    after->next = object;
  } else {
    row->members = object;
  }
  if (before != nullptr) before->prev = object;
}

}  // namespace

std::int32_t RowsMaskLevel(std::int32_t dpi) { return dpi <= 400 ? 3 : 4; }

int MakeRowsMask(PageContext* context) {
  TPicture* mask = rastAllocRegisterImage(context->picture);
  if (mask == nullptr) return 0;
  const std::int32_t lower = context->minimumObjectSize, upper = context->threeQuarterInch;
  for (std::int32_t i = 0; i < context->objectCount; ++i) {
    const scObject* o = context->objectArray[i];
    if (o->mark != kClassNone && o->mark != kClassDotted) continue;
    const bool sized = (o->height >= lower && o->height < upper) || (o->width >= lower && o->width < upper);
    if (!sized) continue;
    const geoBox box{double(o->xmin), double(o->ymin), double(o->xmax), double(o->ymax)};
    if (rastDrawFilledRectangle(mask, &box, context->drawing) != 1) {
      rastFreeImage(mask);
      return 0;
    }
  }
  const std::int32_t level = RowsMaskLevel(context->dpi);
  const double factor = 1.0 / double(1 << level);
  TPicture* reduced = rastScaleImage(mask, factor, factor, 1);
  if (reduced == nullptr) {
    rastFreeImage(mask);
    return 0;
  }
  auto* set = static_cast<scObjectSet*>(ScratchAllocZeroed(1, sizeof(scObjectSet)));
  if (set == nullptr) {
    rastFreeImage(reduced);
    rastFreeImage(mask);
    return 0;
  }
  set->picture = reduced;
  set->level = level;
  context->rowMaskSets = set;
  int ok = GrabObjectSetLevel(set);
  scObjectSet* blocks = ok ? AddObjectSetLevel(set, level + 1) : nullptr;
  ok = blocks != nullptr && blocks->grab != nullptr;
  if (ok) {
    context->rowAreas = set->objects;
    context->blockAreas = blocks->objects;
  }
  DropMaskPictures(context, mask);
  return ok ? 1 : 0;
}

int SetRowStatistics(PageContext* context) {
  const std::int32_t minimum = context->minimumObjectSize, dpi = context->dpi;
  std::int32_t horizontalVotes = 0, verticalVotes = 0;
  for (auto* o = static_cast<scObject*>(context->rowAreas); o != nullptr; o = o->next) {
    if (o->width <= minimum || o->height <= minimum) continue;
    if (o->width > 1.5 * o->height) {
      ++horizontalVotes;
    } else if (o->height > 1.5 * o->width) {
      ++verticalVotes;
    }
  }
  const bool byHeight = horizontalVotes >= verticalVotes;
  std::int32_t* histogram = context->workA;
  std::fill_n(histogram, dpi, 0);
  ObjectArray* array = GetObjectList(context);
  if (array == nullptr) return 0;
  // A page box that is the whole page counts every filed object; a narrowed one only the
  // unclassified objects wholly inside it.
  const bool wholePage = context->boxXmin == 0 && context->boxYmin == 0 &&
                         context->boxXmax == context->width - 1 && context->boxYmax == context->height - 1;
  const int ok = wholePage
                     ? GetCellObjects(&context->grid, 0, 0, context->width - 1, context->height - 1, 0, array, 0, 0xff)
                     : GetCellObjects(&context->grid, context->boxXmin, context->boxYmin, context->boxXmax,
                                      context->boxYmax, 0, array, 1, 0);
  for (std::int32_t i = 0; ok && i < array->count; ++i) {
    const scObject* o = array->items[i];
    const std::int32_t v = byHeight ? o->height : o->width;
    if (v >= minimum && v < dpi) ++histogram[v];
  }
  ReleaseObjectList(array);
  if (!ok) return 0;
  SmoothHistogramPeaks(histogram, context->workB, dpi, std::max(dpi / 100, 2));
  std::int32_t p[5], w[5];
  for (int i = 0; i < 5; ++i) p[i] = TakeHistogramPeak(histogram, dpi, &w[i]);
  std::int32_t d = p[0], f = p[0];
  if (p[1] != 0 && w[0] <= 2 * w[1]) {
    d = std::min(p[0], p[1]);
    f = std::max(p[0], p[1]);
  }
  if (f > 2 * d && d <= dpi / 20) {
    d = (f + d) / 2;
  } else {
    std::int32_t current = f <= 3 * d ? f : d;
    for (int i = 2; i < 5; ++i) {
      if (p[i] > current && p[i] < 3 * d) current = p[i];
    }
    f = current;
  }
  if (d > 20 || d < minimum) d = 20;
  const std::int32_t t = d + 15 < 30 ? 2 : (d + 15) / 10;
  const std::int32_t big = std::max(f, 3 * d);
  const std::int32_t h = 2 * (t / 3);
  const std::int32_t values[kRowStatistics] = {d,         d - t,     d + t,     big,   big - t,   big + t,
                                               d / 3,     d / 3 - h, d / 3 + h, d / 2, d / 2 - h, d / 2 + h};
  std::copy(values, values + kRowStatistics, context->rowStatistics);
  return 1;
}

int ClassifyRowObject(const PageContext* context, const scObject* object) {
  const std::int32_t m = std::min(object->width, object->height);
  const std::int32_t big = std::max(object->width, object->height);
  const std::int64_t box = std::int64_t(object->width) * object->height;
  if (big > 2 * m && m > 2 * Statistic(context, kCharHeight) && object->mass < box / 4) return 6;
  if (big <= Statistic(context, kBigHigh)) return 4;
  if (big <= 20 * m && (m >= Statistic(context, kCharLow) || big <= 5 * m)) return 4;
  if (2 * std::int64_t(object->mass) < box && m > Statistic(context, kThirdHigh)) return 4;
  return 5;
}

int FindAreaRows(PageContext* context) {
  const std::int32_t cell = std::max(context->dpi / 5, 1);
  const std::int64_t columns = (std::int64_t(context->width) + cell + 199) / cell;
  const std::int64_t rows = (std::int64_t(context->height) + cell + 199) / cell;
  auto* lists = static_cast<CellList*>(ScratchAllocZeroed(std::size_t(columns * rows), sizeof(CellList)));
  if (lists == nullptr) return 0;
  const CellGrid grid{cell, cell, std::int32_t(columns), std::int32_t(rows), std::int32_t(columns * rows), lists};
  auto* area = static_cast<scObject*>(context->rowAreas);
  while (area != nullptr) {
    scObject* next = area->next;
    const std::int64_t cx = std::min<std::int64_t>(std::max(area->xmin, 0) / cell, columns - 1);
    const std::int64_t cy = std::min<std::int64_t>(std::max(area->ymin, 0) / cell, rows - 1);
    CellList* list = &lists[cy * columns + cx];
    area->next = list->head;
    if (list->head != nullptr) list->head->prev = area;
    area->prev = reinterpret_cast<scObject*>(list);
    list->head = area;
    area = next;
  }
  context->rowAreas = nullptr;
  const std::int32_t minimum = context->minimumObjectSize;
  for (;;) {
    scObject* block = nullptr;
    for (auto* o = static_cast<scObject*>(context->blockAreas); o != nullptr; o = o->next) {
      if (block == nullptr || o->mass > block->mass) block = o;
    }
    if (block == nullptr || block->mass == 0) break;
    ObjectArray* array = GetObjectList(context);
    if (array == nullptr) break;
    if (context->boxXmax - block->xmax < kBlockSnap) block->xmax = context->boxXmax;
    if (context->boxYmax - block->ymax < kBlockSnap) block->ymax = context->boxYmax;
    std::int64_t widthSum = 0, heightSum = 0;
    GetCellObjects(&grid, block->xmin, block->ymin, block->xmax, block->ymax, 0, array, 1, 0);
    for (std::int32_t i = 0; i < array->count; ++i) {
      const scObject* o = array->items[i];
      if (o->width <= minimum || o->height <= minimum || ClassifyRowObject(context, o) != 4) continue;
      widthSum += o->width;
      heightSum += o->height;
    }
    ReleaseObjectList(array);
    SeedAreaRows(context, block, widthSum >= heightSum);
    SeedAreaRows(context, block, widthSum < heightSum);
    block->mass = 0;
  }
  ScratchFree(lists);
  return 1;
}

int SeedAreaRows(PageContext* context, scObject* area, int horizontal) {
  const CellGrid& grid = context->grid;
  if (grid.lists == nullptr) return 1;
  const std::int32_t firstColumn = std::max(area->xmin / grid.cellWidth, 0);
  const std::int32_t lastColumn = std::min(area->xmax / grid.cellWidth, grid.columns - 1);
  const std::int32_t firstRow = std::max(area->ymin / grid.cellHeight, 0);
  const std::int32_t lastRow = std::min(area->ymax / grid.cellHeight, grid.rows - 1);
  const std::int32_t bigLow = Statistic(context, kBigLow), charLow = Statistic(context, kCharLow);
  const std::int32_t bigHigh = Statistic(context, kBigHigh), charHeight = Statistic(context, kCharHeight);
  const std::int32_t upper[3] = {bigLow, charLow, charLow};
  const std::int32_t lower[3] = {bigLow, charLow, charLow < 22 ? 10 : charLow / 2};
  for (int pass = 0; pass < 3; ++pass) {
    for (std::int32_t cy = firstRow; cy <= lastRow; ++cy) {
      for (std::int32_t cx = firstColumn; cx <= lastColumn; ++cx) {
        const CellList* list = &grid.lists[std::int64_t(cy) * grid.columns + cx];
        const scObject* previousSeed = nullptr;
        for (;;) {
          scObject* best = nullptr;
          for (scObject* o = list->head; o != nullptr; o = o->next) {
            if (o->mark != kClassNone) continue;
            if (o->xmin < area->xmin || o->xmin >= area->xmax || o->ymin < area->ymin || o->ymin >= area->ymax) continue;
            const std::int32_t size = horizontal ? o->height : o->width;
            const std::int32_t along = horizontal ? o->width : o->height;
            const std::int32_t m = std::min(o->width, o->height), big = std::max(o->width, o->height);
            if (size > 2 * bigHigh ||
                (big > 2 * m && m > 2 * charHeight && o->mass < std::int64_t(o->width) * o->height / 4)) {
              o->mark = kClassLarge;
              continue;
            }
            const bool qualifies = size >= upper[pass] || (size >= lower[pass] && o->mpRatio >= 100);
            if (!qualifies || along / 16 >= size) continue;
            const std::int32_t pos = horizontal ? o->xmin : o->ymin;
            if (best == nullptr || pos < (horizontal ? best->xmin : best->ymin)) best = o;
          }
          if (best == nullptr || best == previousSeed) break;
          previousSeed = best;
          TraceRow(context, best, horizontal);
        }
      }
    }
  }
  return 1;
}

TextRow* TraceRow(PageContext* context, scObject* seed, int horizontal) {
  TextRow record;
  std::int32_t closePairs = 0;
  std::int32_t count = horizontal ? TraceRowHorizontal(context, &record, seed, &closePairs)
                                  : TraceRowVertical(context, &record, seed, &closePairs);
  int along = horizontal;
  const std::int32_t s = horizontal ? seed->width : seed->height;
  if ((count == 0 || ((count == 1 || closePairs == 0) && s <= Statistic(context, kBigHigh))) &&
      s >= Statistic(context, kCharLow)) {
    std::int32_t otherPairs = 0;
    const std::int32_t other = horizontal ? TraceRowVertical(context, &record, seed, &otherPairs)
                                          : TraceRowHorizontal(context, &record, seed, &otherPairs);
    if (other > 1) {
      along = !horizontal;
      count = other;
    } else if (other == 0) {
      count = horizontal ? TraceRowHorizontal(context, &record, seed, &closePairs)
                         : TraceRowVertical(context, &record, seed, &closePairs);
    } else {
      count = other;
    }
  }
  if (count <= 0 || context->traceArray == nullptr) return nullptr;
  auto* row = static_cast<TextRow*>(ScratchAllocZeroed(1, sizeof(TextRow)));
  if (row == nullptr) return nullptr;
  *row = record;
  row->prev = nullptr;
  row->next = context->rows;
  if (context->rows != nullptr) context->rows->prev = row;
  context->rows = row;
  ++context->rowCount;
  row->horizontal = along ? 1 : 0;
  row->members = static_cast<scObject*>(context->traceArray[0]);
  scObject* last = nullptr;
  for (void** t = context->traceArray; *t != nullptr; ++t) {
    auto* o = static_cast<scObject*>(*t);
    o->mark = kClassKept;
    UnlinkCellObject(o);
    o->prev = last;
    if (last != nullptr) last->next = o;
    last = o;
  }
  return row;
}

std::int32_t TraceRowHorizontal(PageContext* context, TextRow* row, scObject* seed,
                                std::int32_t* closePairs) {
  return TraceRowAlong(context, row, seed, true, closePairs);
}

std::int32_t TraceRowVertical(PageContext* context, TextRow* row, scObject* seed,
                              std::int32_t* closePairs) {
  return TraceRowAlong(context, row, seed, false, closePairs);
}

int SetRowLines(PageContext* context, TextRow* row) {
  const std::int32_t c = context->dpi / 200;
  const std::int32_t n = row->height + 2 * c + 12;
  std::int32_t* histogram = context->workA;
  std::int32_t* buffer = context->workB;
  const bool own = n > context->dpi;
  if (own) {
    histogram = static_cast<std::int32_t*>(ScratchAllocZeroed(std::size_t(n) + c + 1, sizeof(std::int32_t)));
    buffer = static_cast<std::int32_t*>(ScratchAllocZeroed(std::size_t(n) + c + 1, sizeof(std::int32_t)));
    if (histogram == nullptr || buffer == nullptr) {
      ScratchFree(histogram);
      ScratchFree(buffer);
      return 0;
    }
  }
  std::fill_n(histogram, n, 0);
  for (const scObject* m = row->members; m != nullptr; m = m->next) {
    if (m->height >= context->minimumObjectSize && m->height < n) histogram[m->height] += m->width;
  }
  SmoothHistogramPeaks(histogram, buffer, n, c);
  std::int32_t w0 = 0, w1 = 0;
  const std::int32_t p0 = TakeHistogramPeak(histogram, n, &w0);
  const std::int32_t p1 = TakeHistogramPeak(histogram, n, &w1);
  std::int32_t textHeight = p0;
  const double tallLimit = double(Statistic(context, kCharHigh)) * row->height / (2.0 * Statistic(context, kCharHeight));
  if (p1 < p0 && p0 > tallLimit && p1 > p0 / 2 && w1 > w0 / 4) textHeight = p1;
  row->textheight = textHeight;
  // Index n is reachable by a member's bottom; it is kept clear but, as the rest, only the first
  // n entries take part in the peaks.
  std::fill_n(histogram, n + 1, 0);
  for (const scObject* m = row->members; m != nullptr; m = m->next) {
    if (m->height < textHeight - c - 1 || m->height > textHeight + c + 1) continue;
    const std::int32_t i0 = m->ymin - row->ymin + c + 2, i1 = m->ymax - row->ymin + c + 2;
    if (i0 < 0 || i1 > n) continue;
    histogram[i0] += m->width;
    histogram[i1] += m->width;
  }
  SmoothHistogramPeaks(histogram, buffer, n, c + 1);
  std::int32_t v = 0;
  const std::int32_t q0 = TakeHistogramPeak(histogram, n, &v);
  const std::int32_t q1 = TakeHistogramPeak(histogram, n, &v);
  row->topline = std::min(q0, q1) + row->ymin - (c + 2);
  row->baseline = std::max(q0, q1) + row->ymin - (c + 2);
  if (own) {
    ScratchFree(histogram);
    ScratchFree(buffer);
  }
  return 1;
}

int BuildTextRows(PageContext* context) {
  if (MakeRowsMask(context) == 0 || SetRowStatistics(context) == 0 || FindAreaRows(context) == 0) return 0;
  if (context->rowCount == 0) return 1;
  auto* rows = static_cast<TextRow**>(ScratchAllocZeroed(std::size_t(context->rowCount), sizeof(TextRow*)));
  if (rows == nullptr) return 0;
  context->rowArray = rows;
  std::int32_t i = 0;
  for (TextRow* row = context->rows; row != nullptr && i < context->rowCount; row = row->next) {
    rows[i++] = row;
    if (row->horizontal == 0) {
      TransposeRow(row);
      for (scObject* m = row->members; m != nullptr; m = m->next) TransposeObject(m);
    }
    SetRowLines(context, row);
  }
  return 1;
}

int CompleteRow(PageContext* context, TextRow* row, std::int32_t targetHeight) {
  ObjectArray* array = GetObjectList(context);
  if (array == nullptr) return 0;
  if (targetHeight > 0) {
    const std::int32_t e = (targetHeight - row->height) / 2;
    const std::int32_t lo = row->swapped ? context->boxXmin : context->boxYmin;
    const std::int32_t hi = row->swapped ? context->boxXmax : context->boxYmax;
    row->ymin = std::max(row->ymin - e, lo);
    row->ymax = std::min(row->ymax + e, hi);
    row->fitcode = 3;
  } else {
    const std::int32_t h = row->textheight, q = h >> 2;
    const std::int32_t above = row->topline - row->ymin, below = row->ymax - row->baseline;
    const std::int32_t x = std::max(above, below);
    if (0.75 * h > x) {
      const std::int32_t radius = std::max(context->dpi / 100, 2);
      if ((x < q && h > Statistic(context, kCharHigh) + radius) || 0.3 * row->height > h) {
        row->fitcode = 4;
        row->topline = row->ymin;
        row->baseline = row->ymax;
      } else {
        const std::int32_t e = std::max(x, q);
        if (q > above) {
          row->fitcode = 1;
          row->ymin = row->topline - e;
        }
        if (q > below) {
          row->fitcode += 2;
          row->ymax = row->baseline + e;
        }
      }
    }
  }
  const int ok = row->swapped
                     ? GetCellObjects(&context->grid, row->ymin, row->xmin, row->ymax, row->xmax,
                                      Statistic(context, kCharHeight), array, 0, 0)
                     : GetCellObjects(&context->grid, row->xmin, row->ymin, row->xmax, row->ymax,
                                      Statistic(context, kCharHeight), array, 0, 0);
  if (ok) {
    for (std::int32_t i = 0; i < array->count; ++i) {
      scObject* o = array->items[i];
      if (o->orientation != row->swapped) TransposeObject(o);
      UnlinkCellObject(o);
      InsertByXmin(row, o);
      o->mark = kClassKept;
      ++row->nmembers;
    }
  }
  ReleaseObjectList(array);
  return ok;
}
