#include "raster/cleantool/row_halves.h"

#include <algorithm>
#include <cmath>

namespace {

struct KeptRow {
  double angle;
  std::int32_t weight;
  double firstX, lastX, middleY;
};

constexpr std::int32_t kKeptRows = 4096;
// A half is measured when it holds this many rows and this share of the rows' weight.
constexpr std::int32_t kRowsPerHalf = 3;
constexpr std::int32_t kShareOfHalf = 5;  // one fifth
// How many times their rows' scatter halves must lie apart.
constexpr double kScatterMargin = 4.0;
// Pages lie side by side when no more than a tenth of the rows' weight crosses the middle.
constexpr std::int32_t kCrossingShare = 10;

KeptRow kept[kKeptRows];
std::int32_t keptCount = 0;
std::int32_t pageColumns = 0, pageRows = 0;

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
Half HalfSkew(InHalf inHalf, std::int64_t totalWeight) {
  static KeptRow picked[kKeptRows];
  std::int32_t count = 0;
  std::int64_t weight = 0;
  for (std::int32_t i = 0; i < keptCount; ++i) {
    if (!inHalf(kept[i])) continue;
    picked[count++] = kept[i];
    weight += kept[i].weight;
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

void ResetRowHalves(std::int32_t columns, std::int32_t rows) {
  keptCount = 0;
  pageColumns = columns;
  pageRows = rows;
}

void KeepRowForHalves(double angle, std::int32_t weight, double firstX, double lastX, double middleY) {
  if (keptCount < kKeptRows) kept[keptCount++] = KeptRow{angle, weight, firstX, lastX, middleY};
}

bool RowHalvesDisagree(double tolerance) {
  const double middleX = pageColumns / 2.0, middleY = pageRows / 2.0;
  std::int64_t total = 0, crossing = 0;
  for (std::int32_t i = 0; i < keptCount; ++i) {
    total += kept[i].weight;
    if (kept[i].firstX <= middleX && kept[i].lastX >= middleX) crossing += kept[i].weight;
  }
  if (kCrossingShare * crossing <= total) {
    const Half left = HalfSkew([&](const KeptRow& r) { return r.lastX < middleX; }, total);
    const Half right = HalfSkew([&](const KeptRow& r) { return r.firstX > middleX; }, total);
    if (Apart(left, right, tolerance)) return true;
  }
  const Half upper = HalfSkew([&](const KeptRow& r) { return r.middleY < middleY; }, total);
  const Half lower = HalfSkew([&](const KeptRow& r) { return r.middleY >= middleY; }, total);
  return Apart(upper, lower, tolerance);
}
