#include "raster/rastedit/centre_line_reach.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>

#include "raster/draw/span_writers.h"

namespace {

constexpr double kEmpty = std::numeric_limits<double>::max();

// The first and last rows of the picture within [top, bottom]; first > last when none.
void RowsWithin(const TPicture* p, double top, double bottom, double& first, double& last) {
  first = std::max(0.0, std::ceil(top));
  last = std::min(double(p->rows) - 1, std::floor(bottom));
}

// Where the row crosses the points within `radius` of a point in row `cy`: from half to the
// point's left to half to its right; false when it misses them.
bool DiscHalf(double cy, double radius, double row, double& half) {
  const double dy = row - cy;
  if (!(std::fabs(dy) <= radius)) return false;
  half = std::sqrt(radius * radius - dy * dy);
  return true;
}

}  // namespace

int PutRowBetween(TPicture* p, double row, double left, double right) {
  if (left > right) return 1;
  return PutClippedSpan(p, std::int64_t(row), std::int64_t(std::ceil(left)),
                        std::int64_t(std::floor(right)), 1) != 0;
}

void WidenByPolygon(const double* x, const double* y, int n, double row, double& left,
                    double& right) {
  for (int i = 0; i < n; ++i) {
    const int j = (i + 1) % n;
    if (std::min(y[i], y[j]) > row || std::max(y[i], y[j]) < row) continue;
    // An edge lying along the row gives both its ends.
    const double from = y[i] == y[j] ? x[i] : x[i] + (row - y[i]) * (x[j] - x[i]) / (y[j] - y[i]);
    const double to = y[i] == y[j] ? x[j] : from;
    left = std::min({left, from, to});
    right = std::max({right, from, to});
  }
}

void WidenBySegmentReach(double x0, double y0, double x1, double y1, double reach, double row,
                         double& left, double& right) {
  for (const double* end : {&x0, &x1}) {
    const double ex = *end, ey = end == &x0 ? y0 : y1;
    double half = 0;
    if (!DiscHalf(ey, reach, row, half)) continue;
    left = std::min(left, ex - half);
    right = std::max(right, ex + half);
  }
  const double dx = x1 - x0, dy = y1 - y0, length = std::hypot(dx, dy);
  if (!(length > 0)) return;
  // The band along the segment, `reach` either side of it.
  const double nx = -dy / length * reach, ny = dx / length * reach;
  const double bx[4] = {x0 + nx, x1 + nx, x1 - nx, x0 - nx};
  const double by[4] = {y0 + ny, y1 + ny, y1 - ny, y0 - ny};
  WidenByPolygon(bx, by, 4, row, left, right);
}

int PutSegmentReach(TPicture* picture, double x0, double y0, double x1, double y1, double reach) {
  double first = 0, last = 0;
  RowsWithin(picture, std::min(y0, y1) - reach, std::max(y0, y1) + reach, first, last);
  for (double row = first; row <= last; ++row) {
    double left = kEmpty, right = -kEmpty;
    WidenBySegmentReach(x0, y0, x1, y1, reach, row, left, right);
    if (!PutRowBetween(picture, row, left, right)) return 0;
  }
  return 1;
}

namespace {

// The row's pixels within `reach` of the circle (cx, cy, r).
bool RingRow(TPicture* p, double cx, double cy, double r, double reach, double row) {
  double outer = 0, inner = 0;
  if (!DiscHalf(cy, r + reach, row, outer)) return true;
  const bool hollow = r - reach > 0 && DiscHalf(cy, r - reach, row, inner);
  // Pixels strictly inside the inner circle lie farther than `reach` from the circle; the row's
  // others within the outer one lie within it.
  const double spans[2][2] = {{cx - outer, hollow ? cx - inner : cx + outer},
                              {hollow ? cx + inner : kEmpty, cx + outer}};
  for (const auto& span : spans) {
    if (!PutRowBetween(p, row, span[0], span[1])) return false;
  }
  return true;
}

}  // namespace

int PutCircleReach(TPicture* picture, double cx, double cy, double r, double reach) {
  if (r < 0) return 1;
  double first = 0, last = 0;
  RowsWithin(picture, cy - r - reach, cy + r + reach, first, last);
  for (double row = first; row <= last; ++row) {
    if (!RingRow(picture, cx, cy, r, reach, row)) return 0;
  }
  return 1;
}

int PutArcReach(TPicture* picture, const ReachArc& a, double reach) {
  if (!(a.r >= 0) || !(reach >= 0)) return 1;
  if (!PutSegmentReach(picture, a.sx, a.sy, a.sx, a.sy, reach) ||
      !PutSegmentReach(picture, a.ex, a.ey, a.ex, a.ey, reach))
    return 0;
  constexpr double kTurn = 2 * std::numbers::pi;
  // Whether the angle w (anticlockwise, rows counting up) lies within the sweep.
  const auto within = [&](double w) { return std::fmod(w - a.a0 + 2 * kTurn, kTurn) <= a.sweep; };
  // The rows of the ends and of the circle's extremes within the sweep, grown by the reach.
  double top = std::min(a.sy, a.ey), bottom = std::max(a.sy, a.ey);
  for (const double w : {kTurn / 4, 3 * kTurn / 4}) {
    if (within(w)) (w < kTurn / 2 ? top : bottom) = a.cy - a.r * std::sin(w);
  }
  double first = 0, last = 0;
  RowsWithin(picture, top - reach, bottom + reach, first, last);
  const double columns = double(picture->columns) - 1;
  for (double row = first; row <= last; ++row) {
    // The row's pixels within the reach of the circle lie within the outer circle and outside
    // the inner one: one span, or two either side of the inner circle.
    double outer = 0, inner = 0;
    if (!DiscHalf(a.cy, a.r + reach, row, outer)) continue;
    const bool hollow = a.r - reach > 0 && DiscHalf(a.cy, a.r - reach, row, inner);
    const double spans[2][2] = {{a.cx - outer, hollow ? a.cx - inner : a.cx + outer},
                                {hollow ? a.cx + inner : kEmpty, a.cx + outer}};
    for (const auto& span : spans) {
      for (double x = std::max(0.0, std::ceil(span[0])); x <= std::min(columns, span[1]); ++x) {
        if (!within(std::atan2(a.cy - row, x - a.cx))) continue;
        if (!PutRowBetween(picture, row, x, x)) return 0;
      }
    }
  }
  return 1;
}
