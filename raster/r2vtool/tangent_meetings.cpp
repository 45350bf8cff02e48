#include "raster/r2vtool/tangent_meetings.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <unordered_map>

#include "raster/r2vtool/arc_pixel_fit.h"
#include "raster/r2vtool/r2v_point.h"

namespace {

constexpr double kUnit = 1024;
constexpr double kTwoPi = 2 * std::numbers::pi;
// Ends this close (px) meet: recognition gives the ends at one junction its point, and a pass
// moving one of them lands within a rounding of it.
constexpr double kSamePoint = 1;
// How far a centre-line's end may lie from the middle of its stroke's ink: a rounding.
constexpr double kRounding = 0.5;
// The least radius of an arc, in pens, whose circle a line may be a tangent of.
constexpr double kLeastRadiusPens = 3;
// Cells (px) of the index of arc ends.
constexpr double kCell = 4;

bool Plain(const R2vPrimitive& p) { return (p.kind & 16) == 0; }
int Basic(const R2vPrimitive& p) { return p.kind & 15; }

R2vPoint PointAt(const std::int32_t* data) { return {data[0] / kUnit, data[1] / kUnit}; }
void SetPoint(std::int32_t* data, R2vPoint p) {
  data[0] = std::int32_t(std::lround(p.x * kUnit));
  data[1] = std::int32_t(std::lround(p.y * kUnit));
}
double Distance(R2vPoint a, R2vPoint b) { return std::hypot(a.x - b.x, a.y - b.y); }

// Counter-clockwise with y up, as arcs run from start to end.
double AngleAt(R2vPoint centre, R2vPoint p) { return std::atan2(centre.y - p.y, p.x - centre.x); }
double Turn(double from, double to) {
  const double t = std::fmod(to - from, kTwoPi);
  return t < 0 ? t + kTwoPi : t;
}

struct Arc {
  R2vPoint centre, ends[2];
  double radius, pen, sweep;
};

Arc ArcOf(const R2vPrimitive& p) {
  Arc a{PointAt(p.data), {PointAt(p.data + 3), PointAt(p.data + 5)}, p.data[2] / kUnit,
        p.data[7] / kUnit, 0};
  a.sweep = Turn(AngleAt(a.centre, a.ends[0]), AngleAt(a.centre, a.ends[1]));
  return a;
}

// An arc whose chord stays on its own stroke stands for the line of its chord: its sagitta is
// under the least that makes a bend an arc, or within half its pen.
bool Flat(const Arc& a) {
  return a.radius > 0 && a.sweep < std::numbers::pi &&
         a.radius * (1 - std::cos(a.sweep / 2)) < std::max(kR2vLeastSagitta, a.pen / 2);
}

std::int64_t CellKey(R2vPoint p) {
  const auto cx = std::int64_t(std::floor(p.x / kCell)), cy = std::int64_t(std::floor(p.y / kCell));
  return cx * 0x100000 + cy;
}

struct ArcEnd {
  std::size_t primitive;
  int end;
};

// The straight from `far` to `near` (pen `pen`) and the arc end meeting it at `near`: where both
// go, or false when the line is no tangent of the arc there.
bool TangentPoint(R2vPoint far, R2vPoint near, double pen, const Arc& arc, int arcEnd,
                  R2vPoint* to) {
  const double length = Distance(far, near);
  // A round stroke hardly wider across than its pen is a knob: its centre-line is no tangent's.
  if (!(length > 0) || arc.radius < kLeastRadiusPens * std::max(pen, arc.pen)) return false;
  const R2vPoint u = (near - far) * (1 / length);
  const R2vPoint foot = far + u * Dot(arc.centre - far, u);
  const double off = Distance(arc.centre, foot);
  const double reach = std::max(pen, arc.pen) / 2 + kRounding;
  if (!(off > 0) || std::fabs(off - arc.radius) > reach) return false;
  const R2vPoint touch = arc.centre + (foot - arc.centre) * (arc.radius / off);
  if (Distance(touch, near) > std::sqrt(2 * arc.radius * reach)) return false;
  // The line gives back what it took of the arc and keeps a pen of length at least; the arc
  // keeps its sweep going the same way round.
  const double kept = Dot(touch - far, u);
  if (kept > length || kept < std::max(pen, 1.0)) return false;
  const double moved = AngleAt(arc.centre, touch);
  const double sweep = arcEnd == 0 ? Turn(moved, AngleAt(arc.centre, arc.ends[1]))
                                   : Turn(AngleAt(arc.centre, arc.ends[0]), moved);
  if (std::fabs(sweep - arc.sweep) * arc.radius > Distance(touch, near) + kSamePoint) return false;
  *to = touch;
  return true;
}

using ArcEnds = std::unordered_multimap<std::int64_t, ArcEnd>;

// Moves the straight's end `near` (its other end `far`) and the arc end it meets to their tangent
// point, if they have one; answers whether they moved.
bool MeetAtTangent(std::vector<R2vPrimitive>& primitives, const ArcEnds& arcEnds,
                   std::size_t straight, R2vPoint far, R2vPoint& near, double pen) {
  for (int dx = -1; dx <= 1; ++dx) {
    for (int dy = -1; dy <= 1; ++dy) {
      const auto [from, to] = arcEnds.equal_range(CellKey({near.x + dx * kCell, near.y + dy * kCell}));
      for (auto it = from; it != to; ++it) {
        R2vPrimitive& o = primitives[it->second.primitive];
        if (it->second.primitive == straight || Basic(o) != 2) continue;
        const Arc arc = ArcOf(o);
        const int arcEnd = it->second.end;
        R2vPoint touch{};
        if (Distance(arc.ends[arcEnd], near) > kSamePoint ||
            !TangentPoint(far, near, pen, arc, arcEnd, &touch))
          continue;
        SetPoint(o.data + 3 + 2 * arcEnd, touch);
        near = touch;
        return true;
      }
    }
  }
  return false;
}

}  // namespace

void r2vMeetArcsAtTangents(std::vector<R2vPrimitive>& primitives) {
  ArcEnds arcEnds;
  for (std::size_t i = 0; i < primitives.size(); ++i) {
    const R2vPrimitive& p = primitives[i];
    if (Basic(p) != 2 || !Plain(p)) continue;
    const Arc a = ArcOf(p);
    if (Flat(a)) continue;
    for (const int end : {0, 1}) arcEnds.emplace(CellKey(a.ends[end]), ArcEnd{i, end});
  }
  if (arcEnds.empty()) return;
  for (std::size_t i = 0; i < primitives.size(); ++i) {
    R2vPrimitive& s = primitives[i];
    if (!Plain(s) || (Basic(s) != 1 && Basic(s) != 2)) continue;
    R2vPoint ends[2];
    double pen;
    if (Basic(s) == 1) {
      ends[0] = PointAt(s.data), ends[1] = PointAt(s.data + 2), pen = s.data[4] / kUnit;
    } else {
      const Arc flat = ArcOf(s);
      if (!Flat(flat)) continue;
      ends[0] = flat.ends[0], ends[1] = flat.ends[1], pen = flat.pen;
    }
    const bool first = MeetAtTangent(primitives, arcEnds, i, ends[1], ends[0], pen);
    const bool second = MeetAtTangent(primitives, arcEnds, i, ends[0], ends[1], pen);
    if (!first && !second) continue;
    const std::int32_t width = Basic(s) == 1 ? s.data[4] : s.data[7];
    s.kind = (s.kind & ~15) | 1;
    SetPoint(s.data, ends[0]);
    SetPoint(s.data + 2, ends[1]);
    s.data[4] = width;
    s.data[5] = s.data[6] = s.data[7] = 0;
  }
}
