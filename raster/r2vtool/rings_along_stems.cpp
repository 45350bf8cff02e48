#include "raster/r2vtool/rings_along_stems.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <numbers>
#include <optional>
#include <vector>

#include "raster/picture/geometry/geo_up_angle.h"
#include "raster/r2vtool/filled_shapes_walk.h"
#include "raster/r2vtool/r2v_point.h"
#include "raster/r2vtool/r2v_unit.h"

namespace {

constexpr double kTurn = 2 * std::numbers::pi;
// The least share of a ring running along a line's body for the line to be the ring's side. A
// bowl's side is about a third of its ring at every size; a ring only touching a line runs
// within the line's half pen over 2 sqrt(radius x pen), a fifth of the ring only for a ring no
// wider than about five of the line's pens.
constexpr double kSideShare = 0.2;
// The ring is read at points this far apart (pixels), and at no fewer than kFewestPoints.
constexpr double kPointSpacing = 0.5;
constexpr int kFewestPoints = 64;

struct Ring {
  R2vPoint centre;
  double radius;
};

R2vPoint OnRing(const Ring& ring, double angle) {
  return {ring.centre.x + ring.radius * std::cos(angle), ring.centre.y - ring.radius * std::sin(angle)};
}

// How far anticlockwise `angle` lies from `from`, within [0, kTurn).
double TurnFrom(double from, double angle) { return std::fmod(angle - from + 2 * kTurn, kTurn); }

// The ring's points, kPointSpacing apart and no fewer than kFewestPoints, anticlockwise from
// angle 0.
std::vector<R2vPoint> PointsOnRing(const Ring& ring) {
  const int n = std::max(kFewestPoints, int(std::ceil(kTurn * ring.radius / kPointSpacing)));
  std::vector<R2vPoint> points(static_cast<std::size_t>(n));
  for (int k = 0; k < n; ++k) points[std::size_t(k)] = OnRing(ring, kTurn * k / n);
  return points;
}

// The one stretch of the ring (its PointsOnRing) within the line's half pen, from `start`
// anticlockwise over `sweep` (radians); none when no such stretch, more than one, or the whole
// ring.
struct Stretch {
  double start, sweep;
};

std::optional<Stretch> SideStretch(const std::vector<R2vPoint>& points, R2vPoint a, R2vPoint b,
                                   double halfPen) {
  const int n = int(points.size());
  std::vector<char> inside(std::size_t(n), 0);
  int count = 0;
  for (int k = 0; k < n; ++k) {
    inside[std::size_t(k)] = filled_shapes::DistanceToSegment(points[std::size_t(k)], a, b) <= halfPen;
    count += inside[std::size_t(k)];
  }
  if (count == 0 || count == n) return std::nullopt;
  int first = -1, runs = 0;
  for (int k = 0; k < n; ++k) {
    if (inside[std::size_t(k)] && !inside[std::size_t((k + n - 1) % n)]) ++runs, first = k;
  }
  if (runs != 1) return std::nullopt;
  const double step = kTurn / n;
  return Stretch{first * step, (count - 1) * step};
}

// The angles at which the ring crosses the line's axis within the stretch, in the stretch's
// order; none unless it crosses twice there.
std::optional<Stretch> CrossingsWithin(const Ring& ring, R2vPoint a, R2vPoint b, const Stretch& s) {
  const R2vPoint d = b - a;
  const double length = std::hypot(d.x, d.y);
  if (!(length > 0)) return std::nullopt;
  const R2vPoint u = d * (1 / length);
  const R2vPoint foot = a + u * Dot(ring.centre - a, u);
  const double off = std::hypot(foot.x - ring.centre.x, foot.y - ring.centre.y);
  if (!(off > 0) || off >= ring.radius) return std::nullopt;
  const double towards = geoUpAngleFromZero(ring.centre, foot), half = std::acos(off / ring.radius);
  double p = TurnFrom(s.start, towards - half), q = TurnFrom(s.start, towards + half);
  if (p > q) std::swap(p, q);
  if (q > s.sweep) return std::nullopt;
  return Stretch{s.start + p, q - p};
}

// A line's box, to pass over lines far from a point before measuring the distance to them.
struct LineBox {
  std::size_t index;
  double left, top, right, bottom, halfPen;

  static LineBox Of(const R2vPrimitive& line, std::size_t index) {
    const std::int32_t* l = line.data;
    return {index, std::min(l[0], l[2]) / kR2vUnit, std::min(l[1], l[3]) / kR2vUnit,
            std::max(l[0], l[2]) / kR2vUnit, std::max(l[1], l[3]) / kR2vUnit, l[4] / kR2vUnit / 2};
  }
  // Whether q lies farther than `limit` from the line, told by the box alone: a pixel beyond the
  // limit, far past any rounding of the distance measured exactly.
  bool Beyond(R2vPoint q, double limit) const {
    const double margin = limit + 1;
    return q.x < left - margin || q.x > right + margin || q.y < top - margin || q.y > bottom + margin;
  }
};

}  // namespace

void r2vOpenRingsAlongStems(std::vector<R2vPrimitive>& primitives) {
  // Every circle is set against every line: the lines' boxes are gathered once, so that a line
  // far from the circle is passed over on four comparisons.
  std::vector<LineBox> lines;
  for (std::size_t i = 0; i < primitives.size(); ++i) {
    if ((primitives[i].kind & 15) == 1) lines.push_back(LineBox::Of(primitives[i], i));
  }
  for (R2vPrimitive& circle : primitives) {
    if ((circle.kind & 15) != 3) continue;
    const std::int32_t* c = circle.data;
    const Ring ring{{c[0] / kR2vUnit, c[1] / kR2vUnit}, c[2] / kR2vUnit};
    if (!(ring.radius > 0)) continue;
    const double reach = ring.radius + c[3] / kR2vUnit;
    // Read once for all the lines the ring lies along.
    std::vector<R2vPoint> points;
    for (const LineBox& box : lines) {
      const double halfPen = box.halfPen;
      if (box.Beyond(ring.centre, reach + halfPen)) continue;
      const R2vPrimitive& line = primitives[box.index];
      const std::int32_t* l = line.data;
      const R2vPoint a{l[0] / kR2vUnit, l[1] / kR2vUnit}, b{l[2] / kR2vUnit, l[3] / kR2vUnit};
      if (filled_shapes::DistanceToSegment(ring.centre, a, b) > reach + halfPen) continue;
      if (points.empty()) points = PointsOnRing(ring);
      const std::optional<Stretch> side = SideStretch(points, a, b, halfPen);
      if (!side || side->sweep < kSideShare * kTurn) continue;
      // The arc runs from one crossing round the far side to the other: the bowl off the stem,
      // meeting its axis. A ring that stays on one side of the axis is not the stroke's side.
      const std::optional<Stretch> cut = CrossingsWithin(ring, a, b, *side);
      if (!cut) continue;
      const R2vPoint from = OnRing(ring, cut->start + cut->sweep), to = OnRing(ring, cut->start);
      const std::int32_t pen = c[3];
      circle.kind = (circle.kind & ~15) | 2;
      circle.data[3] = std::int32_t(std::lround(from.x * kR2vUnit));
      circle.data[4] = std::int32_t(std::lround(from.y * kR2vUnit));
      circle.data[5] = std::int32_t(std::lround(to.x * kR2vUnit));
      circle.data[6] = std::int32_t(std::lround(to.y * kR2vUnit));
      circle.data[7] = pen;
      break;
    }
  }
}
