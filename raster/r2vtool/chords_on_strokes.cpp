#include "raster/r2vtool/chords_on_strokes.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <climits>
#include <cstdint>
#include <numbers>
#include <optional>

#include "raster/r2vtool/arc_pixel_fit.h"
#include "raster/r2vtool/drawing_scale.h"
#include "raster/r2vtool/ink_at.h"
#include "raster/r2vtool/r2v_point.h"
#include "raster/r2vtool/r2v_unit.h"
#include "raster/r2vtool/strokes_written_once.h"
#include "raster/rastedit/conversion_footprint.h"

namespace {

// Pixels beyond the half pen that the looks across reach each side: a chord of a 300 px circle
// 120 px long stands up to 6 px off its arc.
constexpr double kReach = 6;
constexpr double kStepAcross = 0.5;
// Pixels the ink across may be wider than the pen and still be one stroke, not two merged.
constexpr double kWiderThanPen = 2;
// Pixels the middle of the followed stroke may move from one look to the next.
constexpr double kLargestStep = 1.5;
// The share of the looks along the line that must find the followed stroke.
constexpr double kFollowedShare = 0.85;
// Pixels: the root mean square of the middles about their bend, beyond a quarter pen, that a
// ragged edge leaves.
constexpr double kRaggedSpread = 0.5;
// Standard errors the bend must stand out by from the middles' scatter: a ragged edge alone
// bends a short straight piece by as much as a gentle arc bends a long one.
constexpr double kBendErrors = 3;
// Lines shorter than this (px) are left alone: their middles, read a pixel apart, are too few to
// fix a bend (a count of readings, so pixels).
constexpr double kShortest = 20;
// A line of up to kLongestChordInches of the drawing (64 px at 300 dpi: a wave's side is drawn at
// a size of its own, whatever the resolution) that erasing takes nothing for, whose followed
// stroke bends as a cubic about it (its middles scattering about that curve no more than about a
// bend), both its ends within kEndOff of that curve, is a chord of a curved thin stroke, a wave's
// side from crest to crest: it is written as pieces along the curve, split where it leaves the way
// between the split points most by more than kSplitOff (at a point within kFarthestKnot of the
// line, the ink at a crest's wedge merging with the next side's beyond), each piece at least
// kShortestPiece long. Longer lines' bows are the bowed lines' pass's; a line drifting onto a
// stroke beside leaves the followed one at an end.
constexpr double kLongestChordInches = 0.64 / 3;
constexpr double kEndOff = 2.5;
constexpr double kSplitOff = 0.5;
constexpr double kFarthestKnot = 2.5;
constexpr double kShortestPiece = 4;
// The pieces are written when those whose centre-lines run between no two strokes make up at
// least kTakingShare of the line; a piece another line or arc stands for already (its centre-line
// within that one's half pen over more than kStandsForShare of it) is left out.
constexpr double kTakingShare = 0.5;
constexpr double kStandsForShare = 0.5;

// Where the looks are taken: t pixels along a line from its start, d pixels across it.
struct Frame {
  R2vPoint a, u, normal;
  R2vPoint At(double t, double d) const { return a + u * t + normal * d; }
};

struct Middle {
  double t, d;
};

// The middles of the stroke followed from the line's start (or its end), one per look that finds
// it; none when it is lost over too much of the line.
std::vector<Middle> FollowStroke(const TPicture* picture, const Frame& f, double length,
                                 double pen, bool fromStart) {
  const double reach = pen / 2 + kReach;
  const int looks = static_cast<int>(std::floor(length));
  std::vector<Middle> middles;
  std::optional<double> last;
  for (int k = 0; k <= looks; ++k) {
    const double t = fromStart ? k : length - k;
    const auto black = [&](double across) {
      const R2vPoint p = f.At(t, across);
      return r2vInkAt(picture, p.x, p.y);
    };
    double best = 0, bestOff = 1e300, bestWidth = 0;
    for (double d = -reach; d <= reach;) {
      if (!black(d)) {
        d += kStepAcross;
        continue;
      }
      const double first = d;
      while (d <= reach && black(d)) d += kStepAcross;
      const double lastLook = d - kStepAcross, middle = (first + lastLook) / 2;
      const double off = std::fabs(middle - last.value_or(0));
      if (off < bestOff) best = middle, bestOff = off, bestWidth = lastLook - first;
    }
    // At the first look the stroke is the one under the line's end.
    if (!last && bestOff > pen / 2 + 1) return {};
    if (bestOff > (last ? kLargestStep : pen / 2 + 1) || bestWidth > pen + kWiderThanPen) continue;
    middles.push_back({t, best});
    last = best;
  }
  if (double(middles.size()) < kFollowedShare * (looks + 1)) return {};
  return middles;
}

// The parabola d = c0 + c1 s + c2 s^2 through the middles by least squares, s = t - length / 2;
// with the root mean square of the middles about it.
struct Bend {
  double c0, c1, c2, spread;
  double c2Error;  // the standard error of c2, from the middles' scatter about the bend
  double At(double s) const { return c0 + c1 * s + c2 * s * s; }
};

// The coefficients of d = c[0] + c[1] s + ... + c[N - 1] s^(N - 1) through the middles by least
// squares, s = t - length / 2; none when the middles do not fix them.
template <int N>
std::optional<std::array<double, N>> FitPowers(const std::vector<Middle>& middles, double length) {
  double m[N][N + 1] = {};
  for (const Middle& p : middles) {
    const double s = p.t - length / 2;
    double powers[N];
    powers[0] = 1;
    for (int i = 1; i < N; ++i) powers[i] = powers[i - 1] * s;
    for (int i = 0; i < N; ++i) {
      for (int j = 0; j < N; ++j) m[i][j] += powers[i] * powers[j];
      m[i][N] += powers[i] * p.d;
    }
  }
  for (int col = 0; col < N; ++col) {
    int pivot = col;
    for (int row = col + 1; row < N; ++row)
      if (std::fabs(m[row][col]) > std::fabs(m[pivot][col])) pivot = row;
    if (!(std::fabs(m[pivot][col]) > 1e-12)) return std::nullopt;
    for (int j = 0; j <= N; ++j) std::swap(m[col][j], m[pivot][j]);
    for (int row = 0; row < N; ++row) {
      if (row == col) continue;
      const double k = m[row][col] / m[col][col];
      for (int j = col; j <= N; ++j) m[row][j] -= k * m[col][j];
    }
  }
  std::array<double, N> c;
  for (int i = 0; i < N; ++i) c[i] = m[i][N] / m[i][i];
  return c;
}

std::optional<Bend> FitBend(const std::vector<Middle>& middles, double length) {
  const auto c = FitPowers<3>(middles, length);
  if (!c) return std::nullopt;
  Bend b{(*c)[0], (*c)[1], (*c)[2], 0, 0};
  double sum = 0;
  for (const Middle& p : middles) {
    const double e = p.d - b.At(p.t - length / 2);
    sum += e * e;
  }
  const double n = double(middles.size());
  b.spread = std::sqrt(sum / n);
  // c2's error: the scatter over what of s^2 a line in s leaves unexplained.
  double ms = 0, ms2 = 0;
  for (const Middle& p : middles) {
    const double s = p.t - length / 2;
    ms += s / n, ms2 += s * s / n;
  }
  double vs = 0, cs = 0;
  for (const Middle& p : middles) {
    const double s = p.t - length / 2;
    vs += (s - ms) * (s - ms), cs += (s - ms) * (s * s - ms2);
  }
  double q = 0;
  for (const Middle& p : middles) {
    const double s = p.t - length / 2, e = s * s - ms2 - cs / vs * (s - ms);
    q += e * e;
  }
  if (!(n > 3) || !(q > 0)) return std::nullopt;
  b.c2Error = std::sqrt(sum / (n - 3) / q);
  return b;
}

void SetWord(std::int32_t& word, double v) { word = static_cast<std::int32_t>(std::lround(v * kR2vUnit)); }

// The circle through three points; none when they lie on a line.
std::optional<R2vPoint> CentreThrough(R2vPoint p, R2vPoint q, R2vPoint r) {
  const double ax = q.x - p.x, ay = q.y - p.y, bx = r.x - p.x, by = r.y - p.y;
  const double det = 2 * (ax * by - ay * bx);
  if (!(std::fabs(det) > 1e-9)) return std::nullopt;
  const double a2 = ax * ax + ay * ay, b2 = bx * bx + by * by;
  return R2vPoint{p.x + (by * a2 - ay * b2) / det, p.y + (ax * b2 - bx * a2) / det};
}

// The arc through the followed middles at the line's start, middle and end, where they bend
// clearly.
std::optional<R2vPrimitive> ArcAlongBend(const R2vPrimitive& line, const Frame& f, double length,
                                         const Bend& b) {
  const double half = length / 2;
  const R2vPoint start = f.At(0, b.At(-half)), middle = f.At(half, b.At(0)),
                 end = f.At(length, b.At(half));
  R2vPrimitive p = line;
  const double sagitta = std::fabs(b.c2) * half * half;
  if (sagitta < kR2vLeastSagitta || std::fabs(b.c2) < kBendErrors * b.c2Error)
    return std::nullopt;
  const auto centre = CentreThrough(start, middle, end);
  if (!centre) return std::nullopt;
  const double radius = std::hypot(start.x - centre->x, start.y - centre->y);
  // A bend so slight on so long a line that its circle leaves what a record holds stays a line.
  constexpr double kLargest = INT32_MAX / kR2vUnit;
  if (!(radius < kLargest && std::fabs(centre->x) < kLargest && std::fabs(centre->y) < kLargest))
    return std::nullopt;
  // Arcs run counter-clockwise with y up from start to end: with y down the middle then lies
  // on the left of the way from start to end.
  const double cross = (end.x - start.x) * (middle.y - start.y) - (end.y - start.y) * (middle.x - start.x);
  const R2vPoint from = cross > 0 ? start : end, to = cross > 0 ? end : start;
  p.kind = 2;
  SetWord(p.data[0], centre->x), SetWord(p.data[1], centre->y), SetWord(p.data[2], radius);
  SetWord(p.data[3], from.x), SetWord(p.data[4], from.y);
  SetWord(p.data[5], to.x), SetWord(p.data[6], to.y);
  p.data[7] = line.data[4];
  return p;
}

// The middles moved onto a smooth curve through them, a cubic (a wave's side bends one way near
// each crest and the other near the next: an S), where they scatter about it no more than a
// ragged edge leaves and it runs under both the line's ends; none otherwise.
std::vector<Middle> AlongCubic(const std::vector<Middle>& middles, double length, double pen) {
  const auto c = FitPowers<4>(middles, length);
  if (!c) return {};
  std::vector<Middle> out;
  double sum = 0;
  for (const Middle& m : middles) {
    const double s = m.t - length / 2, d = (*c)[0] + s * ((*c)[1] + s * ((*c)[2] + s * (*c)[3]));
    sum += (m.d - d) * (m.d - d);
    out.push_back({m.t, d});
  }
  if (std::sqrt(sum / double(middles.size())) > pen / 4 + kRaggedSpread) return {};
  for (const double s : {-length / 2, length / 2}) {
    if (std::fabs((*c)[0] + s * ((*c)[1] + s * ((*c)[2] + s * (*c)[3]))) > kEndOff) return {};
  }
  return out;
}

// Splits the stretch between the knots `from` and `to` (positions along and across) where the
// curve's middles leave the straight way between them most, while they leave it by more than
// kSplitOff and both parts stay kShortestPiece long (see kLongestChordInches).
void SplitAlong(const std::vector<Middle>& middles, Middle from, Middle to,
                std::vector<Middle>& knots) {
  double worst = 0;
  Middle at{};
  for (const Middle& m : middles) {
    if (m.t - from.t < kShortestPiece || to.t - m.t < kShortestPiece || std::fabs(m.d) > kFarthestKnot)
      continue;
    const double d = from.d + (to.d - from.d) * (m.t - from.t) / (to.t - from.t);
    if (std::fabs(m.d - d) > worst) worst = std::fabs(m.d - d), at = m;
  }
  if (worst <= kSplitOff) return;
  SplitAlong(middles, from, at, knots);
  knots.push_back(at);
  SplitAlong(middles, at, to, knots);
}

// The line as pieces along the curve its stroke follows, its ends kept; none when the curve runs
// within kSplitOff of it or too little of the pieces would take their stroke (see
// kTakingShare).
std::vector<R2vPrimitive> PiecesAlongStroke(const R2vPrimitive& line, const Frame& f,
                                            double length, double pen,
                                            const std::vector<Middle>& middles,
                                            const TPicture* picture) {
  const std::vector<Middle> curve = AlongCubic(middles, length, pen);
  if (curve.empty()) return {};
  std::vector<Middle> knots{{0, 0}};
  SplitAlong(curve, {0, 0}, {length, 0}, knots);
  knots.push_back({length, 0});
  if (knots.size() < 3) return {};
  std::vector<R2vPrimitive> pieces;
  double taking = 0;
  for (std::size_t i = 0; i + 1 < knots.size(); ++i) {
    R2vPrimitive p = line;
    const R2vPoint a = i == 0 ? R2vPoint{line.data[0] / kR2vUnit, line.data[1] / kR2vUnit}
                              : f.At(knots[i].t, knots[i].d);
    const R2vPoint b = i + 2 == knots.size() ? R2vPoint{line.data[2] / kR2vUnit, line.data[3] / kR2vUnit}
                                             : f.At(knots[i + 1].t, knots[i + 1].d);
    SetWord(p.data[0], a.x), SetWord(p.data[1], a.y), SetWord(p.data[2], b.x), SetWord(p.data[3], b.y);
    if (!LineRunsBetweenTwoStrokes(picture, p.data)) taking += knots[i + 1].t - knots[i].t;
    pieces.push_back(p);
  }
  if (taking < kTakingShare * length) return {};
  return pieces;
}

// Where a primitive may lie, pixels: a line's ends, an arc's circle, widened by the pen.
struct Box {
  double left = 0, top = 0, right = -1, bottom = -1;
  bool Meets(const Box& o) const {
    return left <= o.right && o.left <= right && top <= o.bottom && o.top <= bottom;
  }
};

Box BoxOf(const R2vPrimitive& p) {
  const std::int32_t* d = p.data;
  if (p.kind == 1) {
    const double pen = d[4] / kR2vUnit;
    return {std::min(d[0], d[2]) / kR2vUnit - pen, std::min(d[1], d[3]) / kR2vUnit - pen,
            std::max(d[0], d[2]) / kR2vUnit + pen, std::max(d[1], d[3]) / kR2vUnit + pen};
  }
  if (p.kind == 2) {
    const double reach = (double(d[2]) + d[7]) / kR2vUnit;
    return {d[0] / kR2vUnit - reach, d[1] / kR2vUnit - reach, d[0] / kR2vUnit + reach, d[1] / kR2vUnit + reach};
  }
  return {};
}

// Whether another line or arc than primitives[self] stands for the piece's (or the arc's)
// stroke already: the piece's centre-line lies within its pen over more than half the piece.
bool StandsForAlready(const R2vPrimitive& piece, const std::vector<R2vPrimitive>& primitives,
                      const std::vector<Box>& boxes, std::size_t self) {
  const Box box = BoxOf(piece);
  for (std::size_t j = 0; j < primitives.size(); ++j) {
    if (j == self || !box.Meets(boxes[j])) continue;
    if (r2vShareWithinPen(piece, primitives[j]) > kStandsForShare) return true;
  }
  return false;
}

// Whether the bend leaves the line at an end for a stroke beside it: farther off than the line's
// pen and a ragged pixel, where the two half pens side by side put the middle of another stroke.
bool LeavesForAStrokeBeside(const Bend& b, double length, double pen) {
  return std::max(std::fabs(b.At(-length / 2)), std::fabs(b.At(length / 2))) > pen + 1;
}

// The line primitives[self] moved onto the stroke it is a chord of: an arc, or pieces; none
// where it stays as it is.
std::vector<R2vPrimitive> OntoItsStroke(const std::vector<R2vPrimitive>& primitives,
                                        const std::vector<Box>& boxes, std::size_t self,
                                        double length, const TPicture* picture) {
  const R2vPrimitive& line = primitives[self];
  const R2vPoint a{line.data[0] / kR2vUnit, line.data[1] / kR2vUnit};
  const R2vPoint b{line.data[2] / kR2vUnit, line.data[3] / kR2vUnit};
  const double pen = std::max(line.data[4] / kR2vUnit, 1.0);
  const R2vPoint u{(b.x - a.x) / length, (b.y - a.y) / length};
  const Frame f{a, u, {-u.y, u.x}};
  // The stroke followed from each end, and its bend where the middles scatter about it no more
  // than a ragged edge leaves: the bend scattering least is tried first, and the other where
  // erasing would take nothing for its arc, or where the arc leaves the line for a stroke beside
  // it that another line or arc stands for already (followed from a dense wave's crest, where two
  // sides merge, the middles may run down the other side); then the pieces along the stroke
  // followed the most.
  std::vector<std::vector<Middle>> followed;
  std::vector<Bend> bends;
  for (const bool fromStart : {true, false}) {
    std::vector<Middle> middles = FollowStroke(picture, f, length, pen, fromStart);
    if (middles.empty()) continue;
    const auto bend = FitBend(middles, length);
    if (bend && bend->spread <= pen / 4 + kRaggedSpread) bends.push_back(*bend);
    std::sort(middles.begin(), middles.end(),
              [](const Middle& p, const Middle& q) { return p.t < q.t; });
    followed.push_back(std::move(middles));
  }
  std::sort(bends.begin(), bends.end(),
            [](const Bend& p, const Bend& q) { return p.spread < q.spread; });
  bool heldBack = false;
  for (const Bend& bend : bends) {
    const auto arc = ArcAlongBend(line, f, length, bend);
    if (!arc || ArcTakesNoStroke(picture, arc->data)) continue;
    if (!LeavesForAStrokeBeside(bend, length, pen) ||
        !StandsForAlready(*arc, primitives, boxes, self))
      return {*arc};
    heldBack = true;
  }
  const bool mayBePieces =
      !followed.empty() && length <= r2vPixelsOfInches(picture, kLongestChordInches);
  const bool takesNoStroke = (mayBePieces || heldBack) && LineTakesNoStroke(picture, line.data);
  if (mayBePieces && takesNoStroke) {
    std::stable_sort(followed.begin(), followed.end(),
                     [](const std::vector<Middle>& p, const std::vector<Middle>& q) {
                       return p.size() > q.size();
                     });
    for (const std::vector<Middle>& middles : followed) {
      std::vector<R2vPrimitive> pieces = PiecesAlongStroke(line, f, length, pen, middles, picture);
      if (!pieces.empty()) return pieces;
    }
  }
  // A line erasing takes nothing for, whose stroke another line or arc stands for already,
  // stands for nothing: it is not handed out (kind 0).
  if (heldBack && takesNoStroke) {
    R2vPrimitive dropped = line;
    dropped.kind = 0;
    return {dropped};
  }
  return {};
}

}  // namespace

void r2vMoveChordsOntoTheirStrokes(std::vector<R2vPrimitive>& primitives, const TPicture* picture) {
  if (picture == nullptr) return;
  std::vector<Box> boxes;
  boxes.reserve(primitives.size());
  for (const R2vPrimitive& p : primitives) boxes.push_back(BoxOf(p));
  std::vector<R2vPrimitive> out;
  out.reserve(primitives.size());
  for (std::size_t i = 0; i < primitives.size(); ++i) {
    const R2vPrimitive& p = primitives[i];
    // Plain lines only: a styled or hatch line's pattern runs over its gaps by design.
    const double length =
        p.kind == 1 ? std::hypot(p.data[2] - p.data[0], p.data[3] - p.data[1]) / kR2vUnit : 0;
    std::vector<R2vPrimitive> moved;
    if (length >= kShortest && LineRunsBetweenTwoStrokes(picture, p.data))
      moved = OntoItsStroke(primitives, boxes, i, length, picture);
    if (moved.empty()) {
      out.push_back(p);
      continue;
    }
    for (const R2vPrimitive& piece : moved) {
      if (moved.size() == 1 || !StandsForAlready(piece, primitives, boxes, i)) out.push_back(piece);
    }
  }
  primitives = std::move(out);
}
