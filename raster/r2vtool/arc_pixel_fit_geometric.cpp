#include "raster/r2vtool/arc_pixel_fit_geometric.h"

#include <cmath>

#if defined(__SSE2__)
#include <immintrin.h>
#endif

namespace {

constexpr int kNewtonSteps = 30;

#if defined(__SSE2__)
// Where the processor has AVX, four pixels' distances and directions at a time, the sums in two
// groups of four lanes: (sd, su, sv, suu) and (suv, svv, sud, svd). Each pixel's terms are
// gathered into one vector per group and added in the pixels' order, so every sum is the same as
// one pixel at a time. Answers how many pixels it took: the fours the pixels hold.
__attribute__((target("avx"))) std::size_t SumFours(const std::vector<R2vPoint>& pixels,
                                                    double x, double y, DirectionSums* s) {
  const std::size_t n = pixels.size();
  const __m256d cx = _mm256_set1_pd(x), cy = _mm256_set1_pd(y);
  __m256d dUVUu = _mm256_setr_pd(s->sd, s->su, s->sv, s->suu);
  __m256d uvVvUdVd = _mm256_setr_pd(s->suv, s->svv, s->sud, s->svd);
  std::size_t i = 0;
  for (; i + 4 <= n; i += 4) {
    const __m256d a = _mm256_loadu_pd(&pixels[i].x), b = _mm256_loadu_pd(&pixels[i + 2].x);
    // The lanes hold the pixels i, i + 2, i + 1 and i + 3.
    const __m256d tx = _mm256_sub_pd(cx, _mm256_unpacklo_pd(a, b));
    const __m256d ty = _mm256_sub_pd(cy, _mm256_unpackhi_pd(a, b));
    const __m256d d = _mm256_sqrt_pd(_mm256_add_pd(_mm256_mul_pd(tx, tx), _mm256_mul_pd(ty, ty)));
    const __m256d u = _mm256_div_pd(tx, d), v = _mm256_div_pd(ty, d);
    const __m256d uu = _mm256_mul_pd(u, u), uv = _mm256_mul_pd(u, v), vv = _mm256_mul_pd(v, v);
    const __m256d ud = _mm256_mul_pd(u, d), vd = _mm256_mul_pd(v, d);
    // Pairs of the pixels i and i + 1 (low), then of i + 2 and i + 3 (high).
    const __m256d du01 = _mm256_unpacklo_pd(d, u), du23 = _mm256_unpackhi_pd(d, u);
    const __m256d vUu01 = _mm256_unpacklo_pd(v, uu), vUu23 = _mm256_unpackhi_pd(v, uu);
    const __m256d uvVv01 = _mm256_unpacklo_pd(uv, vv), uvVv23 = _mm256_unpackhi_pd(uv, vv);
    const __m256d udVd01 = _mm256_unpacklo_pd(ud, vd), udVd23 = _mm256_unpackhi_pd(ud, vd);
    dUVUu = _mm256_add_pd(dUVUu, _mm256_permute2f128_pd(du01, vUu01, 0x20));
    uvVvUdVd = _mm256_add_pd(uvVvUdVd, _mm256_permute2f128_pd(uvVv01, udVd01, 0x20));
    dUVUu = _mm256_add_pd(dUVUu, _mm256_permute2f128_pd(du01, vUu01, 0x31));
    uvVvUdVd = _mm256_add_pd(uvVvUdVd, _mm256_permute2f128_pd(uvVv01, udVd01, 0x31));
    dUVUu = _mm256_add_pd(dUVUu, _mm256_permute2f128_pd(du23, vUu23, 0x20));
    uvVvUdVd = _mm256_add_pd(uvVvUdVd, _mm256_permute2f128_pd(uvVv23, udVd23, 0x20));
    dUVUu = _mm256_add_pd(dUVUu, _mm256_permute2f128_pd(du23, vUu23, 0x31));
    uvVvUdVd = _mm256_add_pd(uvVvUdVd, _mm256_permute2f128_pd(uvVv23, udVd23, 0x31));
  }
  alignas(32) double low[4], high[4];
  _mm256_store_pd(low, dUVUu);
  _mm256_store_pd(high, uvVvUdVd);
  *s = {low[0], low[1], low[2], low[3], high[0], high[1], high[2], high[3]};
  return i;
}
#endif

}  // namespace

// Where the processor has SSE2, two pixels' distances and directions at a time (after the fours
// AVX takes where it has that too), and the sums in pairs of lanes: square roots and quotients
// are correctly rounded either way, and each lane adds its own sum's terms pixel by pixel in the
// same order, so every sum is the same as one at a time.
// The directions come from the centre less the pixel, which is the negated difference to the bit;
// only a zero's sign differs, and sums that start at +0 take either zero alike.
DirectionSums SumDirections(const std::vector<R2vPoint>& pixels, double x, double y) {
  const std::size_t n = pixels.size();
  std::size_t i = 0;
  DirectionSums s;
#if defined(__SSE2__)
  if (__builtin_cpu_supports("avx")) i = SumFours(pixels, x, y, &s);
  const __m128d cx = _mm_set1_pd(x), cy = _mm_set1_pd(y);
  // Lanes (low, high): (sd, su), (sv, suu), (suv, svv), (sud, svd).
  __m128d dU = _mm_setr_pd(s.sd, s.su), vUu = _mm_setr_pd(s.sv, s.suu);
  __m128d uvVv = _mm_setr_pd(s.suv, s.svv), udVd = _mm_setr_pd(s.sud, s.svd);
  for (; i + 2 <= n; i += 2) {
    const __m128d a = _mm_loadu_pd(&pixels[i].x), b = _mm_loadu_pd(&pixels[i + 1].x);
    const __m128d tx = _mm_sub_pd(cx, _mm_unpacklo_pd(a, b));
    const __m128d ty = _mm_sub_pd(cy, _mm_unpackhi_pd(a, b));
    const __m128d d = _mm_sqrt_pd(_mm_add_pd(_mm_mul_pd(tx, tx), _mm_mul_pd(ty, ty)));
    const __m128d u = _mm_div_pd(tx, d), v = _mm_div_pd(ty, d);
    const __m128d uu = _mm_mul_pd(u, u), uv = _mm_mul_pd(u, v), vv = _mm_mul_pd(v, v);
    const __m128d ud = _mm_mul_pd(u, d), vd = _mm_mul_pd(v, d);
    // The first pixel's terms, then the second's.
    dU = _mm_add_pd(dU, _mm_unpacklo_pd(d, u));
    vUu = _mm_add_pd(vUu, _mm_unpacklo_pd(v, uu));
    uvVv = _mm_add_pd(uvVv, _mm_unpacklo_pd(uv, vv));
    udVd = _mm_add_pd(udVd, _mm_unpacklo_pd(ud, vd));
    dU = _mm_add_pd(dU, _mm_unpackhi_pd(d, u));
    vUu = _mm_add_pd(vUu, _mm_unpackhi_pd(v, uu));
    uvVv = _mm_add_pd(uvVv, _mm_unpackhi_pd(uv, vv));
    udVd = _mm_add_pd(udVd, _mm_unpackhi_pd(ud, vd));
  }
  const auto low = [](__m128d p) { return _mm_cvtsd_f64(p); };
  const auto high = [](__m128d p) { return _mm_cvtsd_f64(_mm_unpackhi_pd(p, p)); };
  s = {low(dU), high(dU), low(vUu), high(vUu), low(uvVv), high(uvVv), low(udVd), high(udVd)};
#endif
  for (; i < n; ++i) {
    const double dx = pixels[i].x - x, dy = pixels[i].y - y, d = std::sqrt(dx * dx + dy * dy);
    const double u = -dx / d, v = -dy / d;
    s.sd += d, s.su += u, s.sv += v;
    s.suu += u * u, s.suv += u * v, s.svv += v * v;
    s.sud += u * d, s.svd += v * d;
  }
  return s;
}

bool FitGeometric(const std::vector<R2vPoint>& pixels, PixelCircle* c, const DirectionSums* atStart,
                  DirectionSums* atEnd) {
  const double n = double(pixels.size());
  double x = c->x, y = c->y, mean = 0;
  for (int step = 0; step < kNewtonSteps; ++step) {
    // The normal equations about the means.
    const DirectionSums s = step == 0 && atStart != nullptr ? *atStart : SumDirections(pixels, x, y);
    if (s.OnCentre()) return false;
    mean = s.sd / n;
    const double a = s.suu - s.su * s.su / n, b = s.suv - s.su * s.sv / n,
                 cc = s.svv - s.sv * s.sv / n;
    const double e = -(s.sud - s.su * mean), f = -(s.svd - s.sv * mean);
    const double det = a * cc - b * b;
    if (!(det > 0)) return false;
    const double stepX = (cc * e - b * f) / det, stepY = (a * f - b * e) / det;
    x += stepX;
    y += stepY;
    if (!std::isfinite(x) || !std::isfinite(y)) return false;
    if (stepX * stepX + stepY * stepY < 1e-8) break;
  }
  // The distances' sum, in the same order, is one of the sums about the centre reached.
  double sum = 0;
  if (atEnd != nullptr) {
    *atEnd = SumDirections(pixels, x, y);
    sum = atEnd->sd;
  } else {
    for (const R2vPoint& p : pixels) sum += std::sqrt((p.x - x) * (p.x - x) + (p.y - y) * (p.y - y));
  }
  *c = {x, y, sum / n};
  return true;
}
