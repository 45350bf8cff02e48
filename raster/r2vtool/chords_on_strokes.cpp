#include "raster/r2vtool/chords_on_strokes.h"

#include <algorithm>
#include <cmath>
#include <climits>
#include <cstdint>
#include <numbers>
#include <optional>

#include "raster/r2vtool/arc_pixel_fit.h"
#include "raster/r2vtool/ink_at.h"
#include "raster/r2vtool/r2v_point.h"
#include "raster/rastedit/conversion_footprint.h"

namespace {

constexpr double kUnit = 1024;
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
// Lines shorter than this (px) are left alone: their middles barely fix a bend.
constexpr double kShortest = 20;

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

std::optional<Bend> FitBend(const std::vector<Middle>& middles, double length) {
  // Normal equations of the three powers.
  double m[3][4] = {};
  for (const Middle& p : middles) {
    const double s = p.t - length / 2, powers[3] = {1, s, s * s};
    for (int i = 0; i < 3; ++i) {
      for (int j = 0; j < 3; ++j) m[i][j] += powers[i] * powers[j];
      m[i][3] += powers[i] * p.d;
    }
  }
  for (int col = 0; col < 3; ++col) {
    int pivot = col;
    for (int row = col + 1; row < 3; ++row)
      if (std::fabs(m[row][col]) > std::fabs(m[pivot][col])) pivot = row;
    if (!(std::fabs(m[pivot][col]) > 1e-12)) return std::nullopt;
    for (int j = 0; j < 4; ++j) std::swap(m[col][j], m[pivot][j]);
    for (int row = 0; row < 3; ++row) {
      if (row == col) continue;
      const double k = m[row][col] / m[col][col];
      for (int j = col; j < 4; ++j) m[row][j] -= k * m[col][j];
    }
  }
  Bend b{m[0][3] / m[0][0], m[1][3] / m[1][1], m[2][3] / m[2][2], 0, 0};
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

void SetWord(std::int32_t& word, double v) { word = static_cast<std::int32_t>(std::lround(v * kUnit)); }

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
  constexpr double kLargest = INT32_MAX / kUnit;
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

std::optional<R2vPrimitive> OntoItsStroke(const R2vPrimitive& line, double length,
                                          const TPicture* picture) {
  const R2vPoint a{line.data[0] / kUnit, line.data[1] / kUnit};
  const R2vPoint b{line.data[2] / kUnit, line.data[3] / kUnit};
  const double pen = std::max(line.data[4] / kUnit, 1.0);
  const R2vPoint u{(b.x - a.x) / length, (b.y - a.y) / length};
  const Frame f{a, u, {-u.y, u.x}};
  std::optional<Bend> best;
  for (const bool fromStart : {true, false}) {
    std::vector<Middle> middles = FollowStroke(picture, f, length, pen, fromStart);
    if (middles.empty()) continue;
    const auto bend = FitBend(middles, length);
    if (!bend || bend->spread > pen / 4 + kRaggedSpread) continue;
    if (!best || bend->spread < best->spread) best = bend;
  }
  if (!best) return std::nullopt;
  const auto arc = ArcAlongBend(line, f, length, *best);
  if (!arc || ArcTakesNoStroke(picture, arc->data)) return std::nullopt;
  return arc;
}

}  // namespace

void r2vMoveChordsOntoTheirStrokes(std::vector<R2vPrimitive>& primitives, const TPicture* picture) {
  if (picture == nullptr) return;
  for (R2vPrimitive& p : primitives) {
    // Plain lines only: a styled or hatch line's pattern runs over its gaps by design.
    if (p.kind != 1) continue;
    const double length = std::hypot(p.data[2] - p.data[0], p.data[3] - p.data[1]) / kUnit;
    if (!(length >= kShortest) || !LineRunsBetweenTwoStrokes(picture, p.data)) continue;
    if (const auto moved = OntoItsStroke(p, length, picture)) p = *moved;
  }
}
