/*
 * Marks small objects that line up in thin straight bands as kClassDotted. A pass adds the pixel
 * lengths of candidate objects into a coarse grid, filters it so that thin concentrations stand
 * out, then queries the page around each strong cell and marks the objects that share one line.
 * The horizontal and vertical passes take the same steps with the axes exchanged. The grid and its
 * heap are module-wide and serve one pass at a time, so the order is make, save, free, and passes
 * must not overlap.
 */
#include "raster/cleantool/feature_tables.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "raster/cleantool/cell_objects.h"

namespace {

constexpr std::int32_t kRememberedPerCell = 500;
constexpr std::int32_t kHeavyForStatistics = 7;
constexpr std::uint32_t kEveryClass = 0xffffffffu;

FeatureTable table{0, 0, nullptr};
HANDLE tableHeap = nullptr;

// Sizes are given for 300 dpi; from 100 dpi on they follow the resolution.
std::int32_t Scaled(std::int32_t value, std::int32_t dpi) {
  return dpi >= 100 ? std::int32_t(std::int64_t(value) * dpi / 300) : value;
}

FeatureTableParameters Parameters(std::int32_t dpi, std::int32_t xsize, std::int32_t ysize) {
  FeatureTableParameters p{};
  p.xsize = std::max(Scaled(xsize, dpi), 1);
  p.ysize = std::max(Scaled(ysize, dpi), 1);
  p.ext = Scaled(80, dpi);
  p.minsize = Scaled(3, dpi);
  p.countsave = 0;
  p.lthresh = 32;
  // A variance is in squared pixels, so the limit grows with the square of the resolution: 12.2 at
  // 300 dpi, 48.8 at 600.
  p.varthresh = dpi >= 100 ? double(dpi) * (double(dpi) * 12.2 / 300.0) / 300.0 : 12.2;
  // From 100 to 149 dpi this truncates to 0, which makes TestWindow mark without comparing against
  // the line.
  p.linetol = Scaled(2, dpi);
  // The inner division truncates first, so the steps are uneven: 0 at 200 dpi, 2 at 300 and at
  // 400, 8 at 600.
  p.minmeanmass = dpi >= 100 ? std::int32_t(std::int64_t(dpi) * (2 * std::int64_t(dpi) / 300) / 300) : 2;
  return p;
}

bool NewTable(PageContext* context, std::int32_t xsize, std::int32_t ysize) {
  free_ftab();
  // The extra cell holds the remainder: a width of 2480 in cells of 320 gives 8 columns, and pixel
  // 2479 falls in column 7.
  const std::int64_t fmaxx = std::int64_t(context->width) / xsize + 1;
  const std::int64_t fmaxy = std::int64_t(context->height) / ysize + 1;
  const std::int64_t bytes = fmaxx * fmaxy * std::int64_t(sizeof(std::int16_t));
  if (bytes > std::int64_t(INT32_MAX)) return false;
  auto* cells = static_cast<std::int16_t*>(HeapAlloc(context->heap, 0, SIZE_T(bytes)));
  if (cells == nullptr) return false;
  std::memset(cells, 0, std::size_t(bytes));
  table = FeatureTable{std::int32_t(fmaxx), std::int32_t(fmaxy), cells};
  tableHeap = context->heap;
  return true;
}

std::int16_t& Cell(std::int32_t column, std::int32_t row) {
  return table.cells[std::int64_t(row) * table.fmaxx + column];
}

// Cells add in 16 bits; a pile-up beyond their range stays at the top instead of wrapping.
void AddToCell(std::int32_t column, std::int32_t row, std::int32_t amount) {
  std::int16_t& cell = Cell(column, row);
  cell = std::int16_t(std::clamp<std::int32_t>(cell + amount, INT16_MIN, INT16_MAX));
}

// The extent [low, high] of one object spread over the cells c0..c1 of size `size`.
template <typename Add>
void SpreadExtent(std::int32_t low, std::int32_t high, std::int32_t size, Add add) {
  const std::int32_t c0 = low / size, c1 = high / size;
  if (c0 == c1) {
    add(c0, high - low + 1);
    return;
  }
  // Both ends count: 300 to 700 in cells of 320 adds 20, 320 and 61, together the 401 pixels of
  // the extent.
  add(c0, (c0 + 1) * size - low);
  for (std::int32_t c = c0 + 1; c < c1; ++c) add(c, size);
  add(c1, high - c1 * size + 1);
}

// Keeps thin concentrations across the line direction: each value less the mean of its
// neighbours two and three cells away. Answers false when the line buffer cannot be had.
bool FilterAcross(bool alongColumns) {
  const std::int32_t lines = alongColumns ? table.fmaxx : table.fmaxy;
  const std::int32_t n = alongColumns ? table.fmaxy : table.fmaxx;
  // No cell then has three neighbours on both sides, so the table stays unfiltered and still
  // counts as made.
  if (n <= 6) return true;
  auto* buffer = static_cast<std::int16_t*>(HeapAlloc(tableHeap, 0, std::size_t(n) * sizeof(std::int16_t)));
  if (buffer == nullptr) return false;
  for (std::int32_t line = 0; line < lines; ++line) {
    auto at = [&](std::int32_t k) -> std::int16_t& {
      return alongColumns ? Cell(line, k) : Cell(k, line);
    };
    for (std::int32_t k = 3; k <= n - 4; ++k) {
      // An even spread cancels out, 100 among 100s giving 0, while 200 among 40s keeps 160. The
      // cells directly beside are left out of the mean, so a band that straddles two cells does
      // not weaken itself.
      const std::int32_t around = at(k - 3) + at(k - 2) + at(k + 2) + at(k + 3);
      const std::int16_t f = std::int16_t(at(k) - around / 4);
      buffer[k] = f < 0 ? 0 : f;
    }
    // Written back only once the line is done, because later cells still need the unfiltered
    // values of earlier ones; the three cells at each end keep their raw sums.
    for (std::int32_t k = 3; k <= n - 4; ++k) at(k) = buffer[k];
  }
  HeapFree(tableHeap, 0, buffer);
  return true;
}

std::int32_t FinishTable(bool alongColumns) {
  if (FilterAcross(alongColumns)) return 1;
  free_ftab();
  return 0;
}

// Visits the cells above the threshold column by column, each column from the top.
template <typename Visit>
void ForEachStrongCell(std::int32_t lthresh, Visit visit) {
  if (table.cells == nullptr) return;
  for (std::int32_t c = 0; c < table.fmaxx; ++c)
    for (std::int32_t r = 0; r < table.fmaxy; ++r)
      if (Cell(c, r) > lthresh) visit(c, r);
}

struct WindowTest {
  std::int32_t x0, y0, x1, y1;    // the window queried
  std::int32_t margin;
  std::int32_t lineOrigin;        // y0 of a horizontal cell, x0 of a vertical one
  bool vertical;
};

// Tests one cell's window: when the weighted centres of its small loose objects lie on one line
// and they are heavy enough on average, marks those touching that line.
void TestWindow(PageContext* context, const WindowTest& w, std::int32_t size, double varthresh,
                std::int32_t linetol, std::int32_t minmeanmass) {
  ObjectArray* list = GetObjectList(context);
  if (list == nullptr) return;
  if (GetCellObjects(&context->grid, w.x0, w.y0, w.x1, w.y1, w.margin, list, 0, kEveryClass) == 0) {
    ReleaseObjectList(list);
    return;
  }
  scObject* remembered[kRememberedPerCell];
  std::int32_t rememberedCount = 0, count = 0;
  std::int64_t massSum = 0, s1 = 0, s2 = 0, c = 0;
  for (std::int32_t i = 0; i < list->count; ++i) {
    scObject* o = list->items[i];
    const std::int32_t across = w.vertical ? o->width : o->height;
    const std::int32_t lo = w.vertical ? o->xmin : o->ymin, hi = w.vertical ? o->xmax : o->ymax;
    const std::int32_t alongLo = w.vertical ? o->ymin : o->xmin, alongHi = w.vertical ? o->ymax : o->xmax;
    const std::int32_t windowLo = w.vertical ? w.y0 : w.x0, windowHi = w.vertical ? w.y1 : w.x1;
    // With cells of 8 and the line origin at 80, an object may be at most 12 across the line and
    // must lie within 72 to 96; along the line it must fit wholly in the window.
    if (across > (3 * size) / 2 || lo < w.lineOrigin - size || hi > w.lineOrigin + 2 * size ||
        alongLo < windowLo || alongHi > windowHi)
      continue;
    // Objects of other classes count towards the mean mass, though they neither place the line nor
    // get marked.
    ++count;
    massSum += o->mass;
    if ((o->mark & ~kClassNoise) != 0) continue;
    // Beyond the limit an object still weighs in the statistics but is not marked from this
    // window.
    if (rememberedCount < kRememberedPerCell) remembered[rememberedCount++] = o;
    // Light specks do not shift the line, yet they can be marked if they touch it.
    if (o->mass > kHeavyForStatistics) {
      const std::int64_t d = (lo + hi) / 2 - w.lineOrigin;
      s1 += o->mass * d;
      s2 += o->mass * d * d;
      c += o->mass;
    }
  }
  ReleaseObjectList(list);
  // Two objects of mass 20 centred 2 and 4 pixels from the origin give mean 3 and variance 400 /
  // 40 - 9 = 1. With no heavy object both are 0 and the line lies on the origin.
  const double mean = c != 0 ? double(s1) / double(c) : 0.0;
  const double variance = c != 0 ? double(s2) / double(c) - mean * mean : 0.0;
  const std::int64_t meanMass = count != 0 ? massSum / count : massSum;
  if (variance > varthresh || meanMass < minmeanmass) return;
  const std::int32_t m = std::int32_t(std::lround(mean));
  for (std::int32_t i = 0; i < rememberedCount; ++i) {
    scObject* o = remembered[i];
    if (o->width < 3 || o->height < 3) continue;
    const std::int32_t lo = (w.vertical ? o->xmin : o->ymin) - w.lineOrigin;
    const std::int32_t hi = (w.vertical ? o->xmax : o->ymax) - w.lineOrigin;
    // With mean 3 and tolerance 2 an object must touch the band from 1 to 5; it need not be
    // centred there.
    if (linetol == 0 || (lo <= m + linetol && hi >= m - linetol)) o->mark = kClassDotted;
  }
}

}  // namespace

FeatureTableParameters HorizontalFeatureParameters(std::int32_t dpi) { return Parameters(dpi, 320, 8); }
FeatureTableParameters VerticalFeatureParameters(std::int32_t dpi) { return Parameters(dpi, 8, 320); }

const FeatureTable* CurrentFeatureTable() { return table.cells != nullptr ? &table : nullptr; }

void free_ftab() {
  // The block must go back to the heap it came from; clearing the pointer afterwards lets a
  // repeated call do nothing.
  if (table.cells != nullptr) HeapFree(tableHeap, 0, table.cells);
  table = FeatureTable{0, 0, nullptr};
  tableHeap = nullptr;
}

std::int32_t make_ftab_h(PageContext* context, std::int32_t xsize, std::int32_t ysize,
                         std::int32_t minsize, std::int32_t countsave) {
  if (!NewTable(context, xsize, ysize)) return 0;
  for (std::int32_t i = 0; i < context->objectCount; ++i) {
    const scObject* o = context->objectArray[i];
    if (!countsave && o->mark != kClassNone) continue;
    if (o->height > ysize) continue;
    if (context->largeMinimum && o->width < minsize && o->height < minsize) continue;
    // Only the top edge picks the row, even when the object reaches into the next one, so objects
    // with level tops pile up in the same cells.
    const std::int32_t row = o->ymin / ysize;
    SpreadExtent(o->xmin, o->xmax, xsize, [&](std::int32_t c, std::int32_t v) { AddToCell(c, row, v); });
  }
  return FinishTable(true);
}

std::int32_t make_ftab_v(PageContext* context, std::int32_t xsize, std::int32_t ysize,
                         std::int32_t minsize, std::int32_t countsave) {
  if (!NewTable(context, xsize, ysize)) return 0;
  for (std::int32_t i = 0; i < context->objectCount; ++i) {
    const scObject* o = context->objectArray[i];
    if (!countsave && o->mark != kClassNone) continue;
    if (o->width > xsize || o->height < minsize) continue;
    if (context->largeMinimum && o->width < minsize) continue;
    const std::int32_t column = o->xmin / xsize;
    SpreadExtent(o->ymin, o->ymax, ysize, [&](std::int32_t r, std::int32_t v) { AddToCell(column, r, v); });
  }
  return FinishTable(false);
}

void save_ftab_h(PageContext* context, std::int32_t xsize, std::int32_t ysize, std::int32_t xext,
                 std::int32_t lthresh, double varthresh, std::int32_t linetol,
                 std::int32_t minmeanmass) {
  ForEachStrongCell(lthresh, [&](std::int32_t c, std::int32_t r) {
    const std::int32_t x0 = c * xsize, y0 = r * ysize;
    // The window overlaps the neighbouring cells: at 300 dpi column 2 starts at 640 and is queried
    // from 560 to 1040, or to the page's last column.
    const WindowTest w{std::max(x0 - xext, 0), y0, std::min(context->width - 1, x0 + xext + xsize),
                       y0 + ysize + 3, ysize, y0, false};
    TestWindow(context, w, ysize, varthresh, linetol, minmeanmass);
  });
}

void save_ftab_v(PageContext* context, std::int32_t xsize, std::int32_t ysize, std::int32_t yext,
                 std::int32_t lthresh, double varthresh, std::int32_t linetol,
                 std::int32_t minmeanmass) {
  ForEachStrongCell(lthresh, [&](std::int32_t c, std::int32_t r) {
    const std::int32_t x0 = c * xsize, y0 = r * ysize;
    const WindowTest w{x0, std::max(y0 - yext, 0), x0 + xsize + 3,
                       std::min(context->height - 1, y0 + yext + ysize), xsize, x0, true};
    TestWindow(context, w, xsize, varthresh, linetol, minmeanmass);
  });
}

std::int32_t run_ftab_h(PageContext* context) {
  const FeatureTableParameters p = HorizontalFeatureParameters(context->dpi);
  // A table that could not be made only means that nothing is marked; the pass still answers 1.
  if (make_ftab_h(context, p.xsize, p.ysize, p.minsize, p.countsave) != 0)
    save_ftab_h(context, p.xsize, p.ysize, p.ext, p.lthresh, p.varthresh, p.linetol, p.minmeanmass);
  free_ftab();
  return 1;
}

std::int32_t run_ftab_v(PageContext* context) {
  const FeatureTableParameters p = VerticalFeatureParameters(context->dpi);
  if (make_ftab_v(context, p.xsize, p.ysize, p.minsize, p.countsave) != 0)
    save_ftab_v(context, p.xsize, p.ysize, p.ext, p.lthresh, p.varthresh, p.linetol, p.minmeanmass);
  free_ftab();
  return 1;
}
