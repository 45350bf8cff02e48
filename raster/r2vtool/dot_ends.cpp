#include "raster/r2vtool/dot_ends.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "raster/picture/ink_across.h"
#include "raster/r2vtool/drawing_scale.h"
#include "raster/r2vtool/ink_at.h"
#include "raster/r2vtool/r2v_point.h"
#include "raster/r2vtool/r2v_unit.h"

namespace {

// Readings every half pixel.
constexpr double kStep = 0.5;
// How far beyond the end and across the axis a dot may reach: pens, and inches of the drawing
// (a leader's dot is drawn at a size of its own, 10 px at 300 dpi, whatever the leader's pen).
constexpr double kReachPens = 4;
constexpr double kReachInches = 1.0 / 30;
// A dot is wider than the pen by at least this many pixels, centred on the axis within the
// off-centre slack, and as long along the axis as it is wide within the larger of the length
// slack and a quarter of its width.
constexpr double kWiderThanPen = 3;
constexpr double kOffCentre = 2;
constexpr double kLengthSlack = 2;
// Before the dot, the ink narrows back to the stroke: no wider than the pen and this.
constexpr double kStrokeSlack = 2;

struct Across {
  double left, right;  // inked reach on either side of the axis; negative when the axis is white
  bool closed;         // both sides end in white within the reach
};

// The run through p across the axis (n to the left), as far as `reach` each side.
Across ReadAcross(const TPicture* picture, R2vPoint p, R2vPoint n, double reach) {
  const auto run = InkAcrossRunThrough(picture, p.x, p.y, n.x, n.y, InkWholeSteps(reach));
  if (!run) return {-1, -1, true};
  return {run->last, -run->first, !run->Cut()};
}

// How far beyond the end e (outwards along u) the line's end should run to reach the centre of
// a dot there; 0 when there is no dot beyond it.
double DotCentreBeyond(const TPicture* picture, R2vPoint e, R2vPoint u, double pen,
                       double reachBeyondPens) {
  const R2vPoint n{-u.y, u.x};
  const double reach = kReachPens * pen + reachBeyondPens;
  // The far rim: the last ink on the axis beyond the end.
  double far = -1;
  for (double t = 0; t <= reach && r2vInkAt(picture, e.x + u.x * t, e.y + u.y * t); t += kStep)
    far = t;
  if (far < kStep) return 0;
  // The widest reading from as far back as the dot may reach to the rim.
  double widest = 0, at = 0;
  for (double t = far; t >= -reach; t -= kStep) {
    const Across a = ReadAcross(picture, e + u * t, n, reach);
    if (a.left < 0) break;
    if (!a.closed) return 0;
    const double width = a.left + a.right;
    if (width > widest) {
      widest = width, at = t;
      if (std::fabs(a.left - a.right) > kOffCentre) return 0;
    }
    if (width <= pen + kStrokeSlack && far - t > widest + kLengthSlack) break;
  }
  if (widest < pen + kWiderThanPen) return 0;
  const double radius = widest / 2, centre = far - radius;
  if (std::fabs(centre - at) > std::max(kLengthSlack, widest / 4) / 2) return 0;
  // The stroke before the dot: back at the stroke's width a little beyond the dot's near rim.
  const double before = centre - radius - kStrokeSlack;
  const Across a = ReadAcross(picture, e + u * before, n, reach);
  if (a.left >= 0 && (!a.closed || a.left + a.right > pen + kStrokeSlack)) return 0;
  return centre >= kStep ? centre : 0;
}

}  // namespace

void r2vRunLinesIntoEndDots(std::vector<R2vPrimitive>& primitives, const TPicture* picture) {
  if (picture == nullptr) return;
  const double beyondPens = r2vPixelsOfInches(picture, kReachInches);
  for (R2vPrimitive& p : primitives) {
    if ((p.kind & 15) != 1 || (p.kind & 16) != 0) continue;
    const R2vPoint a{p.data[0] / kR2vUnit, p.data[1] / kR2vUnit}, b{p.data[2] / kR2vUnit, p.data[3] / kR2vUnit};
    const double length = std::hypot(b.x - a.x, b.y - a.y);
    if (!(length >= 1 && length < 1e6)) continue;
    const R2vPoint u{(b.x - a.x) / length, (b.y - a.y) / length};
    const double pen = std::max(p.data[4] / kR2vUnit, 1.0);
    for (const int end : {0, 1}) {
      const R2vPoint e = end == 0 ? a : b, out = end == 0 ? u * -1 : u;
      const double run = DotCentreBeyond(picture, e, out, pen, beyondPens);
      if (run <= 0) continue;
      p.data[2 * end] = std::int32_t(std::lround((e.x + out.x * run) * kR2vUnit));
      p.data[2 * end + 1] = std::int32_t(std::lround((e.y + out.y * run) * kR2vUnit));
    }
  }
}
