#include "raster/cleantool/scan_borders.h"

#include <algorithm>
#include <cmath>

#include "raster/picture/row_access.h"

namespace {

// Where the black that starts at column `first` of the runs ends, holes of up to gap pixels
// bridged.
std::int32_t FromStart(const std::int32_t* runs, std::int32_t first, std::int32_t gap) {
  std::int32_t reach = first;
  for (const std::int32_t* r = runs; r[0] >= 0 && r[0] - reach <= gap; r += 2) reach = r[1];
  return reach;
}

// Where the black that ends at column end (exclusive) of the runs begins.
std::int32_t FromEnd(const std::int32_t* runs, std::int32_t end, std::int32_t gap) {
  std::int32_t count = 0;
  while (runs[2 * count] >= 0) ++count;
  std::int32_t reach = end;
  for (std::int32_t i = count - 1; i >= 0 && reach - runs[2 * i + 1] <= gap; --i) reach = runs[2 * i];
  return reach;
}

// The depths of the black from the left and the right edge of a row. Only the ends are read,
// a stretch at a time, as far as the black goes.
void RowDepths(TPicture* picture, std::uint32_t y, std::int32_t gap, std::int32_t* runs,
               std::int32_t* left, std::int32_t* right) {
  const std::int32_t columns = std::int32_t(picture->columns);
  constexpr std::int32_t kStretch = 256;
  std::int32_t reach = 0;
  for (std::int32_t first = 0; first < columns && reach + gap >= first; first += kStretch) {
    const std::int32_t last = std::min(first + kStretch, columns) - 1;
    GetSlineTPicture(picture, y, runs, std::uint32_t(first), std::uint32_t(last), nullptr);
    // A run cut at the stretch's end goes on in the next one.
    reach = FromStart(runs, reach, gap);
    if (reach <= last) break;
  }
  *left = reach;
  reach = columns;
  for (std::int32_t end = columns; end > 0 && end - gap <= reach; end -= kStretch) {
    const std::int32_t first = std::max(end - kStretch, 0);
    GetSlineTPicture(picture, y, runs, std::uint32_t(first), std::uint32_t(end - 1), nullptr);
    reach = FromEnd(runs, reach, gap);
    if (reach > first) break;
  }
  *right = columns - reach;
}

// Depth of the black from the first row (step 1) or the last (step -1) for every column: a
// column stays open while its last black row lies within gap rows. Only the span of the open
// columns is read.
void FromRowEdge(TPicture* picture, std::int32_t gap, int step, std::int32_t* runs,
                 std::uint8_t* black, std::int32_t* depth) {
  const std::int32_t columns = std::int32_t(picture->columns), rows = std::int32_t(picture->rows);
  std::fill(depth, depth + columns, 0);
  // A column once shut stays shut: the span only narrows.
  std::int32_t first = 0, last = columns - 1;
  for (std::int32_t i = 0; i < rows; ++i) {
    while (first <= last && i - depth[first] > gap) ++first;
    while (last >= first && i - depth[last] > gap) --last;
    // Every column shut: no border reaches further.
    if (first > last) break;
    const std::int32_t y = step > 0 ? i : rows - 1 - i;
    GetSlineTPicture(picture, std::uint32_t(y), runs, std::uint32_t(first), std::uint32_t(last), nullptr);
    std::fill(black + first, black + last + 1, std::uint8_t(0));
    for (const std::int32_t* r = runs; r[0] >= 0; r += 2) std::fill(black + r[0], black + r[1], std::uint8_t(1));
    for (std::int32_t x = first; x <= last; ++x) {
      if (black[x] != 0 && i - depth[x] <= gap) depth[x] = i + 1;
    }
  }
}

// Each depth becomes the least within span positions either side: a border fills a stretch of
// its edge, a stroke running off the picture does not.
void Erode(std::int32_t* depth, std::int32_t count, std::int32_t span, std::int32_t* scratch) {
  std::copy(depth, depth + count, scratch);
  for (std::int32_t i = 0; i < count; ++i) {
    const std::int32_t from = std::max(i - span, 0), to = std::min(i + span, count - 1);
    depth[i] = *std::min_element(scratch + from, scratch + to + 1);
  }
}

}  // namespace

int FindScanBorders(TPicture* picture, std::int32_t gap, std::int32_t span, ScanBorders* borders) {
  *borders = ScanBorders{std::int32_t(picture->columns), std::int32_t(picture->rows), nullptr,
                         nullptr, nullptr, nullptr, nullptr};
  const std::int32_t columns = borders->columns, rows = borders->rows;
  if (columns <= 0 || rows <= 0) return 1;
  HANDLE heap = CreateNamedHeap(0, "ScanBorders");
  if (heap == nullptr) return 0;
  auto take = [&](std::size_t count) {
    return static_cast<std::int32_t*>(HeapAlloc(heap, 0, count * sizeof(std::int32_t)));
  };
  const std::size_t longer = std::size_t(std::max(columns, rows));
  std::int32_t* left = take(std::size_t(rows));
  std::int32_t* right = take(std::size_t(rows));
  std::int32_t* top = take(std::size_t(columns));
  std::int32_t* bottom = take(std::size_t(columns));
  std::int32_t* runs = take(std::size_t(columns) + 5);
  std::int32_t* scratch = take(longer);
  auto* black = static_cast<std::uint8_t*>(HeapAlloc(heap, 0, std::size_t(columns)));
  if (left == nullptr || right == nullptr || top == nullptr || bottom == nullptr || runs == nullptr ||
      scratch == nullptr || black == nullptr) {
    HeapDestroy(heap);
    return 0;
  }
  for (std::int32_t y = 0; y < rows; ++y) RowDepths(picture, std::uint32_t(y), gap, runs, &left[y], &right[y]);
  FromRowEdge(picture, gap, 1, runs, black, top);
  FromRowEdge(picture, gap, -1, runs, black, bottom);
  Erode(left, rows, span, scratch);
  Erode(right, rows, span, scratch);
  Erode(top, columns, span, scratch);
  Erode(bottom, columns, span, scratch);
  *borders = ScanBorders{columns, rows, left, right, top, bottom, heap};
  return 1;
}

void FreeScanBorders(ScanBorders* borders) {
  if (borders->heap != nullptr) HeapDestroy(borders->heap);
  *borders = ScanBorders{};
}

bool InScanBorder(const ScanBorders& b, double x, double y, double slack) {
  if (b.heap == nullptr) return false;
  const std::int32_t row = std::clamp(std::int32_t(std::floor(y)), 0, b.rows - 1);
  const std::int32_t column = std::clamp(std::int32_t(std::floor(x)), 0, b.columns - 1);
  return (b.left[row] > 0 && x < b.left[row] + slack) ||
         (b.right[row] > 0 && x > b.columns - b.right[row] - slack) ||
         (b.top[column] > 0 && y < b.top[column] + slack) ||
         (b.bottom[column] > 0 && y > b.rows - b.bottom[column] - slack);
}
