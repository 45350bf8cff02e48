// A rounded corner's path as its radius search scores it: two sides running from where the arc
// touches them out to their far ends, and the arc between, read by the pixels' distances from it.
#pragma once

#include <algorithm>
#include <cmath>
#include <vector>

#if defined(__SSE2__)
#include <immintrin.h>
#endif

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

// The square of a pixel's distance from the path, at most cap squared, from its offsets u and v
// from the sides and sp from the arc's centre; arcNear tells whether it lies in the arc's sector
// not clearly farther from the arc than the cap. A length is taken only where squares and square
// roots do not already settle the answer: squares that differ by far more than rounding order the
// lengths alike, so the nearer side's length alone is the sides' minimum and a side clearly
// beyond the cap leaves the cap; a square root lies within rounding of the length, so an arc
// clearly beyond the cap leaves the sides' answer and sides clearly beyond the arc leave the
// arc's. The value is the same as from every length in full.
inline double FromOffsets(const Path& f, R2vPoint u, R2vPoint v, double uu, double vv, bool arcNear,
                          R2vPoint sp, double cap) {
  constexpr double kClearly = 1 - 1e-9;
  const double capSquare = cap * cap;
  const bool capped = std::min(uu, vv) * kClearly > capSquare;
  const auto side = [&] {
    if (uu < vv * kClearly) return Length(u);
    if (vv < uu * kClearly) return Length(v);
    return std::min(Length(u), Length(v));
  };
  if (arcNear) {
    const double arc = std::fabs(Length(sp) - f.radius);
    if (capped || std::sqrt(std::min(uu, vv)) * kClearly > arc)
      return std::min(capSquare, arc * arc);
    const double d = std::min(side(), arc);
    return std::min(capSquare, d * d);
  }
  if (capped) return capSquare;
  const double d = side();
  return std::min(capSquare, d * d);
}

// Whether the offset sp from the arc's centre lies in the arc's sector and not clearly farther
// from the arc than the cap. The root and the length lie a few units of their last place apart,
// and their differences with the radius as many units of the larger of the two.
inline bool ArcNear(const Path& f, R2vPoint sp, double cap) {
  if (!(f.radius > 0) || !(Cross(f.sa, sp) * f.turn >= 0 && Cross(sp, f.sb) * f.turn >= 0))
    return false;
  const double root = std::sqrt(Dot(sp, sp));
  const double rounding = kLengthRounding * (root + f.radius);
  return std::fabs(root - f.radius) - rounding <= cap * kWellBeyondRounding;
}

// The square of p's distance from the path, at most cap squared.
inline double CappedSquare(const Path& f, R2vPoint p, double cap) {
  const R2vPoint u = f.sideA.Off(p), v = f.sideB.Off(p), sp = p - f.centre;
  return FromOffsets(f, u, v, Dot(u, u), Dot(v, v), ArcNear(f, sp, cap), sp, cap);
}

#if defined(__SSE2__)
// Where the processor has AVX, the offsets of four pixels at a time, each lane with the same
// operations in the same order as one pixel at a time: the same values to the bit. The capped
// squares are then taken and added one pixel at a time, in the pixels' order, to sum, which stops
// as Cost's does. Answers where the pixels left to add begin: past the last four it took, or past
// them all where the sum stopped.
__attribute__((target("avx"))) inline std::size_t AddFours(const Path& f,
                                                           const std::vector<R2vPoint>& pixels,
                                                           double cap, double enough, double* sum) {
  struct Side {
    __m256d ax, ay, dx, dy, length2;
    bool some;
  };
  Side sides[2];
  for (int k = 0; k < 2; ++k) {
    const Segment& s = k == 0 ? f.sideA : f.sideB;
    sides[k] = {_mm256_set1_pd(s.a.x), _mm256_set1_pd(s.a.y), _mm256_set1_pd(s.d.x),
                _mm256_set1_pd(s.d.y), _mm256_set1_pd(s.length2), s.length2 > 0};
  }
  const __m256d zero = _mm256_setzero_pd(), one = _mm256_set1_pd(1);
  const __m256d cx = _mm256_set1_pd(f.centre.x), cy = _mm256_set1_pd(f.centre.y);
  const __m256d sax = _mm256_set1_pd(f.sa.x), say = _mm256_set1_pd(f.sa.y);
  const __m256d sbx = _mm256_set1_pd(f.sb.x), sby = _mm256_set1_pd(f.sb.y);
  const __m256d turn = _mm256_set1_pd(f.turn), radius = _mm256_set1_pd(f.radius);
  const __m256d rounding = _mm256_set1_pd(kLengthRounding);
  const __m256d reach = _mm256_set1_pd(cap * kWellBeyondRounding);
  const __m256d magnitude = _mm256_castsi256_pd(_mm256_set1_epi64x(0x7fffffffffffffff));
  const bool arc = f.radius > 0;
  // The lanes hold the pixels i, i + 2, i + 1 and i + 3.
  constexpr int kLane[4] = {0, 2, 1, 3};
  alignas(32) double ox[2][4], oy[2][4], oo[2][4], spx[4], spy[4];
  const std::size_t n = pixels.size();
  std::size_t i = 0;
  for (; i + 4 <= n; i += 4) {
    const __m256d a = _mm256_loadu_pd(&pixels[i].x), b = _mm256_loadu_pd(&pixels[i + 2].x);
    const __m256d px = _mm256_unpacklo_pd(a, b), py = _mm256_unpackhi_pd(a, b);
    for (int k = 0; k < 2; ++k) {
      const Side& s = sides[k];
      // t = clamp(((p - a) . d) / length2, 0, 1), or 0 for a segment of no length.
      __m256d t = zero;
      if (s.some) {
        const __m256d q = _mm256_div_pd(
            _mm256_add_pd(_mm256_mul_pd(_mm256_sub_pd(px, s.ax), s.dx),
                          _mm256_mul_pd(_mm256_sub_pd(py, s.ay), s.dy)),
            s.length2);
        t = _mm256_blendv_pd(q, one, _mm256_cmp_pd(one, q, _CMP_LT_OQ));
        t = _mm256_blendv_pd(t, zero, _mm256_cmp_pd(q, zero, _CMP_LT_OQ));
      }
      const __m256d x = _mm256_sub_pd(px, _mm256_add_pd(s.ax, _mm256_mul_pd(s.dx, t)));
      const __m256d y = _mm256_sub_pd(py, _mm256_add_pd(s.ay, _mm256_mul_pd(s.dy, t)));
      _mm256_store_pd(ox[k], x);
      _mm256_store_pd(oy[k], y);
      _mm256_store_pd(oo[k], _mm256_add_pd(_mm256_mul_pd(x, x), _mm256_mul_pd(y, y)));
    }
    const __m256d x = _mm256_sub_pd(px, cx), y = _mm256_sub_pd(py, cy);
    _mm256_store_pd(spx, x);
    _mm256_store_pd(spy, y);
    int near = 0;
    if (arc) {
      const __m256d fromA =
          _mm256_mul_pd(_mm256_sub_pd(_mm256_mul_pd(sax, y), _mm256_mul_pd(say, x)), turn);
      const __m256d toB =
          _mm256_mul_pd(_mm256_sub_pd(_mm256_mul_pd(x, sby), _mm256_mul_pd(y, sbx)), turn);
      const __m256d root = _mm256_sqrt_pd(_mm256_add_pd(_mm256_mul_pd(x, x), _mm256_mul_pd(y, y)));
      const __m256d off = _mm256_sub_pd(
          _mm256_and_pd(_mm256_sub_pd(root, radius), magnitude),
          _mm256_mul_pd(rounding, _mm256_add_pd(root, radius)));
      const __m256d inSector = _mm256_and_pd(_mm256_cmp_pd(fromA, zero, _CMP_GE_OQ),
                                             _mm256_cmp_pd(toB, zero, _CMP_GE_OQ));
      near = _mm256_movemask_pd(_mm256_and_pd(inSector, _mm256_cmp_pd(off, reach, _CMP_LE_OQ)));
    }
    for (const int j : kLane) {
      *sum += FromOffsets(f, {ox[0][j], oy[0][j]}, {ox[1][j], oy[1][j]}, oo[0][j], oo[1][j],
                          (near >> j) & 1, {spx[j], spy[j]}, cap);
      if (*sum >= enough) return n;
    }
  }
  return i;
}
#endif

// The pixels' capped squares added in the pixels' order. The terms are never negative, so the
// sum never falls as it goes: once it reaches enough it stops there, and compares with anything
// up to enough as the whole sum would.
inline double Cost(const Path& f, const std::vector<R2vPoint>& pixels, double cap, double enough) {
  double sum = 0;
  std::size_t i = 0;
#if defined(__SSE2__)
  if (__builtin_cpu_supports("avx")) i = AddFours(f, pixels, cap, enough, &sum);
#endif
  for (; i < pixels.size(); ++i) {
    sum += CappedSquare(f, pixels[i], cap);
    if (sum >= enough) break;
  }
  return sum;
}

}  // namespace fillet_path
