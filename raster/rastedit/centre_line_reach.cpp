#include "raster/rastedit/centre_line_reach.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>
#include <utility>

#include "raster/picture/mask_tables.h"
#include "raster/picture/row_slots.h"

namespace {

constexpr double kEmpty = std::numeric_limits<double>::max();

// The first and last rows of the picture within [top, bottom]; first > last when none.
void RowsWithin(const TPicture* p, double top, double bottom, double& first, double& last) {
  first = std::max(0.0, std::ceil(top));
  last = std::min(double(p->rows) - 1, std::floor(bottom));
}

// Where the row crosses the points within `radius` of a point in row `cy`: from half to the
// point's left to half to its right; false when it misses them.
[[gnu::always_inline]] inline bool DiscHalf(double cy, double radius, double row,
                                            double& half) {
  const double dy = row - cy;
  if (!(std::fabs(dy) <= radius)) return false;
  half = std::sqrt(radius * radius - dy * dy);
  return true;
}

// The whole pixel at or below `v`, and at or above it, for `v` within 64-bit integers.
std::int64_t Floor(double v) {
  const std::int64_t whole = std::int64_t(v);
  return whole - std::int64_t(double(whole) > v);
}
std::int64_t Ceiling(double v) {
  const std::int64_t whole = std::int64_t(v);
  return whole + std::int64_t(double(whole) < v);
}

}  // namespace

int PutRowBetween(TPicture* p, double row, double left, double right) {
  if (!(left <= right && row > -1 && row < double(p->rows))) return 1;
  const std::int64_t y = std::int64_t(row);
  // The span's pixels on the picture; the edges are clamped a pixel past it first, so that the
  // whole pixels counted from them stay small.
  const double columns = p->columns;
  const std::int64_t first = std::max<std::int64_t>(Ceiling(std::clamp(left, -1.0, columns)), 0);
  const std::int64_t last =
      std::min(Floor(std::clamp(right, -1.0, columns)), std::int64_t(columns) - 1);
  TileSlot* slots = RowSlots(p, std::uint32_t(y));
  if (first > last || slots == nullptr) return 1;
  // The span's word in each tile it crosses (a body's row mostly lies within one or two).
  const std::uint32_t word = std::uint32_t(y) % kTileSide;
  for (std::int64_t tile = first / kTileSide; tile <= last / kTileSide; ++tile) {
    const std::int64_t from = std::max(first, tile * kTileSide);
    const std::int64_t to = std::min(last, tile * kTileSide + kTileSide - 1);
    if (!ChangeSlotWord(p, slots + tile, word,
                        RunMask(std::uint32_t(from % kTileSide), std::uint32_t(to - from + 1)),
                        true))
      return 0;
  }
  return 1;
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

namespace {

// The segment's band (`reach` either side of it, none for a segment of no length) as its four
// corners, which the plain form crosses row by row.
bool BandCorners(double x0, double y0, double x1, double y1, double reach, double* bx,
                 double* by) {
  const double dx = x1 - x0, dy = y1 - y0, length = std::hypot(dx, dy);
  if (!(length > 0)) return false;
  const double nx = -dy / length * reach, ny = dx / length * reach;
  const double cx[4] = {x0 + nx, x1 + nx, x1 - nx, x0 - nx};
  const double cy[4] = {y0 + ny, y1 + ny, y1 - ny, y0 - ny};
  std::copy(cx, cx + 4, bx);
  std::copy(cy, cy + 4, by);
  return true;
}

// The widening of the discs about the segment's ends.
[[gnu::always_inline]] inline void WidenByEnds(double x0, double y0, double x1, double y1,
                                               double reach, double row, double& left,
                                               double& right) {
  for (const bool first : {true, false}) {
    const double ex = first ? x0 : x1, ey = first ? y0 : y1;
    double half = 0;
    if (!DiscHalf(ey, reach, row, half)) continue;
    left = std::min(left, ex - half);
    right = std::max(right, ex + half);
  }
}

// A polygon's edge with what every row crossing it reads: its ends, their differences and the
// rows it spans, worked out once. It widens a row exactly as WidenByPolygon does.
struct PolygonEdge {
  double x, y, toX, dx, dy, low, high;
  bool flat;
  PolygonEdge() = default;
  PolygonEdge(double x0, double y0, double x1, double y1)
      : x(x0), y(y0), toX(x1), dx(x1 - x0), dy(y1 - y0), low(std::min(y0, y1)),
        high(std::max(y0, y1)), flat(y0 == y1) {}
  void Widen(double row, double& left, double& right) const {
    if (low > row || high < row) return;
    const double from = flat ? x : x + (row - y) * dx / dy;
    const double to = flat ? toX : from;
    left = std::min({left, from, to});
    right = std::max({right, from, to});
  }
};

// The points within `reach` of a segment: the discs about its ends and the band along it. The
// band's edges are worked out once for all the rows that read them.
struct SegmentReach {
  double x0, y0, x1, y1, reach;
  bool band = false;
  PolygonEdge edges[4];

  SegmentReach(double ax, double ay, double bx1, double by1, double r)
      : x0(ax), y0(ay), x1(bx1), y1(by1), reach(r) {
    double bx[4] = {}, by[4] = {};
    band = BandCorners(x0, y0, x1, y1, reach, bx, by);
    for (int i = 0; i < 4 && band; ++i)
      edges[i] = PolygonEdge(bx[i], by[i], bx[(i + 1) % 4], by[(i + 1) % 4]);
  }

  void Widen(double row, double& left, double& right) const {
    WidenByEnds(x0, y0, x1, y1, reach, row, left, right);
    if (!band) return;
    for (const PolygonEdge& edge : edges) edge.Widen(row, left, right);
  }
};

}  // namespace

void WidenBySegmentReach(double x0, double y0, double x1, double y1, double reach, double row,
                         double& left, double& right) {
  WidenByEnds(x0, y0, x1, y1, reach, row, left, right);
  double bx[4] = {}, by[4] = {};
  if (BandCorners(x0, y0, x1, y1, reach, bx, by)) WidenByPolygon(bx, by, 4, row, left, right);
}

int PutSegmentReach(TPicture* picture, double x0, double y0, double x1, double y1, double reach) {
  double first = 0, last = 0;
  RowsWithin(picture, std::min(y0, y1) - reach, std::max(y0, y1) + reach, first, last);
  const SegmentReach segment(x0, y0, x1, y1, reach);
  for (double row = first; row <= last; ++row) {
    double left = kEmpty, right = -kEmpty;
    segment.Widen(row, left, right);
    if (!PutRowBetween(picture, row, left, right)) return 0;
  }
  return 1;
}

namespace {

// The row's pixels within `reach` of the circle (cx, cy, r) and between columns `left` and
// `right`, of each span of them those `kept(from, to, put)` puts (put(first, last) for each run
// of the columns from .. to that it keeps).
template <typename Kept>
bool RingRow(TPicture* p, double cx, double cy, double r, double reach, double row, double left,
             double right, Kept kept) {
  double outer = 0, inner = 0;
  if (!DiscHalf(cy, r + reach, row, outer)) return true;
  const bool hollow = r - reach > 0 && DiscHalf(cy, r - reach, row, inner);
  // Pixels strictly inside the inner circle lie farther than `reach` from the circle; the row's
  // others within the outer one lie within it.
  const double spans[2][2] = {{cx - outer, hollow ? cx - inner : cx + outer},
                              {hollow ? cx + inner : kEmpty, cx + outer}};
  bool done = true;
  const auto put = [&](double first, double last) {
    done = done && PutRowBetween(p, row, first, last);
  };
  for (const auto& span : spans) {
    const double from = std::max({0.0, std::ceil(span[0]), std::ceil(left)});
    const double to = std::min({double(p->columns) - 1, std::floor(span[1]), std::floor(right)});
    if (from <= to) kept(from, to, put);
    if (!done) return false;
  }
  return true;
}

// The columns from .. to (whole) where `test`, true over one end of them and false over the
// other (or alike over all), holds: [first, last], empty where first > last. The columns'
// answers are told apart by halving, reading the test only where the answer may turn.
template <typename Test>
std::pair<double, double> WhereHolds(double from, double to, Test test) {
  const bool atFrom = test(from);
  // The last column known to answer as `from` does, and the first known not to.
  double same = from, turned = to + 1;
  while (turned - same > 1) {
    const double middle = std::floor((same + turned) / 2);
    (test(middle) == atFrom ? same : turned) = middle;
  }
  return atFrom ? std::pair{from, same} : std::pair{turned, to};
}

}  // namespace

int PutArcReach(TPicture* picture, const ArcCentreLine& arc, double reach) {
  const double cx = arc.cx, cy = arc.cy, r = arc.r;
  const auto within = [&](double a) {
    return std::fmod(a - arc.start + 6 * std::numbers::pi, 2 * std::numbers::pi) <= arc.sweep;
  };
  // The box of the arc (its ends, the ring's ends and the ring's extremes it passes) bounds
  // what lies within reach of it: a shallow arc of a large circle looks at its own few rows.
  double left = kEmpty, right = -kEmpty, top = kEmpty, bottom = -kEmpty;
  const auto widen = [&](double x, double y) {
    left = std::min(left, x), right = std::max(right, x);
    top = std::min(top, y), bottom = std::max(bottom, y);
  };
  widen(arc.sx, arc.sy);
  widen(arc.ex, arc.ey);
  const auto ring = [&](double a) { widen(cx + r * std::cos(a), cy - r * std::sin(a)); };
  ring(arc.start);
  ring(arc.start + arc.sweep);
  for (int quarter = 0; quarter < 4; ++quarter) {
    if (within(quarter * std::numbers::pi / 2)) ring(quarter * std::numbers::pi / 2);
  }
  const double ux0 = std::cos(arc.start), uy0 = std::sin(arc.start);
  const double ux1 = std::cos(arc.start + arc.sweep), uy1 = std::sin(arc.start + arc.sweep);
  const bool half = arc.sweep <= std::numbers::pi;
  double first = 0, last = 0;
  RowsWithin(picture, top - reach, bottom + reach, first, last);
  for (double row = first; row <= last; ++row) {
    // Whether the pixel lies within the sweep, by the side of each end's direction it lies on
    // rather than by its angle: up to a half turn, past the start and short of the end; beyond,
    // outside the sweep's complement. (With no sweep, the pixels straight behind the centre pass
    // too, but the box leaves out all that lie farther than the reach from the arc's one point.)
    // Each side turns at most once along a row (every step of working it out keeps the order of
    // the columns), so the pixels past the start are a run, and those short of the end.
    const double vy = cy - row;
    const auto after = [&](double x) {
      const double vx = x - cx;
      return ux0 * vy - uy0 * vx >= 0;
    };
    const auto before = [&](double x) {
      const double vx = x - cx;
      return vx * uy1 - vy * ux1 >= 0;
    };
    const auto onArc = [&](double from, double to, const auto& put) {
      const auto [afterFirst, afterLast] = WhereHolds(from, to, after);
      const auto [beforeFirst, beforeLast] = WhereHolds(from, to, before);
      if (!half) {
        put(afterFirst, afterLast);
        put(beforeFirst, beforeLast);
        return;
      }
      put(std::max(afterFirst, beforeFirst), std::min(afterLast, beforeLast));
    };
    if (r >= 0 &&
        !RingRow(picture, cx, cy, r, reach, row, left - reach, right + reach, onArc))
      return 0;
    for (const auto& [x, y] : {std::pair{arc.sx, arc.sy}, std::pair{arc.ex, arc.ey}}) {
      double half = 0;
      if (DiscHalf(y, reach, row, half) && !PutRowBetween(picture, row, x - half, x + half))
        return 0;
    }
  }
  return 1;
}

int PutCircleReach(TPicture* picture, double cx, double cy, double r, double reach) {
  if (r < 0) return 1;
  double first = 0, last = 0;
  RowsWithin(picture, cy - r - reach, cy + r + reach, first, last);
  for (double row = first; row <= last; ++row) {
    if (!RingRow(picture, cx, cy, r, reach, row, -kEmpty, kEmpty,
                 [](double from, double to, const auto& put) { put(from, to); }))
      return 0;
  }
  return 1;
}
