#include "raster/select/figure_fit.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>

FigureFitState FigureFit;

namespace {

constexpr double kUnitNormalScale = 32767.0;
constexpr double kLargestSquaredRadius = 1073676289.0;  // 32767 squared

double AsDouble(__int128 sum) { return static_cast<double>(sum); }

// Rounds half away from zero into 32 bits; the callers bound the value first.
std::int32_t RoundAway(double value) { return static_cast<std::int32_t>(std::round(value)); }

}  // namespace

void ResetMoments(std::int8_t mode) {
  FigureFit.momentMode = mode;
  FigureFit.n = 0;
  FigureFit.sumX = FigureFit.sumY = 0;
  FigureFit.sumXX = FigureFit.sumYY = FigureFit.sumXY = 0;
  FigureFit.sumXXX = FigureFit.sumYYY = FigureFit.sumXXY = FigureFit.sumXYY = 0;
  FigureFit.sumXXXX = FigureFit.sumYYYY = FigureFit.sumXXYY = 0;
}

void AddMomentPoint(std::int16_t x, std::int16_t y) {
  const __int128 px = x;
  const __int128 py = y;
  FigureFit.n += 1;
  FigureFit.sumX += px;
  FigureFit.sumY += py;
  FigureFit.sumXX += px * px;
  FigureFit.sumYY += py * py;
  FigureFit.sumXY += px * py;
  if (FigureFit.momentMode < 0) return;
  FigureFit.sumXXX += px * px * px;
  FigureFit.sumYYY += py * py * py;
  FigureFit.sumXXY += px * px * py;
  FigureFit.sumXYY += px * py * py;
  if (FigureFit.momentMode == 0) return;
  FigureFit.sumXXXX += px * px * px * px;
  FigureFit.sumYYYY += py * py * py * py;
  FigureFit.sumXXYY += px * px * py * py;
}

std::int16_t FitLineToMoments(bool residualWanted) {
  const double n = FigureFit.n;
  const double sx = AsDouble(FigureFit.sumX);
  const double sy = AsDouble(FigureFit.sumY);
  const double g = n * AsDouble(FigureFit.sumXX) - sx * sx;
  const double h = n * AsDouble(FigureFit.sumYY) - sy * sy;
  const double f = 2.0 * (n * AsDouble(FigureFit.sumXY) - sx * sy);
  const double d = g - h;
  const double s = std::sqrt(f * f + d * d);
  // (l, m) is the scatter matrix's eigenvector of the smaller eigenvalue: the line's normal.
  double l;
  double m;
  if (d >= 0) {
    l = f;
    m = -s - d;
  } else {
    l = s - d;
    m = -f;
  }
  if (l == 0 && m == 0) {
    FigureFit.meanColumn = FigureFit.meanRow = 0;
    FigureFit.a = FigureFit.b = 0;
    return 0;
  }
  const double q = std::sqrt(l * l + m * m);
  FigureFit.a = std::int16_t(RoundAway(kUnitNormalScale * l / q));
  FigureFit.b = std::int16_t(-RoundAway(kUnitNormalScale * m / q));
  FigureFit.meanColumn = std::int16_t(std::trunc(sx / n + 0.5));
  FigureFit.meanRow = std::int16_t(std::trunc(sy / n + 0.5));
  if (!residualWanted) return 0;
  const double t = std::max(0.0, l * l * g + m * m * h + l * m * f);
  return std::int16_t(std::trunc(std::sqrt(t / (q * q)) / n + 0.5));
}

std::int16_t FitCircleToMoments(bool residualWanted) {
  const double n = FigureFit.n;
  const double sx = AsDouble(FigureFit.sumX);
  const double sy = AsDouble(FigureFit.sumY);
  const double sxx = AsDouble(FigureFit.sumXX);
  const double syy = AsDouble(FigureFit.sumYY);
  const double sxy = AsDouble(FigureFit.sumXY);
  const double p = n * sxy - sx * sy;
  const double q = n * sxx - sx * sx;
  const double e = n * syy - sy * sy;
  const double f = 2.0 * (p * p - q * e);
  const double g = AsDouble(FigureFit.sumXXX) + AsDouble(FigureFit.sumXYY);
  const double i = AsDouble(FigureFit.sumXXY) + AsDouble(FigureFit.sumYYY);
  const double h = n * g - sx * (sxx + syy);
  const double j = n * i - sy * (sxx + syy);
  const auto noCircle = [] {
    FigureFit.centreColumn = FigureFit.centreRow = 0;
    FigureFit.radius = 0;
    return std::int16_t(0);
  };
  // Fewer than three distinct points, or all on one line.
  if (f == 0) return noCircle();
  const double a = (p * j - e * h) / f;
  const double b = (p * h - q * j) / f;
  const double v = sxx + syy - 2.0 * (a * sx + b * sy);
  const double squaredRadius = std::fabs(v / n + a * a + b * b);
  // The negated test also turns away a NaN from sums at the edge of double range.
  if (!(squaredRadius <= kLargestSquaredRadius)) return noCircle();
  std::int16_t residual = 0;
  if (residualWanted) {
    double u = AsDouble(FigureFit.sumXXXX) + AsDouble(FigureFit.sumYYYY) +
               2.0 * AsDouble(FigureFit.sumXXYY) +
               4.0 * (a * (a * sxx + b * sxy - g) + b * (b * syy + a * sxy - i)) - v * v / n;
    u = std::max(0.0, u);
    residual = std::int16_t(std::trunc(std::sqrt(std::sqrt(u / n)) + 0.5));
  }
  FigureFit.centreColumn = RoundAway(a);
  FigureFit.centreRow = RoundAway(b);
  FigureFit.radius = std::int16_t(std::trunc(std::sqrt(squaredRadius) + 0.5));
  return residual;
}

void ClearWidthHistogram(WidthHistogram* histogram) {
  std::fill(std::begin(histogram->counts), std::end(histogram->counts), 0);
}

void CountWidth(WidthHistogram* histogram, std::int32_t width) {
  if (width > 0 && width < kWidthHistogramSize) histogram->counts[width] += 1;
}

std::int32_t DominantWidth(const WidthHistogram* histogram) {
  std::int32_t largest = 0;
  std::int32_t index = -1;
  for (int w = kWidthHistogramSize - 1; w >= 0; --w) {
    if (histogram->counts[w] > largest) {
      largest = histogram->counts[w];
      index = w;
    }
  }
  // One above the most frequent width: the width the engines report downstream.
  return index + 1;
}

std::int16_t RadialRunWidth(std::int16_t first, std::int16_t length) {
  const std::int64_t radius = FigureFit.radius;
  if (radius <= 0) return std::int16_t(std::max<std::int16_t>(length, 1));
  const std::int64_t middle = first + length / 2;
  const std::int64_t cx = FigureFit.centreColumn;
  const std::int64_t d = middle < cx ? cx - middle : middle - cx;
  const std::int64_t w = std::int64_t(length) * d / radius;
  return std::int16_t(std::clamp<std::int64_t>(w, 1, std::numeric_limits<std::int16_t>::max()));
}

std::int32_t FigureRunWidth(std::int32_t first, std::int32_t length) {
  if (FigureFit.radius != 0) return RadialRunWidth(std::int16_t(first), std::int16_t(length));
  return length;
}

std::int64_t RoundedSquareRootWide(std::int64_t n) {
  const std::uint64_t a = n < 0 ? 0 - std::uint64_t(n) : std::uint64_t(n);
  if (a <= 1) return std::int64_t(a);
  auto r = std::uint64_t(std::sqrt(double(a)));
  // The double root can be one off either way for large values: settle on the floor exactly.
  while (r * r > a) --r;
  while ((r + 1) * (r + 1) <= a) ++r;
  // a >= (r + 1/2)^2 means a >= r^2 + r + 1 for integers.
  return std::int64_t(a >= r * r + r + 1 ? r + 1 : r);
}

std::int32_t LineColumnAtRow(std::int32_t row) {
  if (FigureFit.a == 0) return 0;
  const std::int64_t numerator = std::int64_t(row) * FigureFit.b + FigureFit.lineOffset;
  return std::int32_t(numerator / FigureFit.a);
}

std::int32_t CircleColumnAtRow(std::int32_t row) {
  const std::int64_t dy = std::int64_t(row) - FigureFit.centreRow;
  const std::int64_t root = RoundedSquareRootWide(FigureFit.radiusSquared - dy * dy);
  return std::int32_t(FigureFit.centreColumn + FigureFit.side * root);
}

std::int32_t LineRunTest(std::int16_t first, std::int16_t row, std::int16_t length) {
  const std::int64_t x = LineColumnAtRow(row);
  const std::int64_t tolerance = FigureFit.lineTolerance;
  return first - tolerance <= x && x <= first + length - 1 + tolerance;
}

std::int32_t RingRunTest(std::int16_t first, std::int16_t row, std::int16_t length) {
  const std::int64_t cx = FigureFit.centreColumn;
  const std::int64_t cy = FigureFit.centreRow;
  const std::int64_t middle = first + length / 2;
  if (FigureFit.side > 0 && !(middle > cx)) return 0;
  if (FigureFit.side < 0 && !(middle < cx)) return 0;
  const std::int64_t dy = cy - row;
  const std::int64_t toFirst = cx - first;
  const std::int64_t toLast = cx - (first + length - 1);
  const std::int64_t d1 = toFirst * toFirst + dy * dy;
  const std::int64_t d2 = toLast * toLast + dy * dy;
  if (d1 < FigureFit.innerBound && d2 < FigureFit.innerBound) return 0;
  if (d1 > FigureFit.outerBound && d2 > FigureFit.outerBound) return 0;
  return 1;
}

void SwapFitCentre() { std::swap(FigureFit.centreColumn, FigureFit.centreRow); }
