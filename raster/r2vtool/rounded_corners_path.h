// A rounded corner's path as its radius search scores it: two sides running from where the arc
// touches them out to their far ends, and the arc between, read by the pixels' distances from it.
#pragma once

#include <algorithm>
#include <cmath>
#include <vector>

#include "raster/r2vtool/clearly_apart.h"
#include "raster/r2vtool/r2v_point.h"

namespace fillet_path {

inline double Cross(R2vPoint a, R2vPoint b) { return a.x * b.y - a.y * b.x; }
inline double Length(R2vPoint a) { return std::hypot(a.x, a.y); }

// The segment from a to b, with what the offsets of many points from it share.
struct Segment {
  R2vPoint a, d;
  double length2;
  Segment(R2vPoint from, R2vPoint to) : a(from), d(to - from), length2(Dot(d, d)) {}
  // From p to the segment's nearest point.
  R2vPoint Off(R2vPoint p) const {
    const double t = length2 > 0 ? std::clamp(Dot(p - a, d) / length2, 0.0, 1.0) : 0;
    return p - (a + d * t);
  }
};

// What the pixels' distances read of a fillet of the given radius about the centre, touching the
// sides at touchA and touchB, whose far ends are endA and endB: taken once per radius, not once
// per pixel. A radius of naught is the sharp corner, the sides alone.
struct Path {
  Segment sideA, sideB;
  double radius;
  R2vPoint centre, sa, sb;  // the arc's centre and the radii to its tangent points
  double turn;
  Path(R2vPoint touchA, R2vPoint endA, R2vPoint touchB, R2vPoint endB, R2vPoint arcCentre,
       double arcRadius)
      : sideA(touchA, endA), sideB(touchB, endB), radius(arcRadius), centre(arcCentre),
        sa(touchA - arcCentre), sb(touchB - arcCentre), turn(Cross(sa, sb)) {}
};

// The square of p's distance from the path, at most cap squared. A length is taken only where
// squares and square roots do not already settle the answer: squares that differ by far more
// than rounding order the lengths alike, so the nearer side's length alone is the sides' minimum
// and a side clearly beyond the cap leaves the cap; a square root lies within rounding of the
// length, so an arc clearly beyond the cap leaves the sides' answer and sides clearly beyond the
// arc leave the arc's. The value is the same as from every length in full.
inline double CappedSquare(const Path& f, R2vPoint p, double cap) {
  constexpr double kClearly = 1 - 1e-9;
  const R2vPoint u = f.sideA.Off(p);
  const R2vPoint v = f.sideB.Off(p);
  const double uu = Dot(u, u), vv = Dot(v, v), capSquare = cap * cap;
  const bool capped = std::min(uu, vv) * kClearly > capSquare;
  const auto side = [&] {
    if (uu < vv * kClearly) return Length(u);
    if (vv < uu * kClearly) return Length(v);
    return std::min(Length(u), Length(v));
  };
  if (f.radius > 0) {
    const R2vPoint sp = p - f.centre;
    if (Cross(f.sa, sp) * f.turn >= 0 && Cross(sp, f.sb) * f.turn >= 0) {
      // The root and the length lie a few units of their last place apart, and their
      // differences with the radius as many units of the larger of the two.
      const double root = std::sqrt(Dot(sp, sp));
      const double rounding = kLengthRounding * (root + f.radius);
      if (std::fabs(root - f.radius) - rounding <= cap * kWellBeyondRounding) {
        const double arc = std::fabs(Length(sp) - f.radius);
        if (capped || std::sqrt(std::min(uu, vv)) * kClearly > arc)
          return std::min(capSquare, arc * arc);
        const double d = std::min(side(), arc);
        return std::min(capSquare, d * d);
      }
    }
  }
  if (capped) return capSquare;
  const double d = side();
  return std::min(capSquare, d * d);
}

// The pixels' capped squares added in the pixels' order. The terms are never negative, so the
// sum never falls as it goes: once it reaches enough it stops there, and compares with anything
// up to enough as the whole sum would.
inline double Cost(const Path& f, const std::vector<R2vPoint>& pixels, double cap, double enough) {
  double sum = 0;
  for (const R2vPoint& p : pixels) {
    sum += CappedSquare(f, p, cap);
    if (sum >= enough) break;
  }
  return sum;
}

}  // namespace fillet_path
