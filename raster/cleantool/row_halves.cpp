#include "raster/cleantool/row_halves.h"

#include <algorithm>
#include <cmath>

namespace {

// A half is measured when it holds this many rows and this share of the rows' weight.
constexpr std::int32_t kRowsPerHalf = 3;
constexpr std::int32_t kShareOfHalf = 5;  // one fifth
// How many times their rows' scatter halves must lie apart.
constexpr double kScatterMargin = 4.0;
// Pages lie side by side when no more than a tenth of the rows' weight crosses the middle.
constexpr std::int32_t kCrossingShare = 10;

struct Half {
  bool measured;
  double angle;
  double scatter;
};

// The angle below and above which half the weight of the rows lies; the rows are sorted by
// their angle in place.
double WeightedMedian(KeptRow* rows, std::int32_t count, std::int64_t weight) {
  std::sort(rows, rows + count, [](const KeptRow& a, const KeptRow& b) { return a.angle < b.angle; });
  std::int64_t below = 0;
  for (std::int32_t i = 0; i < count; ++i) {
    below += rows[i].weight;
    if (2 * below >= weight) return rows[i].angle;
  }
  return rows[count - 1].angle;
}

// The weighted median angle of the kept rows that lie in the half, and how far its rows stray
// from it (the weighted median of their distances).
template <typename InHalf>
Half HalfSkew(RowHalves* halves, InHalf inHalf, std::int64_t totalWeight) {
  KeptRow* picked = halves->picked;
  std::int32_t count = 0;
  std::int64_t weight = 0;
  for (std::int32_t i = 0; i < halves->count; ++i) {
    if (!inHalf(halves->kept[i])) continue;
    picked[count++] = halves->kept[i];
    weight += halves->kept[i].weight;
  }
  if (count < kRowsPerHalf || kShareOfHalf * weight < totalWeight) return Half{false, 0.0, 0.0};
  const double angle = WeightedMedian(picked, count, weight);
  for (std::int32_t i = 0; i < count; ++i) picked[i].angle = std::fabs(picked[i].angle - angle);
  return Half{true, angle, WeightedMedian(picked, count, weight)};
}

// Halves disagree when they lie further apart than the tolerance and far further than their
// rows stray from them: rows of short entries (a form's cells) scatter, and their halves with
// them, while the rows of one page agree closely.
bool Apart(const Half& a, const Half& b, double tolerance) {
  const double apart = std::fabs(a.angle - b.angle);
  return a.measured && b.measured && apart > tolerance && apart > kScatterMargin * (a.scatter + b.scatter);
}

}  // namespace

void ResetRowHalves(RowHalves* halves, std::int32_t columns, std::int32_t rows) {
  halves->count = 0;
  halves->columns = columns;
  halves->rows = rows;
}

void KeepRowForHalves(RowHalves* halves, double angle, std::int32_t weight, double firstX,
                      double lastX, double middleY) {
  if (halves->count < halves->capacity)
    halves->kept[halves->count++] = KeptRow{angle, weight, firstX, lastX, middleY};
}

HalvesSplit RowHalvesDisagree(RowHalves* halves, double tolerance) {
  const double middleX = halves->columns / 2.0, middleY = halves->rows / 2.0;
  std::int64_t total = 0, crossing = 0;
  for (std::int32_t i = 0; i < halves->count; ++i) {
    const KeptRow& row = halves->kept[i];
    total += row.weight;
    if (row.firstX <= middleX && row.lastX >= middleX) crossing += row.weight;
  }
  if (kCrossingShare * crossing <= total) {
    const Half left = HalfSkew(halves, [&](const KeptRow& r) { return r.lastX < middleX; }, total);
    const Half right = HalfSkew(halves, [&](const KeptRow& r) { return r.firstX > middleX; }, total);
    if (Apart(left, right, tolerance)) return HalvesSplit::kSideBySide;
  }
  const Half upper = HalfSkew(halves, [&](const KeptRow& r) { return r.middleY < middleY; }, total);
  const Half lower = HalfSkew(halves, [&](const KeptRow& r) { return r.middleY >= middleY; }, total);
  return Apart(upper, lower, tolerance) ? HalvesSplit::kAboveEachOther : HalvesSplit::kNone;
}
