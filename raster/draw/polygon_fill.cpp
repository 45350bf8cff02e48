#include "raster/draw/polygon_fill.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "raster/draw/polygon_scan_table.h"
#include "raster/draw/span_writers.h"
#include "raster/picture/rast_error.h"

namespace {

std::int32_t PointCount(std::uint32_t count) {
  return std::int32_t(std::min<std::uint32_t>(count, kMaxPolygonPoints + 1));
}

}  // namespace

int FillPolygonTPicture(TPicture* picture, const std::int32_t points[], std::uint32_t count,
                        std::int32_t colour) {
  if (TPictureRecords(picture)) return RastFail(3, "FillPolygonTPicture");
  PolygonEdgeTable* table = BuildPolygonEdgeTable(points, PointCount(count));
  if (table == nullptr) return RastFail(12, "FillPolygonTPicture");
  std::int32_t row, left, right;
  int result = 1;
  while (result && NextPolygonSpan(table, &row, &left, &right)) {
    // Spans come top to bottom: nothing after a row below the picture can be written.
    if (std::int64_t(row) >= std::int64_t(picture->rows)) break;
    result = PutClippedSpan(picture, row, left, right, colour);
  }
  FreePolygonEdgeTable(table);
  return result;
}

int dblFillPolygonTPicture(TPicture* picture, const double points[], std::uint32_t count,
                           std::int32_t colour) {
  if (TPictureRecords(picture)) return RastFail(3, "dblFillPolygonTPicture");
  dblPolygonEdgeTable* table = dblBuildPolygonEdgeTable(points, PointCount(count));
  if (table == nullptr) return RastFail(12, "dblFillPolygonTPicture");
  double row, left, right;
  int result = 1;
  while (result && dblNextPolygonSpan(table, &row, &left, &right)) {
    const std::int64_t y = std::int64_t(std::trunc(row));
    std::int64_t first = std::int64_t(std::trunc(left));
    std::int64_t last = std::int64_t(std::trunc(right));
    if (first > last) std::swap(first, last);
    if (first == last) last += 1;
    if (y >= std::int64_t(picture->rows)) break;
    result = PutClippedSpan(picture, y, first, last, colour);
  }
  dblFreePolygonEdgeTable(table);
  return result;
}
