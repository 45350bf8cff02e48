#include "raster/draw/thin_line.h"

#include <algorithm>
#include <utility>

#include "raster/draw/span_writers.h"
#include "raster/picture/rast_error.h"

namespace {

// floor((k x increment + floor(divisor / 2)) / divisor) for k = first, first + 1, ..., kept as
// a quotient and a remainder so that each next k costs additions only. The first value is
// computed in 128 bits: k and the increment may each come close to 2^32.
class RoundedRatio {
 public:
  RoundedRatio(std::int64_t increment, std::int64_t divisor, std::int64_t first)
      : divisor_(divisor), wholeStep_(increment / divisor), restStep_(increment % divisor) {
    const __int128 numerator = __int128(first) * increment + divisor / 2;
    value_ = std::int64_t(numerator / divisor);
    rest_ = std::int64_t(numerator % divisor);
  }
  std::int64_t value() const { return value_; }
  void next() {
    value_ += wholeStep_;
    rest_ += restStep_;
    if (rest_ >= divisor_) {
      rest_ -= divisor_;
      value_ += 1;
    }
  }

 private:
  std::int64_t divisor_, wholeStep_, restStep_;
  std::int64_t value_ = 0, rest_ = 0;
};

// Calls write(row, first column, last column) for the rows firstRow .. lastRow of the line
// (x1, y1) - (x2, y2), y1 < y2, with first <= last; stops at the first 0 it answers.
template <typename Write>
int WalkThinLine(std::int64_t x1, std::int64_t y1, std::int64_t x2, std::int64_t y2,
                 std::int64_t firstRow, std::int64_t lastRow, Write write) {
  const std::int64_t dy = y2 - y1;
  const std::int64_t adx = x2 >= x1 ? x2 - x1 : x1 - x2;
  const std::int64_t s = x2 >= x1 ? 1 : -1;
  if (adx <= dy) {
    // Steep or diagonal: one pixel per row.
    RoundedRatio offset(adx, dy, firstRow - y1);
    for (std::int64_t row = firstRow; row <= lastRow; ++row, offset.next()) {
      const std::int64_t x = x1 + s * offset.value();
      if (!write(row, x, x)) return 0;
    }
    return 1;
  }
  // Shallow: the columns are shared out over the rows, run k spanning S(k) .. S(k + 1) - 1.
  RoundedRatio start(adx + 1, dy + 1, firstRow - y1);
  for (std::int64_t row = firstRow; row <= lastRow; ++row) {
    const std::int64_t a = x1 + s * start.value();
    start.next();
    const std::int64_t b = x1 + s * (start.value() - 1);
    if (!write(row, std::min(a, b), std::max(a, b))) return 0;
  }
  return 1;
}

bool InsidePicture(const TPicture* picture, std::int64_t x, std::int64_t y) {
  return x >= 0 && x < std::int64_t(picture->columns) && y >= 0 && y < std::int64_t(picture->rows);
}

}  // namespace

int DrawThinLineTPicture(TPicture* picture, std::int32_t x1, std::int32_t y1, std::int32_t x2,
                         std::int32_t y2, std::int32_t colour) {
  if (TPictureRecords(picture)) return RastFail(3, "DrawThinLineTPicture");
  if (y1 > y2) {
    std::swap(x1, x2);
    std::swap(y1, y2);
  }
  if (y1 == y2) {
    return PutClippedSpan(picture, y1, std::min(x1, x2), std::max(x1, x2), colour);
  }
  if (!InsidePicture(picture, x1, y1) || !InsidePicture(picture, x2, y2)) {
    return ClipAndDrawThinLineTPicture(picture, x1, y1, x2, y2, colour);
  }
  const TilePainter painter = MakeTilePainter(picture, colour);
  return WalkThinLine(
      x1, y1, x2, y2, y1, y2, [&](std::int64_t row, std::int64_t first, std::int64_t last) {
        return PaintSpan(painter, std::uint32_t(row), std::uint32_t(first), std::uint32_t(last));
      });
}

int ClipAndDrawThinLineTPicture(TPicture* picture, std::int32_t x1, std::int32_t y1,
                                std::int32_t x2, std::int32_t y2, std::int32_t colour) {
  if (y1 > y2) {
    std::swap(x1, x2);
    std::swap(y1, y2);
  }
  if (y1 == y2) {
    return PutClippedSpan(picture, y1, std::min(x1, x2), std::max(x1, x2), colour);
  }
  // Rows outside the picture are not walked: the first visible row's position is computed
  // directly, which gives the same pixels as stepping through the rows above it.
  const std::int64_t firstRow = std::max<std::int64_t>(y1, 0);
  const std::int64_t lastRow = std::min<std::int64_t>(y2, std::int64_t(picture->rows) - 1);
  if (firstRow > lastRow) return 1;
  return WalkThinLine(x1, y1, x2, y2, firstRow, lastRow,
                      [&](std::int64_t row, std::int64_t first, std::int64_t last) {
                        return PutClippedSpan(picture, row, first, last, colour);
                      });
}
