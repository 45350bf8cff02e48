// The rules that decide, shape by shape along a line, whether it is written whole as filled
// triangles, left whole with the line taken out of it, or left to the other passes.
#include "raster/r2vtool/filled_shapes_walk.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <limits>
#include <numbers>
#include <optional>
#include <utility>
#include <vector>

#include "raster/r2vtool/large_filled_shapes.h"
#include "raster/r2vtool/round_heads.h"
#include "raster/r2vtool/short_bars.h"

namespace filled_shapes {

namespace {

// How many pens across a shape at a line's end is a head the line runs on through to its tip.
constexpr double kHeadWidth = 3;

// Two strokes this many pixels apart or nearer are close parallel strokes whose ragged edges
// may bridge the gap between them.
constexpr int kCloseGap = 5;

// Two sides of a wave's crest leave it within this angle of each other.
constexpr double kCrestAngle = std::numbers::pi / 6;

// A join is judged in its pens where the line's pen spans more than this many pixels: in a
// thinner one a ragged pixel is a third of the pen or more, as deep as what the pens tell apart.
constexpr double kJoinPenPixels = 3;

// A heavy stroke meets another as wires do (at a junction, a zig-zag's tip, a plate across a
// wire) at more than this angle; one running closer to along it lies beside it.
constexpr double kAcross = std::numbers::pi / 6;

// A scan's ragged edge reaches this many pixels beyond a stroke's pen.
constexpr double kCrestRagged = 1;

// kFewestSmall in squares of the line's pen (what it is at a pen of 2 px): a ragged bump or the
// bulge of a bend grows with the pen's square as the resolution rises, and so must the ink that
// tells a shape from it. The pixel count holds where it is more (a thinner pen, whose ragged
// pixel is as large as the difference).
constexpr double kFewestSmallPens = 0.75;

// A pixel's centre lies this far inside its edge: ink reaching farther than a pen from white
// paper has its centre this much farther still.
constexpr double kCentreInset = 0.5;

}  // namespace

// Lines lying wholly inside the shape (the strokes a thick filled shape was traced into) give
// way to it.
void Walk::DropSwallowed(const std::vector<R2vPoint>& outline) {
  const auto [left, top, right, bottom] = BoxAbout(outline);
  for (double y = std::floor(top / kCell); y <= std::floor(bottom / kCell); ++y) {
    for (double x = std::floor(left / kCell); x <= std::floor(right / kCell); ++x) {
      for (const int k : places.At(x * kCell, y * kCell)) {
        const R2vPrimitive& line = primitives[std::size_t(k)];
        if (std::size_t(k) >= swallowed.size() || swallowed[std::size_t(k)] == 0 ||
            line.kind == 0)
          continue;
        const R2vPoint ends[2] = {{line.data[0] / kR2vUnit, line.data[1] / kR2vUnit},
                               {line.data[2] / kR2vUnit, line.data[3] / kR2vUnit}};
        if (InsidePolygon(outline, ends[0]) && InsidePolygon(outline, ends[1]))
          dropped.push_back(k);
      }
    }
  }
}

namespace {

// A stroke traced over two strokes of one pen running side by side is this many of their pens
// wide at the least (the two pens less the ragged bridge they share).
constexpr double kMergedPens = 1.5;

// Whether the line runs across `u` at more than kAcross.
bool Across(const R2vPrimitive& line, R2vPoint u) {
  const R2vPoint a = Corner(line, 0), b = Corner(line, 1);
  const double length = std::hypot(b.x - a.x, b.y - a.y);
  return length > 0 && std::fabs((b.x - a.x) * u.x + (b.y - a.y) * u.y) / length <= std::cos(kAcross);
}

// The primitive with its pen doubled: what it takes (Accounts) then reaches a pen and a stray
// pixel from its centre line, over the white between it and a stroke closer than half a pen.
R2vPrimitive WithPenDoubled(R2vPrimitive p) {
  p.data[PenWord(p)] *= 2;
  return p;
}

}  // namespace

// Whether q lies within the pen of a stroke other than `self` whose pen is at least the thick pen
// of the picture's measures, a stroke that holds a filled core of its own: a circle (a ring a
// wire runs into; within a pen of its rim, the white a ragged edge bridges beside it included),
// or a plain line that runs across `u` (self's direction) at more than kAcross and meets self as
// wires meet, not one running along it (the second of a double beam).
bool Walk::OnHeavyStroke(R2vPoint q, int self, R2vPoint u) const {
  const double thickPen = DrawingMeasuresOf(picture).thickPen;
  for (const int k : places.At(q.x, q.y)) {
    const R2vPrimitive& p = primitives[std::size_t(k)];
    const int kind = p.kind & 15;
    if (k == self || (kind != 1 && kind != 3) || (p.kind & 16) != 0 || Width(p, PenWord(p)) < thickPen)
      continue;
    if (kind == 3) {
      if (Accounts(WithPenDoubled(p), q)) return true;
    } else if (Across(p, u) && DistanceToSegment(q, Corner(p, 0), Corner(p, 1)) <= Width(p, 4) / 2) {
      return true;
    }
  }
  return false;
}

// Whether the line (`self` along `u`, its half pen `half`) is of a heavy pen, a stroke that
// holds a filled core of its own, and other such strokes running across it take most of `off`.
bool Walk::OfHeavyStrokes(const std::vector<R2vPoint>& off, int self, R2vPoint u, double half) const {
  if (2 * half < DrawingMeasuresOf(picture).thickPen) return false;
  const auto taken =
      std::count_if(off.begin(), off.end(), [&](R2vPoint q) { return OnHeavyStroke(q, self, u); });
  return 2 * std::size_t(taken) > off.size();
}

// Whether more of `pixels` than the square of half the line's pen, leaving out those within the
// pen of the other heavy strokes (OnHeavyStroke), lie deeper than that pen: a filled shape
// thicker than the strokes, not where two heavy strokes overlap (a bend's leg running along a
// ring's rim closer than a pen, whose ink there is deeper than either pen and is theirs).
bool Walk::HoldsCoreOffHeavyStrokes(const std::vector<R2vPoint>& pixels, int self, R2vPoint u,
                                    double half) const {
  std::vector<R2vPoint> off;
  std::copy_if(pixels.begin(), pixels.end(), std::back_inserter(off),
               [&](R2vPoint q) { return !OnHeavyStroke(q, self, u); });
  return r2vHoldsCoreBeyondPen(picture, off, 2 * half);
}

// Whether the filled core joined to `pixels` (within the largest shape's reach of them) holds
// more pixels than the square of half the line's pen that lie beyond every stroke recognition
// traced: a blob no stroke stands for (a hand-lettered omega's foot pressed wider than its pen,
// left untraced), which the erasing would take with the core the strokes join.
bool Walk::CoreBeyondEveryStroke(const std::vector<R2vPoint>& pixels, double half) const {
  const DrawingMeasures m = DrawingMeasuresOf(picture);
  PointsBox box = BoxAbout(pixels);
  box.left -= m.largestShape, box.top -= m.largestShape;
  box.right += m.largestShape, box.bottom += m.largestShape;
  const double most = half * half;
  Seen seen;
  long beyond = 0;
  std::vector<std::pair<int, int>> stack;
  const auto meet = [&](int x, int y) {
    const bool inBox = x >= box.left && x <= box.right && y >= box.top && y <= box.bottom;
    return inBox && seen.Insert(Key({double(x), double(y)}));
  };
  const auto visit = [&](int x, int y) {
    const R2vPoint q{double(x), double(y)};
    const std::vector<int>& near = places.At(q.x, q.y);
    const bool taken = std::any_of(near.begin(), near.end(), [&](int k) {
      return primitives[std::size_t(k)].kind != 0 && Accounts(primitives[std::size_t(k)], q);
    });
    return taken || double(++beyond) <= most;
  };
  for (const R2vPoint& q : pixels) {
    if (!r2vWalkFilledCore(picture, int(q.x), int(q.y), stack, meet, visit, m.filledDepth))
      return true;
  }
  return false;
}

// Whether the line's axis between samples from and to lies within a pen of a circle or an arc of
// the thick pen or wider (a ring the wire runs into, whole or traced in arcs), whose stroke then
// overlaps the line's and whose core joins its core. A line across it (a wire at a T) is left
// out: a junction's dot there is judged as before.
bool Walk::MeetsHeavyRing(const LineAlong& line, int from, int to) const {
  const double thickPen = DrawingMeasuresOf(picture).thickPen;
  for (int i = std::max(from, 0); i <= std::min(to, line.samples - 1); ++i) {
    const R2vPoint c = line.At(i);
    for (const int k : places.At(c.x, c.y)) {
      const R2vPrimitive& p = primitives[std::size_t(k)];
      const int kind = p.kind & 15;
      const bool ring = kind == 2 || kind == 3;
      if (k == line.self || !ring || (p.kind & 16) != 0 || Width(p, PenWord(p)) < thickPen)
        continue;
      if (Accounts(WithPenDoubled(p), c)) return true;
    }
  }
  return false;
}

// Whether a heavy line may give way whole to the firm stretch: whether the ink beyond its stroke
// there, leaving out the ink within a pen of the other heavy strokes (circles, and with
// `linesAcross` lines running across it), holds a core deeper than its own pen or ink a pen and
// more off it over more than the square of half a pen. A heavy stroke holds a filled core of its own, and where it runs
// along a ring's rim closer than half a pen (a bend's leg inside the ring), their ragged edges
// bridge the white between them into a wedge deeper than either pen that is no filled shape:
// the strokes' ink. A line of a lighter pen, or one that no such stroke meets there, gives way
// to every firm stretch.
bool Walk::HoldsShapeBeyondStroke(const LineAlong& line, const Stretch& stretch, bool linesAcross) const {
  const DrawingMeasures measures = DrawingMeasuresOf(picture);
  const double pen = 2 * line.half;
  if (pen < measures.thickPen) return true;
  const int first = std::max(stretch.from, 0), last = std::min(stretch.to, line.samples - 1);
  // A core deeper than the pen meets the stroke within its own depth and a pen beside it.
  const double beyond = line.half + kStray;
  const int across = int(std::ceil(beyond + pen));
  const R2vPoint ends[2] = {line.At(first), line.At(last)};
  std::vector<R2vPrimitive> heavy;
  std::vector<int> met;
  for (double y = std::min(ends[0].y, ends[1].y) - across - kCell;
       y <= std::max(ends[0].y, ends[1].y) + across + kCell; y += kCell) {
    for (double x = std::min(ends[0].x, ends[1].x) - across - kCell;
         x <= std::max(ends[0].x, ends[1].x) + across + kCell; x += kCell) {
      for (const int k : places.At(x, y)) {
        const R2vPrimitive& p = primitives[std::size_t(k)];
        const int kind = p.kind & 15;
        if (k == line.self || (p.kind & 16) != 0 || (kind != 1 && kind != 3) ||
            std::find(met.begin(), met.end(), k) != met.end())
          continue;
        met.push_back(k);
        // A heavy line running along this one is the second of a double beam, the ink between
        // them a filled shape's; an arc meeting it, a letter's bowl whose join its ink fills.
        const bool stroke = kind == 3 || (kind == 1 && linesAcross && Across(p, line.u));
        if (stroke && Width(p, PenWord(p)) >= measures.thickPen) heavy.push_back(WithPenDoubled(p));
      }
    }
  }
  // With no such stroke about, the line is a shape's own (a beam traced as a line its width).
  if (heavy.empty()) return true;
  const int depth = std::max(measures.filledDepth, r2vDepthBeyondPen(pen));
  const double square = pen * pen / 4;
  R2vPixelSet seen;
  std::size_t deep = 0, loose = 0;
  for (int i = first; i <= last; ++i) {
    const R2vPoint c = line.At(i);
    for (int k = -across; k <= across; ++k) {
      if (std::abs(k) <= beyond) continue;
      const R2vPoint q{r2vRoundHalfAway(c.x + line.n.x * k), r2vRoundHalfAway(c.y + line.n.y * k)};
      if (!seen.Insert(Key(q)) || !Black(q)) continue;
      if (std::any_of(heavy.begin(), heavy.end(), [&](const R2vPrimitive& p) { return Accounts(p, q); }))
        continue;
      // Ink a pen and more off every heavy stroke is a shape's own (a letter's arms no stroke
      // was traced along), whatever its depth.
      loose += std::abs(k) > pen;
      deep += r2vInFilledCore(picture, int(q.x), int(q.y), depth);
      if (double(std::max(deep, loose)) > square) return true;
    }
  }
  return false;
}

// Whether the stubby plain line `self` is a stroke a filled shape was traced into. A heavy
// stroke running along another closer than half a pen (a bend's leg along a ring's rim) is traced
// with the two as one stroke twice the pen wide, as short as a stub by that pen: it is none where
// it runs on from the end of a heavy line or arc, at least kMergedPens of that stroke's pens wide,
// for more than kStubby of its pens, and the ink beyond it holds no shape
// (HoldsShapeBeyondStroke along its whole length).
bool Walk::TracedFromShape(int self) const {
  const R2vPrimitive& primitive = primitives[std::size_t(self)];
  const R2vPoint a = Corner(primitive, 0), b = Corner(primitive, 1);
  const double length = std::hypot(b.x - a.x, b.y - a.y), half = Width(primitive, 4) / 2;
  const double thickPen = DrawingMeasuresOf(picture).thickPen;
  if (!(length >= 1 && length < 1e6) || 2 * half < thickPen) return true;
  bool continues = false;
  for (const R2vPoint end : {a, b}) {
    for (const int k : places.At(end.x, end.y)) {
      const R2vPrimitive& p = primitives[std::size_t(k)];
      const int kind = p.kind & 15;
      if (k == self || (p.kind & 16) != 0 || (kind != 1 && kind != 2)) continue;
      const double pen = Width(p, PenWord(p));
      // A line's ends are its first two corners; an arc's follow its centre and radius.
      const int first = kind == 1 ? 0 : 3;
      const R2vPoint ends[2] = {{p.data[first] / kR2vUnit, p.data[first + 1] / kR2vUnit},
                                {p.data[first + 2] / kR2vUnit, p.data[first + 3] / kR2vUnit}};
      for (const R2vPoint other : ends) {
        if (pen >= thickPen && length > kStubby * pen && 2 * half > kMergedPens * pen &&
            std::hypot(other.x - end.x, other.y - end.y) <= half)
          continues = true;
      }
    }
  }
  if (!continues) return true;
  const R2vPoint u{(b.x - a.x) / length, (b.y - a.y) / length};
  const LineAlong line{self, false, a, b, u, {-u.y, u.x}, length, half, int(std::floor(length)) + 1};
  return HoldsShapeBeyondStroke(line, {0, line.samples - 1, true, false, false}, true);
}

// Filled triangles fanned out from the polygon's first corner, taking their pixels at once.
void Walk::WriteFan(const std::vector<R2vPoint>& corners) {
  for (std::size_t k = 1; k + 1 < corners.size(); ++k) {
    R2vPrimitive solid{4, {}};
    const R2vPoint fan[3] = {corners[0], corners[k], corners[k + 1]};
    for (int c = 0; c < 3; ++c) {
      solid.data[2 * c] = std::int32_t(std::lround(fan[c].x * kR2vUnit));
      solid.data[2 * c + 1] = std::int32_t(std::lround(fan[c].y * kR2vUnit));
    }
    primitives.push_back(solid);
    fitted.resize(primitives.size(), 0);
    fitted.back() = 1;
    places.Add(primitives, int(primitives.size()) - 1);
  }
}

// The filled triangles of recognition over the shape's pixels give way to what is done here.
void Walk::DropMadeTriangles(const std::vector<R2vPoint>& pixels) {
  for (const R2vPoint& q : pixels) {
    for (const int i : places.At(q.x, q.y)) {
      const R2vPrimitive& p = primitives[std::size_t(i)];
      const bool made = std::size_t(i) >= fitted.size() || fitted[std::size_t(i)] == 0;
      if ((p.kind & 15) == 4 && made && places.Near(i, q) && Accounts(p, q)) dropped.push_back(i);
    }
  }
}

// A line ending in a round head (a leader's dot) ends at its centre, the point it marks,
// wherever recognition ended it inside the dot; true when the head was round.
bool Walk::EndAtRoundHead(int self, const std::vector<R2vPoint>& corners, R2vPoint a, R2vPoint u,
                          double length) {
  const std::optional<R2vPoint> centre = r2vRoundHeadCentre(corners);
  if (!centre) return false;
  const double along = (centre->x - a.x) * u.x + (centre->y - a.y) * u.y;
  std::int32_t* d = primitives[std::size_t(self)].data;
  const int end = along > length / 2 ? 2 : 0;
  d[end] = std::int32_t(std::lround((a.x + u.x * along) * kR2vUnit));
  d[end + 1] = std::int32_t(std::lround((a.y + u.y * along) * kR2vUnit));
  return true;
}

// A line ending in a head written whole (a shape at least kHeadWidth pens across) runs on to
// the head's corner that lies farthest along it on its axis, its tip, when that lies more than
// kHeadWidth pens beyond the line's end: the stroke ends there on the page, and a leader that
// stopped at its head's back fell short of what it points at by the head's length.
void Walk::RunOnToTip(int self, const std::vector<R2vPoint>& corners, R2vPoint a, R2vPoint u,
                      double length, double half) {
  if (EndAtRoundHead(self, corners, a, u, length)) return;
  double first = 0, last = length, least = 0, most = 0;
  for (const R2vPoint& c : corners) {
    const double along = (c.x - a.x) * u.x + (c.y - a.y) * u.y;
    const double across = (c.y - a.y) * u.x - (c.x - a.x) * u.y;
    least = std::min(least, across), most = std::max(most, across);
    if (std::fabs(across) > half + kStray) continue;
    first = std::min(first, along), last = std::max(last, along);
  }
  if (most - least < kHeadWidth * 2 * half) return;
  // A tip hardly beyond the line's end is the lump where strokes meet, or the end is there.
  const double farther = kHeadWidth * 2 * half;
  std::int32_t* d = primitives[std::size_t(self)].data;
  if (last > length + farther) {
    d[2] = std::int32_t(std::lround((a.x + u.x * last) * kR2vUnit));
    d[3] = std::int32_t(std::lround((a.y + u.y * last) * kR2vUnit));
  }
  if (first < -farther) {
    d[0] = std::int32_t(std::lround((a.x + u.x * first) * kR2vUnit));
    d[1] = std::int32_t(std::lround((a.y + u.y * first) * kR2vUnit));
  }
}

// Whether, between samples from and to of the line from a along u, another stroke runs beside
// the line's own on one side: on at least half the samples the scanned picture shows white
// paper beyond the line's ink, then ink again within kCloseGap pixels, that ink starting about
// equally far out (a pixel either way), and along at least as far as the stroke reaches across
// (a speck or a corner seen on a sample or two is no stroke). The ragged edges of two close
// strokes bridge the gap in places, so that the ink seems to spread beyond the pen on both
// sides; a filled shape is ink right across, and one met across white paper (an arrowhead
// whose tip touches the line) starts farther out the farther along it is.
bool Walk::BesideAnotherStroke(R2vPoint a, R2vPoint u, double half, int from, int to) const {
  TPicture* shown = scanned != nullptr ? scanned : picture;
  const R2vPoint n{-u.y, u.x};
  const int farthest = int(std::ceil(half + kStray)) + kCloseGap;
  // By side, how many samples find the other stroke's ink starting at each distance.
  std::vector<int> starts[2] = {std::vector<int>(std::size_t(farthest + kCloseGap + 2)),
                                std::vector<int>(std::size_t(farthest + kCloseGap + 2))};
  for (int i = from; i <= to; ++i) {
    const R2vPoint c{a.x + u.x * i, a.y + u.y * i};
    for (int k = 0; k < 2; ++k) {
      const double side = k == 0 ? 1 : -1;
      int white = 0;
      for (int s = 1; s <= farthest + kCloseGap && white <= kCloseGap; ++s) {
        const bool black = BlackAt(shown, {c.x + side * n.x * s, c.y + side * n.y * s});
        if (!black && s >= half && s <= farthest) ++white;
        if (black && white > 0) {
          ++starts[k][std::size_t(s)];
          break;
        }
      }
    }
  }
  int most = 0;
  for (const std::vector<int>& at : starts) {
    for (std::size_t s = 1; s + 1 < at.size(); ++s)
      most = std::max(most, at[s - 1] + at[s] + at[s + 1]);
  }
  return 2 * most >= to - from + 1 && most >= 2 * (half + kStray);
}

// Whether some ink inside the polygon lies farther than `pen` from white paper. Where two
// strokes of pen w meet (a corner, a T, a crossing) their ink lies at most about w from white,
// in the sharpest bend; a filled shape at a line's end or a dot on it is deeper than its pen.
bool Walk::DeeperThanPen(const std::vector<R2vPoint>& polygon, double pen) const {
  const double reach = pen + kCentreInset;
  const int most = int(std::floor(reach));
  std::vector<R2vPoint> disc;
  for (int dy = -most; dy <= most; ++dy) {
    for (int dx = -most; dx <= most; ++dx) {
      if (dx * dx + dy * dy <= reach * reach) disc.push_back({double(dx), double(dy)});
    }
  }
  const auto [left, top, right, bottom] = BoxAbout(polygon);
  for (double y = std::ceil(top); y <= bottom; ++y) {
    for (double x = std::ceil(left); x <= right; ++x) {
      if (!InsidePolygon(polygon, {x, y}, 0)) continue;
      const auto inked = [&](R2vPoint d) { return Black({x + d.x, y + d.y}); };
      if (std::all_of(disc.begin(), disc.end(), inked)) return true;
    }
  }
  return false;
}

// Whether bend and bump ink along the line is judged in its pens: the line is thinner than the
// thick pen (a thick pen's ink is a filled core itself), and the picture is scanned at the
// resolution the drawing's measures are read at or finer (below it a pen is three pixels or
// fewer and a ragged pixel is as wide as what the pens tell apart).
bool Walk::JudgedInPens(const LineAlong& line) const {
  return 2 * line.half < DrawingMeasuresOf(picture).thickPen &&
         double(picture->rowDpi) >= kMeasuresFinestFixed;
}

// Whether one of the strokes is another plain line running within kCrestAngle of the line and
// off its stroke: where it meets the line's end the two close in on each other. One with both
// ends within the two pens and a ragged pixel of the line's axis is a piece of the line's own
// stroke traced apart (a long ragged line broken into pieces).
bool Walk::ClosesInOnLine(const std::vector<int>& strokes, const LineAlong& line) const {
  return std::any_of(strokes.begin(), strokes.end(), [&](int k) {
    const R2vPrimitive& p = primitives[std::size_t(k)];
    if ((p.kind & 15) != 1 || (p.kind & 16) != 0) return false;
    const R2vPoint a = Corner(p, 0), b = Corner(p, 1);
    const double length = Length(b.x - a.x, b.y - a.y);
    const double along = (b.x - a.x) * line.u.x + (b.y - a.y) * line.u.y;
    const double reach = line.half + Width(p, 4) / 2 + kStray;
    const auto off = [&](R2vPoint q) {
      return std::fabs((q.x - line.a.x) * line.n.x + (q.y - line.a.y) * line.n.y);
    };
    return length > 0 && std::fabs(along) >= length * std::cos(kCrestAngle) &&
           (off(a) > reach || off(b) > reach);
  });
}

// The ink of a bend or bump left unwritten (`off`, its pixels off the walked line's stroke) that
// lies on another plain line's axis beyond its end, within its stroke's reach and joined by ink
// to that end on the walked line's stroke (the stub of a line crossing the walked one, where
// recognition ended it on the walked line's middle), is that line's own: the line runs on along
// its axis over it, so that the erasing takes it with the line.
void Walk::RunOnOverOwnInk(const std::vector<R2vPoint>& off, const LineAlong& line) {
  if (off.empty()) return;
  const int self = line.self;
  const double onLine = line.half + kStray;
  std::vector<int> asked;
  for (const R2vPoint& q : off) {
    for (const int k : places.At(q.x, q.y)) {
      const R2vPrimitive& other = primitives[std::size_t(k)];
      if (k == self || (other.kind & 15) != 1 || (other.kind & 16) != 0 ||
          std::find(asked.begin(), asked.end(), k) != asked.end())
        continue;
      asked.push_back(k);
      const R2vPoint p = Corner(other, 0), e = Corner(other, 1);
      const double length = Length(e.x - p.x, e.y - p.y);
      if (!(length >= 1)) continue;
      const R2vPoint u{(e.x - p.x) / length, (e.y - p.y) / length};
      // A line running along the walked one (within kCrestAngle) crosses nothing.
      if (std::fabs(u.x * line.u.x + u.y * line.u.y) > std::cos(kCrestAngle)) continue;
      const double reach = Width(other, 4) / 2 + kStray;
      // Every pixel within the stroke's reach of the axis, all beyond the same end.
      double least = 1e9, most = -1e9;
      bool along = true;
      for (const R2vPoint& r : off) {
        const double t = (r.x - p.x) * u.x + (r.y - p.y) * u.y;
        const double across = (r.y - p.y) * u.x - (r.x - p.x) * u.y;
        along = along && std::fabs(across) <= reach;
        least = std::min(least, t), most = std::max(most, t);
        if (!along) break;
      }
      if (!along) continue;
      // Over ink all the way from the end (through the wider stroke).
      const R2vPoint last{p.x + u.x * most, p.y + u.y * most};
      const R2vPoint first{p.x + u.x * least, p.y + u.y * least};
      if (least > length && DistanceToSegment(e, line.a, line.b) <= onLine && OnInk(e, last)) {
        MoveEnd(k, 1, last);
        return;
      }
      if (most < 0 && DistanceToSegment(p, line.a, line.b) <= onLine && OnInk(first, p)) {
        MoveEnd(k, 0, first);
        return;
      }
    }
  }
}

// Whether the ink joined to the shape's pixels holds a filled core within the largest shape's
// reach of them: the erasing then takes that ink whole or leaves it whole with every line
// through it, so what recognition traced over it is decided as a filled shape's.
bool Walk::JoinedToFilledCore(const std::vector<R2vPoint>& pixels) const {
  const DrawingMeasures m = DrawingMeasuresOf(picture);
  PointsBox box = BoxAbout(pixels);
  box.left -= m.largestShape, box.top -= m.largestShape;
  box.right += m.largestShape, box.bottom += m.largestShape;
  Seen seen;
  std::vector<R2vPoint> stack;
  for (const R2vPoint& q : pixels) {
    if (seen.Insert(Key(q))) stack.push_back(q);
  }
  while (!stack.empty()) {
    const R2vPoint q = stack.back();
    stack.pop_back();
    if (r2vInFilledCore(picture, int(q.x), int(q.y), m.filledDepth)) return true;
    for (const R2vPoint step : {R2vPoint{1, 0}, R2vPoint{-1, 0}, R2vPoint{0, 1}, R2vPoint{0, -1}}) {
      const R2vPoint r{q.x + step.x, q.y + step.y};
      if (r.x < box.left || r.x > box.right || r.y < box.top || r.y > box.bottom) continue;
      if (Black(r) && seen.Insert(Key(r))) stack.push_back(r);
    }
  }
  return false;
}

// Takes the line out of the shapes seeded about one stretch: each is written whole, left
// whole (its stretch noted in out.firm), or left to the other passes. Recognition's triangles
// met across a firm stretch, or one where a shape was written, go.
void Walk::TakeOut(const LineAlong& line, const Stretch& stretch,
                   const std::vector<Sample>& samples, Stretches& out) {
  const auto& [from, to, firm, dot, lopsided] = stretch;
  const int self = line.self;
  const R2vPoint a = line.a, b = line.b, u = line.u;
  const double half = line.half;
  // Two close strokes whose ragged edges bridge their gap are no filled shape: decided before
  // anything is written over them or the line is cut there, so both keep their ink.
  if (firm && BesideAnotherStroke(a, u, half, from, to)) return;
  Seen seen;
  // `asTraced`: where the converted pixels stay, a shape left whole keeps what recognition
  // traced over it; the line is still taken out of it here, for the walks, and joined again
  // once they are done.
  bool leave = false, wrote = false, asTraced = false;
  // A line of the thick pen or wider holds a filled core along its own middle, which joins the
  // cores of the heavy strokes it meets.
  const bool heavyPen = 2 * half >= DrawingMeasuresOf(picture).thickPen;
  std::optional<bool> meetsHeavy;
  auto meetsHeavyRing = [&] {
    if (!meetsHeavy) meetsHeavy = heavyPen && MeetsHeavyRing(line, stretch.from, stretch.to);
    return *meetsHeavy;
  };
  for (const R2vPoint& seed : Seeds(samples, from, to)) {
    if (seen.Contains(Key(seed))) continue;
    const std::vector<R2vPoint> pixels = Region(self, a, u, half, from, to, seed, samples, seen);
    const bool givesWay = swallowed[std::size_t(self)] != 0;
    std::vector<R2vPoint> off;
    for (const R2vPoint& q : pixels) {
      if (DistanceToSegment(q, a, b) > half + kStray) off.push_back(q);
    }
    // Too few pixels off the stroke to be any shape, or too sparse for a filled one
    // (letters touching the line): nothing to keep whole. A small shape (few pixels off the
    // stroke, or found by its spreading on one side) is written when it fits a polygon at
    // the line's end (an arrowhead) or, away from the ends, when it touches no other stroke
    // (a dot on a wire, not the lump where a stroke crosses the line), and else left to the
    // other passes.
    const bool smallShape = !firm || off.size() < kFewestOff;
    if (off.size() < (lopsided ? kFewestOff : kFewestSmall)) continue;
    // Asked at most once a shape: nothing it looks at changes between the askings.
    std::optional<bool> touches;
    auto touchesOther = [&] {
      if (!touches) touches = TouchesOther(pixels, self);
      return *touches;
    };
    // Bend and bump ink is judged in pens where the pen spans several pixels (JudgedInPens).
    // Where the line ends in ink other strokes take too (a corner, a T, or the next piece of a
    // ragged line traced in pieces), it is judged in the pens meeting there: in the sharpest
    // bend two strokes lie side by side, and their ink lies no deeper than the mean of the two
    // widest pens; a filled shape at the join lies deeper. Not where a filled shape written
    // already meets it, nor ink joined to a filled core: the erasing takes that whole, or leaves
    // it whole with the lines through it. Nor where another line closes in on the line there (the
    // crest of a wave, a stroke running in beside it): the ink the two leave between them is no
    // line's, and the erasing would keep it under both.
    std::optional<PensMeeting> pensMeeting;
    auto meeting = [&] {
      if (!pensMeeting) {
        pensMeeting =
            line.AtEnd(stretch.from, stretch.to) ? WidestPensMeeting(pixels, self) : PensMeeting{};
        if (2 * half <= kJoinPenPixels && pensMeeting->widest > 0)
          pensMeeting->widest = std::numeric_limits<double>::infinity();
      }
      return *pensMeeting;
    };
    // The depth the ink of the line's bends, bumps and joins reaches at most.
    auto strokesDepth = [&] {
      const PensMeeting m = meeting();
      if (m.widest == 0) return 2 * half;
      const double pens[3] = {2 * half, m.widest, m.next};
      return (pens[0] + pens[1] + pens[2] - std::min({pens[0], pens[1], pens[2]})) / 2;
    };
    std::optional<bool> inPens;
    auto judgedInPens = [&] {
      if (!inPens) {
        inPens = JudgedInPens(line) && std::isfinite(meeting().widest) &&
                 !ClosesInOnLine(meeting().strokes, line) && !JoinedToFilledCore(pixels);
      }
      return *inPens;
    };
    const double penSquare = 4 * half * half;
    if (!lopsided && double(off.size()) < kFewestSmallPens * penSquare && judgedInPens()) {
      RunOnOverOwnInk(off, line);
      continue;
    }
    const bool midLine = smallShape && (firm ? !line.AtEnd(from, to) : dot);
    if (midLine && touchesOther()) continue;
    const std::vector<R2vPoint> hull = Hull(pixels);
    if (!Filled(hull, pixels.size())) continue;
    // A beam, clef or brace the line runs along or through is left whole, the line taken
    // out of it: written in part, the erasing would cut it.
    auto leaveLarge = [&] {
      // A heavy pen's strokes (wires) hold a filled core along their middles that runs on
      // through every stroke they meet: ink off such a line that heavy strokes meeting it take (a
      // junction, its dot, a ring the wire runs into), or any ink off it where it meets a heavy
      // ring (a leg running along the ring's rim), is part of a large shape only where that shape
      // is deeper than the line's own stroke holds.
      const bool heavy = OfHeavyStrokes(off, self, u, half) || meetsHeavyRing();
      const int depth = heavy ? r2vDepthBeyondPen(2 * half) : 0;
      if (!r2vHoldsLargeFilledShape(picture, off, depth)) return;
      wrote = leave = true;
      asTraced = !leavesWhole;
      if (asTraced) return;
      DropSwallowed(hull);
      DropMadeTriangles(pixels);
    };
    // Beside the line on one side, a strip along it is a stroke the conversion missed or
    // the ragged bridge to one (two close strokes), never a shape, unless it is a large one.
    if (lopsided && StripAlong(hull, u)) {
      leaveLarge();
      continue;
    }
    if (!touchesOther() && WriteBar(off, a, u, line.length, half)) {
      wrote = true;
      DropSwallowed(hull);
      DropMadeTriangles(pixels);
      continue;
    }
    std::vector<R2vPoint> corners = FitPolygon(hull, pixels.size(), off, largestMarker);
    // A marker whose shape holds the strokes running out of it is fitted without them.
    if (corners.empty() && !smallShape)
      corners = FitMarkerBody(picture, pixels, off, largestMarker, 2 * half);
    if (smallShape && !SmallShapeOnLine(corners, a, u, line.length, half, givesWay)) continue;
    // Ink no polygon fits that lies mostly within the line's pen is the line's own stroke, a
    // thick one frayed by specks on its edges: its hull tells whether it runs along the line.
    const bool ownStroke = corners.empty() && 2 * off.size() < pixels.size();
    // A strip along the line is the stroke beside it, where two strokes touch at their
    // pixels' corners, or the line's own; a filled shape on a line is no longer along it than
    // across (a plate across the line is far longer across).
    if (!smallShape && StripAlong(ownStroke ? hull : corners, u)) {
      leaveLarge();
      continue;
    }
    // The ends of two close strokes look like a small head at a line's end where the
    // smoothing bridged the gap between them; the scanned picture still shows the gap.
    if (!corners.empty() && smallShape && scanned != nullptr &&
        HolesInside(scanned, corners))
      continue;
    // Thin strokes whose ragged edges bridge the white between them fill their hull as a
    // filled shape does; the white still runs through the polygon.
    if (!corners.empty() &&
        ThinStrokesOverGaps(scanned != nullptr ? scanned : picture, pixels, corners))
      continue;
    if (!corners.empty() && line.AtEnd(from, to) && RunSidesOnToCrest(line, from, corners))
      continue;
    // Where a thin line meets another stroke at its end, or its ink spreads beyond its stroke
    // mid-line (a ragged bump, a join, or the steps of a slightly slanted line's edge: a pixel of
    // its scan deep each, two where the page was resampled to twice its resolution, on one side
    // or, ragged too, on both), the ink of the bend, the bump or the step is a filled shape only
    // when deeper than the line's pen, however long it runs along the line; at a join, deeper
    // than the strokes meeting there reach. A small shape at a line's end that no stroke meets is
    // told by its fit (an arrowhead hardly wider than its shaft is shallow).
    const bool bendOrDot = !smallShape || midLine || meeting().widest > 0;
    if (!corners.empty() && bendOrDot && judgedInPens() && !DeeperThanPen(corners, strokesDepth())) {
      RunOnOverOwnInk(off, line);
      continue;
    }
    // Strokes of a heavy pen that meet the line and each other (a resistor's zig-zag, a
    // capacitor's plates on heavy wires, a leg bending back along a ring's rim) fill their hull
    // as a shape does and fit no polygon: where other such strokes recognition traced hold most
    // of the ink off the line, no core off those strokes lies deeper than the line's pen, and the
    // strokes traced stand for all of the core the shape joins, they are strokes, no shape to
    // leave whole.
    if (corners.empty() && OfHeavyStrokes(off, self, u, half) &&
        !HoldsCoreOffHeavyStrokes(pixels, self, u, half) && !CoreBeyondEveryStroke(pixels, half))
      continue;
    wrote = true;
    if (!corners.empty()) {
      // Written whole: filled triangles fanned out from its first corner take the shape,
      // and the line runs on through it. They take their pixels at once, so that no other
      // line through the shape writes it again.
      WriteFan(corners);
      DropSwallowed(corners);
      if (line.AtEnd(from, to)) RunOnToTip(self, corners, a, u, line.length, half);
    } else {
      leave = true;
      asTraced = !leavesWhole;
      if (asTraced) continue;
      DropSwallowed(hull);
    }
    DropMadeTriangles(pixels);
  }
  if (leave) out.firm.emplace_back(from - half - kClearance, to + half + kClearance);
  for (int j = from; (firm || wrote) && !asTraced && j <= to; ++j) {
    for (const int k : samples[std::size_t(j)].met) dropped.push_back(k);
  }
}

// Where the shape at the line's end is the crest of a thin wave, its two sides run on into it,
// and answers true. The crest is two thin strokes closing in on their tip, their ragged edges
// filling the white between them there: the line and another plain line, both thinner than
// roundEndPen, leave it within kCrestAngle of each other, the other ending in the shape or short
// of it on its own axis. Both run on, over ink all the way and never back, to the shape's tip
// (its corner farthest out between their two directions) where every corner of the shape lies
// within the pen and kCrestRagged pixels of one of the two so run on; else, where a crest
// rounds off wider than two pens, each runs on along its own axis as far as the shape reaches
// within that of it, when every corner lies so near one of the two. Run on, the two lines take
// the crest's ink, and no filled shape is written there.
bool Walk::RunSidesOnToCrest(const LineAlong& line, int from,
                             const std::vector<R2vPoint>& corners) {
  if (!(2 * line.half < roundEndPen)) return false;
  const bool atStart = from <= kEndReach * (line.half + kStray);
  const CrestSide side{atStart ? line.a : line.b,
                       atStart ? line.b : line.a,
                       {atStart ? line.u.x : -line.u.x, atStart ? line.u.y : -line.u.y},
                       line.half + kStray + kCrestRagged};
  for (const int k : places.At(side.end.x, side.end.y)) {
    const R2vPrimitive& other = primitives[std::size_t(k)];
    if (k == line.self || (other.kind & 15) != 1 || (other.kind & 16) != 0) continue;
    const R2vPoint p = Corner(other, 0), q = Corner(other, 1);
    const double length = std::hypot(q.x - p.x, q.y - p.y);
    if (!(length > 0 && Width(other, 4) < roundEndPen)) continue;
    const double reach = Width(other, 4) / 2 + kStray;
    for (const int end : {0, 1}) {
      const CrestSide second{end == 0 ? p : q,
                             end == 0 ? q : p,
                             {(q.x - p.x) / length * (end == 0 ? 1 : -1),
                              (q.y - p.y) / length * (end == 0 ? 1 : -1)},
                             reach + kCrestRagged};
      if (!(second.away.x * side.away.x + second.away.y * side.away.y > std::cos(kCrestAngle)))
        continue;
      // The other side may end a few pixels short of the crest: its axis runs on into it.
      bool meets = false;
      for (double t = 0; t <= kEndReach * reach && !meets; ++t) {
        meets = InsidePolygon(
            corners, {second.end.x - second.away.x * t, second.end.y - second.away.y * t}, reach);
      }
      if (!meets) continue;
      const R2vPoint out{-(side.away.x + second.away.x), -(side.away.y + second.away.y)};
      R2vPoint tip = corners[0];
      for (const R2vPoint& c : corners) {
        if (c.x * out.x + c.y * out.y > tip.x * out.x + tip.y * out.y) tip = c;
      }
      std::pair<R2vPoint, R2vPoint> tips{tip, tip};
      if (!(side.RunsOnTo(tip) && second.RunsOnTo(tip) && Covered(corners, side, second, tips)))
        tips = {side.RunOn(corners), second.RunOn(corners)};
      if (!Covered(corners, side, second, tips)) continue;
      MoveEnd(line.self, atStart ? 0 : 1, tips.first);
      MoveEnd(k, end, tips.second);
      return true;
    }
  }
  return false;
}

// Whether the two sides run on to `tips` over ink, and every corner lies within reach of one
// of them so run on.
bool Walk::Covered(const std::vector<R2vPoint>& corners, const CrestSide& a, const CrestSide& b,
                   const std::pair<R2vPoint, R2vPoint>& tips) const {
  return OnInk(tips.first, a.end) && OnInk(tips.second, b.end) &&
         std::all_of(corners.begin(), corners.end(), [&](R2vPoint c) {
           return DistanceToSegment(c, tips.first, a.far) <= a.reach ||
                  DistanceToSegment(c, tips.second, b.far) <= b.reach;
         });
}

// Whether ink lies within a pixel of every point on the way from a to b.
bool Walk::OnInk(R2vPoint a, R2vPoint b) const {
  const double length = std::hypot(b.x - a.x, b.y - a.y);
  for (double t = 0; t <= length; t += 0.5) {
    const double f = length > 0 ? t / length : 0;
    const R2vPoint c{a.x + (b.x - a.x) * f, a.y + (b.y - a.y) * f};
    bool ink = false;
    for (int dy = -1; dy <= 1 && !ink; ++dy) {
      for (int dx = -1; dx <= 1 && !ink; ++dx) ink = Black({c.x + dx, c.y + dy});
    }
    if (!ink) return false;
  }
  return true;
}

void Walk::MoveEnd(int k, int end, R2vPoint to) {
  std::int32_t* d = primitives[std::size_t(k)].data;
  d[2 * end] = std::int32_t(std::lround(to.x * kR2vUnit));
  d[2 * end + 1] = std::int32_t(std::lround(to.y * kR2vUnit));
  places.Add(primitives, k, true);
}

// A short thick bar leaving the line on one side (a stem meeting it at a slant) is a stroke,
// not a filled shape: it is written as a line from the line's axis, which runs on past it.
// Ink touching another stroke too (a wedge between converging strokes) is left to the rules
// for shapes.
bool Walk::WriteBar(const std::vector<R2vPoint>& off, R2vPoint a, R2vPoint u, double length,
                    double half) {
  const std::optional<R2vBar> bar = r2vBarOffLine(picture, off, a, u, length, half);
  if (!bar) return false;
  primitives.push_back(r2vLineOfBar(*bar));
  fitted.resize(primitives.size(), 0);
  places.Add(primitives, int(primitives.size()) - 1);
  return true;
}

}  // namespace filled_shapes
