#include "raster/draw/circle_walker.h"

#include "raster/draw/span_writers.h"
#include "raster/picture/row_access.h"

int CircleSpanWriter::Span(std::int64_t row, std::int64_t first, std::int64_t last) const {
  if (last < first) return 1;
  if (clip_) return PutClippedSpan(picture_, row, first, last, colour_);
  return PutSliceTPicture(picture_, std::uint32_t(row), std::uint32_t(first), std::int32_t(last),
                          colour_);
}

BoxPlacement PlaceBox(const TPicture* picture, std::int64_t x0, std::int64_t y0, std::int64_t x1,
                      std::int64_t y1) {
  const std::int64_t lastColumn = std::int64_t(picture->columns) - 1;
  const std::int64_t lastRow = std::int64_t(picture->rows) - 1;
  if (x0 > lastColumn || x1 < 0 || y0 > lastRow || y1 < 0) return BoxPlacement::Outside;
  if (x0 >= 0 && x1 <= lastColumn && y0 >= 0 && y1 <= lastRow) return BoxPlacement::Inside;
  return BoxPlacement::Crossing;
}
