#include "raster/r2vtool/thick_line_ends.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <numbers>
#include <unordered_map>
#include <utility>
#include <vector>

#include "raster/picture/ink_across.h"
#include "raster/r2vtool/ink_at.h"
#include "raster/r2vtool/r2v_point.h"
#include "raster/r2vtool/r2v_unit.h"
#include "raster/rastedit/drawing_measures.h"

namespace {

// Readings every half pixel along the line.
constexpr double kStep = 0.5;
// A bar is at least this many pens long: a shorter thick stroke is a piece of a bold letter or
// a blob, whose ends turn into bowls and serifs that recognition drew with other strokes.
constexpr double kBarPens = 4;
// A stroke's ragged edge: the outermost pixel each side may be white.
constexpr double kRagged = 1;
// A bar drawn by hand bows or bends a little where the pen was lifted, and recognition may trace
// it as lines meeting end to end, each turning off the one before by no more than this (the
// cosine of 30 degrees); a sharper turn is a corner, where another stroke begins.
constexpr double kBarTurn = 0.866;
// Lines of one bar meet within a pixel (the readings' rounding) and have pens alike but for a
// ragged pixel each side.
constexpr double kBarJoin = 1;
constexpr double kBarPenSpread = 2 * kRagged;
// A bar is traced as a few lines at most; a longer chain is followed no farther.
constexpr std::size_t kBarPieces = 16;
// The way a bar leaves its end is read over this many pens of its lines back from the end: a line
// shorter than its pen (a nub over a bump on the bar's edge) says little of it.
constexpr double kEndWayPens = 2;
// How far a line runs on, at most, in pens: a beam's end past the turn into its stem.
constexpr double kLongestRun = 3;
// A hand-drawn bar's width wanders along it by up to this share of its pen (a felt pen pressed
// harder or lighter, its end thinning as the pen lifts): the stroke runs on at its full width
// within that much of its pen.
constexpr double kPenWander = 0.1;
// How far apart, at most, in the larger pen, the ends of two thick lines a bridge joins: a
// thick stroke slanting through two or three close staff lines.
constexpr double kLongestBridge = 5;
// How far, at most, a bridge turns off the way each line leaves its end: a clef's curve.
constexpr double kBridgeTurn = 0.5;  // the cosine of 60 degrees

// Whether the stroke holds its full width across the pen at p (across direction n): the black
// run through the axis spans the pen but for the ragged edge pixel each side and a pixel each
// side for the readings' rounding and the pen's estimate (a ragged stroke reads up to a pixel
// wider than it is), and but for `wander` of the pen where the pen's own width may wander.
// Asking for ink at every point of the pen but its rim stopped at a scan's first ragged pixel
// whenever the centre-line lay half a pixel off the stroke's.
bool FullWidth(const TPicture* picture, R2vPoint p, R2vPoint n, double halfPen, double wander = 0) {
  const auto run =
      InkAcrossRunThrough(picture, p.x, p.y, n.x, n.y, InkWholeSteps(halfPen + kRagged));
  return run && run->Width() >= 2 * (halfPen - kRagged - 1) - wander * 2 * halfPen;
}

double Distance(R2vPoint p, R2vPoint a, R2vPoint b) {
  const R2vPoint d = b - a;
  const double length2 = Dot(d, d);
  const double t = length2 > 0 ? std::clamp(Dot(p - a, d) / length2, 0.0, 1.0) : 0.0;
  const R2vPoint q = a + d * t;
  return std::hypot(p.x - q.x, p.y - q.y);
}

// Whether the body of the arc about c from `from` anticlockwise (as the page shows it, rows
// counting down) to `to` holds p, its round ends included.
bool OnArc(R2vPoint c, double r, R2vPoint from, R2vPoint to, double pen, R2vPoint p) {
  const double reach = pen / 2 + 1;
  if (std::hypot(p.x - from.x, p.y - from.y) <= reach || std::hypot(p.x - to.x, p.y - to.y) <= reach)
    return true;
  if (std::fabs(std::hypot(p.x - c.x, p.y - c.y) - r) > reach) return false;
  constexpr double kTurn = 2 * std::numbers::pi;
  auto up = [&](R2vPoint q) { return std::atan2(c.y - q.y, q.x - c.x); };
  const double start = up(from);
  return std::fmod(up(p) - start + 2 * kTurn, kTurn) <= std::fmod(up(to) - start + 2 * kTurn, kTurn);
}

// Whether the primitive's body (its pen and a pixel each side) holds p: there it stands for the
// ink already.
bool Holds(const R2vPrimitive& q, R2vPoint p) {
  const std::int32_t* d = q.data;
  auto at = [&](int i) { return R2vPoint{d[i] / kR2vUnit, d[i + 1] / kR2vUnit}; };
  switch (q.kind & 15) {
    case 1:
      return Distance(p, at(0), at(2)) <= d[4] / kR2vUnit / 2 + 1;
    case 2:
      return OnArc(at(0), d[2] / kR2vUnit, at(3), at(5), d[7] / kR2vUnit, p);
    case 3: {
      const R2vPoint c = at(0);
      return std::fabs(std::hypot(p.x - c.x, p.y - c.y) - d[2] / kR2vUnit) <= d[3] / kR2vUnit / 2 + 1;
    }
    case 4: {
      const R2vPoint a = at(0), b = at(2), c = at(4);
      auto side = [](R2vPoint u, R2vPoint v, R2vPoint w) {
        return (v.x - u.x) * (w.y - u.y) - (v.y - u.y) * (w.x - u.x);
      };
      const double s1 = side(a, b, p), s2 = side(b, c, p), s3 = side(c, a, p);
      return (s1 >= 0 && s2 >= 0 && s3 >= 0) || (s1 <= 0 && s2 <= 0 && s3 <= 0) ||
             std::min({Distance(p, a, b), Distance(p, b, c), Distance(p, c, a)}) <= 1;
    }
    default:
      return false;
  }
}

// How far beyond the end e (outwards along u) the line runs on: 0 where its stroke does not.
double RunBeyond(const TPicture* picture, R2vPoint e, R2vPoint u, double pen) {
  const R2vPoint n{-u.y, u.x};
  const double halfPen = pen / 2;
  double full = -1;
  for (double t = 0; t <= kLongestRun * pen + halfPen; t += kStep) {
    if (!FullWidth(picture, e + u * t, n, halfPen, kPenWander)) break;
    full = t;
  }
  // The stroke ends there in white paper ahead, as a beam's square end does; where the ink runs
  // on along the axis the stroke bends or meets another, which recognition drew.
  bool ends = false;
  for (double t = full + kStep; t <= full + halfPen + kRagged && !ends; t += kStep)
    ends = !r2vInkAt(picture, e.x + u.x * t, e.y + u.y * t);
  if (!ends) return 0;
  // The round end reaches half a pen beyond the end already; a run under a pixel is rounding.
  const double run = full - halfPen;
  return run >= 2 * kStep ? std::min(run, kLongestRun * pen) : 0;
}

// A thick primitive (a line, an arc or a circle of a thick pen, a solid) and the box its body
// lies in.
struct Thick {
  const R2vPrimitive* primitive;
  double left, top, right, bottom;
};

// The thick primitives among `primitives`: a pen of `thickPen` (DrawingMeasures) or wider.
std::vector<Thick> ThickPrimitives(const std::vector<R2vPrimitive>& primitives, double thickPen) {
  std::vector<Thick> thick;
  for (const R2vPrimitive& q : primitives) {
    const int kind = q.kind & 15;
    const std::int32_t* d = q.data;
    const double pen = (kind == 1 ? d[4] : kind == 2 ? d[7] : kind == 3 ? d[3] : 0) / kR2vUnit;
    if (kind != 4 && !(pen >= thickPen)) continue;
    Thick t{&q, 1e300, 1e300, -1e300, -1e300};
    const auto hold = [&t](double x, double y, double reach) {
      t.left = std::min(t.left, x - reach), t.right = std::max(t.right, x + reach);
      t.top = std::min(t.top, y - reach), t.bottom = std::max(t.bottom, y + reach);
    };
    const double reach = pen / 2 + 1;
    if (kind == 1 || kind == 4) {
      for (int i = 0; i < (kind == 1 ? 2 : 3); ++i)
        hold(d[2 * i] / kR2vUnit, d[2 * i + 1] / kR2vUnit, reach + 1);
    } else {
      hold(d[0] / kR2vUnit, d[1] / kR2vUnit, d[2] / kR2vUnit + reach);
      if (kind == 2) {
        hold(d[3] / kR2vUnit, d[4] / kR2vUnit, reach);
        hold(d[5] / kR2vUnit, d[6] / kR2vUnit, reach);
      }
    }
    thick.push_back(t);
  }
  return thick;
}

// The thick primitives by where they lie: each listed in the squares of kIndexCell pixels its
// bounds meet, but one whose bounds meet more than kIndexCells of them (or are not finite) in a
// list read on every look.
class ThickIndex {
 public:
  explicit ThickIndex(std::vector<Thick> thick) : thick_(std::move(thick)), seen_(thick_.size(), 0) {
    for (std::uint32_t i = 0; i < thick_.size(); ++i) {
      const Thick& t = thick_[i];
      if (!Indexable(t.left, t.top, t.right, t.bottom)) {
        always_.push_back(i);
        continue;
      }
      const auto [x0, y0, x1, y1] = Cells(t.left, t.top, t.right, t.bottom);
      if ((x1 - x0 + 1) * (y1 - y0 + 1) > kIndexCells) {
        always_.push_back(i);
        continue;
      }
      for (std::int64_t y = y0; y <= y1; ++y) {
        for (std::int64_t x = x0; x <= x1; ++x) cells_[Key(x, y)].push_back(i);
      }
    }
  }

  // The thick primitives whose bounds meet the rectangle, in no particular order.
  void Within(double left, double top, double right, double bottom,
              std::vector<const R2vPrimitive*>& found) {
    found.clear();
    const auto meets = [&](const Thick& t) {
      return t.left <= right && t.right >= left && t.top <= bottom && t.bottom >= top;
    };
    const auto [x0, y0, x1, y1] = Cells(left, top, right, bottom);
    if (!Indexable(left, top, right, bottom) || (x1 - x0 + 1) * (y1 - y0 + 1) > kIndexCells) {
      for (const Thick& t : thick_) {
        if (meets(t)) found.push_back(t.primitive);
      }
      return;
    }
    ++look_;
    const auto take = [&](std::uint32_t i) {
      if (seen_[i] == look_) return;
      seen_[i] = look_;
      if (meets(thick_[i])) found.push_back(thick_[i].primitive);
    };
    for (const std::uint32_t i : always_) take(i);
    for (std::int64_t y = y0; y <= y1; ++y) {
      for (std::int64_t x = x0; x <= x1; ++x) {
        const auto cell = cells_.find(Key(x, y));
        if (cell == cells_.end()) continue;
        for (const std::uint32_t i : cell->second) take(i);
      }
    }
  }

 private:
  static constexpr double kIndexCell = 64;
  static constexpr std::int64_t kIndexCells = 256;
  static constexpr double kFarthest = 1e7;  // pixels from the origin the squares are kept for

  static bool Indexable(double left, double top, double right, double bottom) {
    return left >= -kFarthest && top >= -kFarthest && right <= kFarthest && bottom <= kFarthest &&
           left <= right && top <= bottom;
  }
  static std::array<std::int64_t, 4> Cells(double left, double top, double right, double bottom) {
    const auto cell = [](double v) {
      return std::int64_t(std::floor(std::clamp(v, -kFarthest, kFarthest) / kIndexCell));
    };
    return {cell(left), cell(top), cell(right), cell(bottom)};
  }
  static std::int64_t Key(std::int64_t x, std::int64_t y) { return x * (std::int64_t(1) << 32) + y; }

  std::vector<Thick> thick_;
  std::unordered_map<std::int64_t, std::vector<std::uint32_t>> cells_;
  std::vector<std::uint32_t> always_;
  std::vector<std::uint64_t> seen_;
  std::uint64_t look_ = 0;
};

// A thick line's or arc's end and the way the stroke leaves it.
struct ThickEnd {
  std::size_t primitive;
  R2vPoint at, out;
  double pen;
};

// The ends of the thick lines and arcs (no line style) among the primitives.
std::vector<ThickEnd> ThickEnds(const std::vector<R2vPrimitive>& primitives, double thickPen) {
  std::vector<ThickEnd> ends;
  for (std::size_t i = 0; i < primitives.size(); ++i) {
    const R2vPrimitive& p = primitives[i];
    const int kind = p.kind & 15;
    if ((kind != 1 && kind != 2) || (p.kind & 16) != 0) continue;
    const std::int32_t* d = p.data;
    const double pen = (kind == 1 ? d[4] : d[7]) / kR2vUnit;
    if (!(pen >= thickPen && pen < 1e4)) continue;
    if (kind == 1) {
      const R2vPoint a{d[0] / kR2vUnit, d[1] / kR2vUnit}, b{d[2] / kR2vUnit, d[3] / kR2vUnit};
      const double length = std::hypot(b.x - a.x, b.y - a.y);
      if (!(length > 0 && length < 1e6)) continue;
      const R2vPoint u{(b.x - a.x) / length, (b.y - a.y) / length};
      ends.push_back({i, a, u * -1, pen});
      ends.push_back({i, b, u, pen});
      continue;
    }
    // An arc runs anticlockwise as the page shows it (rows counting down) from its start to its
    // end: at the angle w about its centre it travels along (-sin w, -cos w).
    const R2vPoint c{d[0] / kR2vUnit, d[1] / kR2vUnit}, from{d[3] / kR2vUnit, d[4] / kR2vUnit},
        to{d[5] / kR2vUnit, d[6] / kR2vUnit};
    if (!(std::fabs(c.x) < 1e6 && std::fabs(c.y) < 1e6)) continue;
    const double a0 = std::atan2(c.y - from.y, from.x - c.x);
    const double a1 = std::atan2(c.y - to.y, to.x - c.x);
    ends.push_back({i, from, {std::sin(a0), std::cos(a0)}, pen});
    ends.push_back({i, to, {-std::sin(a1), -std::cos(a1)}, pen});
  }
  return ends;
}

// Whether a straight piece of a bridge of pen `pen` from a to b runs over its stroke's full width
// all the way, turning off `out` (the way the stroke leaves a) by no more than kBridgeTurn, and
// over ink no thick primitive holds beyond `skipA` from a and `skipB` from b (the round ends of
// the lines it joins); `free` tells whether it met such ink.
bool PieceBridges(const std::vector<const R2vPrimitive*>& thick, const TPicture* picture,
                  R2vPoint a, R2vPoint out, R2vPoint b, double pen, double skipA, double skipB,
                  bool& free) {
  const R2vPoint d = b - a;
  const double length = std::hypot(d.x, d.y);
  if (!(length > 0)) return false;
  const R2vPoint u = d * (1 / length), n{-u.y, u.x};
  if (Dot(u, out) < kBridgeTurn) return false;
  for (double t = 0; t <= length; t += kStep) {
    const R2vPoint p = a + u * t;
    if (!FullWidth(picture, p, n, pen / 2)) return false;
    if (t <= skipA || t >= length - skipB) continue;
    const auto holds = [&](const R2vPrimitive* q) { return Holds(*q, p); };
    if (std::any_of(thick.begin(), thick.end(), holds)) return false;
    free = true;
  }
  return true;
}

// The middle of the ink across the way from a to b at its middle: of the black run through the
// point or, else, the nearest one coming within the pen. A run the pen cuts beyond the point is
// followed on to two pens (a thick stroke reaching past the way's pen); one it cuts before the
// point counts from the pen on. False where the pen meets none.
bool InkMiddle(const TPicture* picture, R2vPoint a, R2vPoint b, double pen, R2vPoint& middle) {
  const R2vPoint d = b - a, m = a + d * 0.5;
  const double length = std::hypot(d.x, d.y);
  if (!(length > 0)) return false;
  const R2vPoint n{-d.y / length, d.x / length};
  auto run = InkAcrossNearestRun(picture, m.x, m.y, n.x, n.y, pen,
                                 [&](const InkRun& r) { return r.Off() < pen; });
  if (!run) return false;
  if (run->after == InkRunEnd::kReach) {
    const R2vPoint end = m + n * run->last;
    const auto on =
        InkAcrossRunThrough(picture, end.x, end.y, n.x, n.y, InkWholeSteps(2 * pen - run->last));
    if (on) run->last += on->last;
  }
  middle = m + n * run->Middle();
  return true;
}

// The way a bridge of pen `pen` runs from end a to end b: straight, or else through the middle
// of the ink across its middle (a stroke bending between them); none when neither runs over the
// stroke's full width as PieceBridges asks.
std::vector<R2vPoint> BridgeWay(ThickIndex& primitives, const TPicture* picture,
                                const ThickEnd& a, const ThickEnd& b, double pen) {
  // Only the thick primitives about the way can lie over it: the way's middle point lies within
  // the pen of the straight one's.
  std::vector<const R2vPrimitive*> thick;
  const double left = std::min(a.at.x, b.at.x) - pen, right = std::max(a.at.x, b.at.x) + pen;
  const double top = std::min(a.at.y, b.at.y) - pen, bottom = std::max(a.at.y, b.at.y) + pen;
  primitives.Within(left, top, right, bottom, thick);
  const double skipA = a.pen / 2 + 1, skipB = b.pen / 2 + 1;
  // How the way arriving at b along `in` turns off the way the stroke leaves b.
  const auto arrives = [&](R2vPoint from) {
    const R2vPoint in = b.at - from;
    const double length = std::hypot(in.x, in.y);
    return length > 0 && -Dot(in, b.out) >= kBridgeTurn * length;
  };
  bool free = false;
  if (arrives(a.at) && PieceBridges(thick, picture, a.at, a.out, b.at, pen, skipA, skipB, free))
    return free ? std::vector<R2vPoint>{a.at, b.at} : std::vector<R2vPoint>{};
  R2vPoint m{};
  free = false;
  if (!InkMiddle(picture, a.at, b.at, pen, m) || !arrives(m)) return {};
  const R2vPoint toM = m - a.at;
  const double reach = std::hypot(toM.x, toM.y);
  if (!(reach > 0) ||
      !PieceBridges(thick, picture, a.at, a.out, m, pen, skipA, 0, free) ||
      !PieceBridges(thick, picture, m, toM * (1 / reach), b.at, pen, 0, skipB, free) || !free)
    return {};
  return {a.at, m, b.at};
}

R2vPrimitive BridgeLine(const R2vPrimitive& like, R2vPoint a, R2vPoint b, double pen) {
  R2vPrimitive line{1, {}};
  if ((like.kind & 15) == 1) line.kind = like.kind;
  line.data[0] = std::int32_t(std::lround(a.x * kR2vUnit));
  line.data[1] = std::int32_t(std::lround(a.y * kR2vUnit));
  line.data[2] = std::int32_t(std::lround(b.x * kR2vUnit));
  line.data[3] = std::int32_t(std::lround(b.y * kR2vUnit));
  line.data[4] = std::int32_t(std::lround(pen * kR2vUnit));
  return line;
}

// The plain thick lines (a pen of thickPen or wider, no line style) by their ends as they were
// traced, to follow a bar traced as lines meeting end to end.
class BarLines {
 public:
  BarLines(const std::vector<R2vPrimitive>& primitives, double thickPen) : lines_(primitives.size()) {
    for (std::size_t i = 0; i < primitives.size(); ++i) {
      const R2vPrimitive& p = primitives[i];
      if ((p.kind & 15) != 1 || (p.kind & 16) != 0) continue;
      const std::int32_t* d = p.data;
      const double pen = d[4] / kR2vUnit;
      if (!(pen >= thickPen && pen < 1e4)) continue;
      Line& line = lines_[i];
      line.ends[0] = {d[0] / kR2vUnit, d[1] / kR2vUnit};
      line.ends[1] = {d[2] / kR2vUnit, d[3] / kR2vUnit};
      line.pen = pen;
      for (const int end : {0, 1}) cells_[Key(End(i, end))].push_back({i, end});
    }
  }

  // The way the line i traced from its end `end` back runs on through the lines it meets end to
  // end (pens alike, turning by no more than kBarTurn): the points it passes from that end, as
  // far as kBarPens pens from it at the most, and whether it stops there at an end no other thick
  // line meets (its stroke's other end, not a corner or a junction).
  struct Traced {
    std::vector<R2vPoint> way;
    bool free = false;
  };
  Traced Trace(std::size_t i, int end) const {
    Traced traced{{End(i, end)}};
    std::vector<R2vPoint>& way = traced.way;
    std::vector<std::size_t> seen = {i};
    std::size_t line = i;
    int far = 1 - end;
    for (;;) {
      const R2vPoint at = End(line, far);
      way.push_back(at);
      if (way.size() > kBarPieces || std::hypot(at.x - way[0].x, at.y - way[0].y) >= kBarPens * Pen(i))
        return traced;
      const auto [next, nextEnd] = RunsOnInto(line, far, Pen(i), seen);
      if (next == lines_.size()) {
        traced.free = !Met(line, far);
        return traced;
      }
      seen.push_back(next);
      line = next, far = 1 - nextEnd;
    }
  }

  // Whether the bar runs on beyond the end `end` of line i in another of its lines: that end is
  // a joint, no end of the bar.
  bool Joint(std::size_t i, int end) const {
    return RunsOnInto(i, end, Pen(i), {i}).first != lines_.size();
  }

  // Whether another thick line has an end within kBarJoin of the end `end` of `line` (a corner or
  // a junction there).
  bool Met(std::size_t line, int end) const {
    const R2vPoint at = End(line, end);
    for (const auto& [x, y] : kAround) {
      const auto cell = cells_.find(Key(at, x, y));
      if (cell == cells_.end()) continue;
      for (const auto& [j, e] : cell->second) {
        const R2vPoint q = End(j, e);
        if (j != line && std::hypot(q.x - at.x, q.y - at.y) <= kBarJoin) return true;
      }
    }
    return false;
  }

 private:
  static constexpr double kCell = 4 * kBarJoin;
  static constexpr std::pair<int, int> kAround[] = {{-1, -1}, {0, -1}, {1, -1}, {-1, 0}, {0, 0},
                                                    {1, 0},   {-1, 1}, {0, 1},  {1, 1}};

  struct Line {
    std::array<R2vPoint, 2> ends;
    double pen = 0;
  };

  // The line (and its end) that meets the end `end` of `line` and runs on from it turning least
  // (by no more than kBarTurn), of a pen within kBarPenSpread of `pen` and none of `seen`; the
  // line is lines_.size() where there is none.
  std::pair<std::size_t, int> RunsOnInto(std::size_t line, int end, double pen,
                                         const std::vector<std::size_t>& seen) const {
    const R2vPoint at = End(line, end), along = Way(line, 1 - end);
    std::pair<std::size_t, int> next{lines_.size(), 0};
    double straightest = kBarTurn;
    for (const auto& [x, y] : kAround) {
      const auto cell = cells_.find(Key(at, x, y));
      if (cell == cells_.end()) continue;
      for (const auto& [j, e] : cell->second) {
        if (std::find(seen.begin(), seen.end(), j) != seen.end()) continue;
        const R2vPoint q = End(j, e);
        if (std::hypot(q.x - at.x, q.y - at.y) > kBarJoin || std::fabs(Pen(j) - pen) > kBarPenSpread)
          continue;
        const double straight = Dot(along, Way(j, e));
        if (straight < straightest) continue;
        straightest = straight, next = {j, e};
      }
    }
    return next;
  }

  R2vPoint End(std::size_t i, int end) const { return lines_[i].ends[std::size_t(end)]; }
  double Pen(std::size_t i) const { return lines_[i].pen; }
  // The way the line runs from its end `end` to the other, of length 1 (0 for a point).
  R2vPoint Way(std::size_t i, int end) const {
    const R2vPoint d = End(i, 1 - end) - End(i, end);
    const double length = std::hypot(d.x, d.y);
    return length > 0 ? d * (1 / length) : R2vPoint{0, 0};
  }
  static std::int64_t Key(R2vPoint p, int dx = 0, int dy = 0) {
    const auto cell = [](double v) { return std::int64_t(std::floor(std::clamp(v, -1e7, 1e7) / kCell)); };
    return (cell(p.x) + dx) * (std::int64_t(1) << 32) + cell(p.y) + dy;
  }

  std::vector<Line> lines_;  // pen 0 for a primitive that is no such line
  std::unordered_map<std::int64_t, std::vector<std::pair<std::size_t, int>>> cells_;
};

}  // namespace

void r2vBridgeThickStrokesAtCrossings(std::vector<R2vPrimitive>& primitives,
                                      const TPicture* picture) {
  if (picture == nullptr) return;
  const double thickPen = DrawingMeasuresOf(picture).thickPen;
  const std::vector<ThickEnd> ends = ThickEnds(primitives, thickPen);
  ThickIndex thick(ThickPrimitives(primitives, thickPen));
  std::vector<bool> joined(ends.size(), false);
  std::vector<R2vPrimitive> bridges;
  // The ends from left to right, so that each end looks only at those no farther across than a
  // bridge may join (a page holds many thick strokes, most of them far apart).
  std::vector<std::size_t> byX(ends.size());
  for (std::size_t e = 0; e < ends.size(); ++e) byX[e] = e;
  std::sort(byX.begin(), byX.end(), [&](std::size_t a, std::size_t b) { return ends[a].at.x < ends[b].at.x; });
  double widestPen = 0;
  for (const ThickEnd& end : ends) widestPen = std::max(widestPen, end.pen);
  std::vector<std::size_t> near;
  for (std::size_t e = 0; e < ends.size(); ++e) {
    if (joined[e]) continue;
    // The ends after this one within reach (a pixel more, for rounding), in their order.
    const double reach = kLongestBridge * std::max(ends[e].pen, widestPen) + 1;
    const auto x = [&](double at) {
      return std::lower_bound(byX.begin(), byX.end(), at,
                              [&](std::size_t a, double v) { return ends[a].at.x < v; });
    };
    near.clear();
    for (auto k = x(ends[e].at.x - reach); k != byX.end() && ends[*k].at.x <= ends[e].at.x + reach; ++k) {
      if (*k > e && std::fabs(ends[*k].at.y - ends[e].at.y) <= reach) near.push_back(*k);
    }
    std::sort(near.begin(), near.end());
    // The nearest end of another thick line or arc the stroke runs on to.
    std::size_t best = ends.size();
    double nearest = 0;
    std::vector<R2vPoint> way;
    for (const std::size_t f : near) {
      if (joined[f] || ends[f].primitive == ends[e].primitive) continue;
      const double apart = std::hypot(ends[f].at.x - ends[e].at.x, ends[f].at.y - ends[e].at.y);
      if (apart > kLongestBridge * std::max(ends[e].pen, ends[f].pen) ||
          (best < ends.size() && apart >= nearest))
        continue;
      std::vector<R2vPoint> found =
          BridgeWay(thick, picture, ends[e], ends[f], std::min(ends[e].pen, ends[f].pen));
      if (found.empty()) continue;
      best = f, nearest = apart, way = std::move(found);
    }
    if (best == ends.size()) continue;
    joined[e] = joined[best] = true;
    // The bridge is a line like the line it runs on from (like the other end's, from an arc).
    const std::size_t from = (primitives[ends[e].primitive].kind & 15) == 1 ? e : best;
    const R2vPrimitive& like = primitives[ends[from].primitive];
    for (std::size_t k = 0; k + 1 < way.size(); ++k)
      bridges.push_back(
          BridgeLine(like, way[k], way[k + 1], std::min(ends[e].pen, ends[best].pen)));
  }
  primitives.insert(primitives.end(), bridges.begin(), bridges.end());
}

namespace {

// How far the farthest point of `way` lies from its first.
double Reach(const std::vector<R2vPoint>& way) {
  double reach = 0;
  for (const R2vPoint& p : way) reach = std::max(reach, std::hypot(p.x - way[0].x, p.y - way[0].y));
  return reach;
}

// The way out of the first point of `way`, read from the point `back` along it (or its last).
R2vPoint Outwards(const std::vector<R2vPoint>& way, double back) {
  R2vPoint from = way.back();
  double walked = 0;
  for (std::size_t k = 1; k < way.size(); ++k) {
    const R2vPoint d = way[k] - way[k - 1];
    const double length = std::hypot(d.x, d.y);
    if (walked + length >= back && length > 0) {
      from = way[k - 1] + d * ((back - walked) / length);
      break;
    }
    walked += length;
  }
  const R2vPoint out = way[0] - from;
  const double length = std::hypot(out.x, out.y);
  return length > 0 ? out * (1 / length) : R2vPoint{0, 0};
}

}  // namespace

void r2vRunThickLinesToTheirInkEnds(std::vector<R2vPrimitive>& primitives, const TPicture* picture) {
  if (picture == nullptr) return;
  const double thickPen = DrawingMeasuresOf(picture).thickPen;
  const BarLines bars(primitives, thickPen);
  for (std::size_t i = 0; i < primitives.size(); ++i) {
    R2vPrimitive& p = primitives[i];
    if ((p.kind & 15) != 1 || (p.kind & 16) != 0) continue;
    const R2vPoint a{p.data[0] / kR2vUnit, p.data[1] / kR2vUnit}, b{p.data[2] / kR2vUnit, p.data[3] / kR2vUnit};
    const double length = std::hypot(b.x - a.x, b.y - a.y);
    const double pen = p.data[4] / kR2vUnit;
    if (!(length > 0 && length < 1e6) || !(pen >= thickPen && pen < 1e4)) continue;
    for (const int end : {0, 1}) {
      if (bars.Joint(i, end)) continue;
      const BarLines::Traced bar = bars.Trace(i, end);
      const std::vector<R2vPoint>& way = bar.way;
      // A stroke free at both ends is as long as its ink; one ending in a corner or a junction
      // is a piece of a larger figure, as long as its lines.
      const bool free = bar.free && !bars.Met(i, end);
      const double reach = Reach(way), runCounted = free ? kLongestRun * pen : 0;
      if (reach + runCounted < kBarPens * pen) continue;
      const R2vPoint e = way.front(), out = Outwards(way, kEndWayPens * pen);
      const double run = RunBeyond(picture, e, out, pen);
      if (run <= 0 || reach + (free ? run : 0) < kBarPens * pen) continue;
      const R2vPoint to = e + out * run;
      bool held = false;
      for (std::size_t j = 0; j < primitives.size() && !held; ++j) held = j != i && Holds(primitives[j], to);
      if (held) continue;
      p.data[2 * end] = std::int32_t(std::lround(to.x * kR2vUnit));
      p.data[2 * end + 1] = std::int32_t(std::lround(to.y * kR2vUnit));
    }
  }
}
