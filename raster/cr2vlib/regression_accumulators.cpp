/*
 * Keeps sums of powers of pixel coordinates up to the fourth order and fits lines and circles from
 * these sums alone, without going back to the pixels. An accumulator is cleared, or overwritten
 * with a first weighted point, before points are added to it; the sums of separate pixel sets can
 * then be merged by adding and parted by subtracting. The fits read an accumulator without
 * changing it. The line fit and the algebraic circle fit share the central moments and the spread
 * code, while the Taubin fit works from means per point in long double and gives an unrounded
 * circle.
 */
#include "raster/cr2vlib/regression_accumulators.h"

#include <cmath>
#include <cstdlib>
#include <limits>

#include "raster/cr2vlib/isqrt.h"

namespace {

using u128 = unsigned __int128;

// The 48-bit fields live in 64-bit words, so additions and subtractions have to cut them back to
// their width by hand.
constexpr std::uint64_t kMask48 = (std::uint64_t{1} << 48) - 1;
constexpr u128 kMask80 = (u128{1} << 80) - 1;

u128 Wide(const RegresWide80& field) { return u128{field.high} << 64 | field.low; }

RegresWide80 Narrow(u128 value) {
  value &= kMask80;
  return {static_cast<std::uint64_t>(value), static_cast<std::uint16_t>(value >> 64)};
}

double ToDouble(const RegresWide80& field) { return static_cast<double>(Wide(field)); }

// Every field combined with its partner; `sign` is +1 or -1 (borrows wrap like carries).
void Combine(const regres* a, const regres* b, regres* out, int sign) {
  const auto op32 = [sign](std::uint32_t x, std::uint32_t y) {
    return static_cast<std::uint32_t>(sign > 0 ? x + y : x - y);
  };
  const auto op48 = [sign](std::uint64_t x, std::uint64_t y) {
    // Masking makes a borrow reversible: 0 - 1 gives 2^48 - 1, and adding 1 again gives 0.
    return (sign > 0 ? x + y : x - y) & kMask48;
  };
  const auto op64 = [sign](std::uint64_t x, std::uint64_t y) { return sign > 0 ? x + y : x - y; };
  const auto op80 = [sign](const RegresWide80& x, const RegresWide80& y) {
    return Narrow(sign > 0 ? Wide(x) + Wide(y) : Wide(x) - Wide(y));
  };
  regres r;
  r.n = op32(a->n, b->n);
  r.sum_x = op32(a->sum_x, b->sum_x);
  r.sum_y = op32(a->sum_y, b->sum_y);
  r.sum_xx = op48(a->sum_xx, b->sum_xx);
  r.sum_yy = op48(a->sum_yy, b->sum_yy);
  r.sum_xy = op48(a->sum_xy, b->sum_xy);
  r.sum_xxx = op64(a->sum_xxx, b->sum_xxx);
  r.sum_yyy = op64(a->sum_yyy, b->sum_yyy);
  r.sum_xxy = op64(a->sum_xxy, b->sum_xxy);
  r.sum_xyy = op64(a->sum_xyy, b->sum_xyy);
  r.sum_xxxx = op80(a->sum_xxxx, b->sum_xxxx);
  r.sum_yyyy = op80(a->sum_yyyy, b->sum_yyyy);
  r.sum_xxyy = op80(a->sum_xxyy, b->sum_xxyy);
  *out = r;
}

// A double rounded half away from zero and held inside the 32-bit range.
std::int32_t RoundToInt32(double value) {
  const double rounded = std::round(value);
  // The negated test also catches NaN, which becomes the lowest value; clamping comes before the
  // cast because casting a double outside the range is undefined.
  if (!(rounded > std::numeric_limits<std::int32_t>::min())) {
    return std::numeric_limits<std::int32_t>::min();
  }
  if (rounded >= std::numeric_limits<std::int32_t>::max()) {
    return std::numeric_limits<std::int32_t>::max();
  }
  return static_cast<std::int32_t>(rounded);
}

// trunc(value + 0.5) as the 32-bit argument of the square root, held inside its range.
std::uint32_t RoundedArgument(double value) {
  const double shifted = value + 0.5;
  // NaN fails the comparison and so gets the upper limit too. The value is expected not to be
  // negative; 2.5 becomes 3.
  if (!(shifted < 4294967295.0)) return 4294967295u;
  return static_cast<std::uint32_t>(shifted);
}

// (numerator +- half) / divisor, the half taking the numerator's sign, truncating.
std::int64_t DivideRounded(std::int64_t numerator, std::int64_t half, std::int64_t divisor) {
  // With half 2 and divisor 4, 7 gives 9 / 4 = 2 and -7 gives -9 / 4 = -2, so both signs round
  // alike.
  return (numerator < 0 ? numerator - half : numerator + half) / divisor;
}

// Sums and second moments about the mean (times n), shared by both fits.
struct Moments {
  double n, sx, sy, sxx, syy, sxy;
};

// Each second moment comes out as n squared times the variance or covariance. For x = 0 and 2: n =
// 2, sum_x = 2, sum_xx = 4, so sxx = 2 * 4 - 2 * 2 = 4, which is 4 times the variance 1.
Moments CentralMoments(const regres* a) {
  Moments m;
  m.n = a->n;
  m.sx = a->sum_x;
  m.sy = a->sum_y;
  m.sxx = m.n * static_cast<double>(a->sum_xx) - m.sx * m.sx;
  m.syy = m.n * static_cast<double>(a->sum_yy) - m.sy * m.sy;
  m.sxy = m.n * static_cast<double>(a->sum_xy) - m.sx * m.sy;
  return m;
}

}  // namespace

void V_Clear_regres(regres* accumulator) { *accumulator = regres{}; }

void V_Accumulate_regres(std::uint16_t x, std::uint16_t y, std::uint16_t w, regres* accumulator) {
  // Widened first, because 16-bit operands are promoted to int, where 65535 * 65535 would
  // overflow.
  const std::uint64_t x1 = x, y1 = y, w1 = w;
  const std::uint64_t x2 = x1 * x1, y2 = y1 * y1, xy = x1 * y1;
  regres& r = *accumulator;
  r.n = w;
  r.sum_x = static_cast<std::uint32_t>(w1 * x1);
  r.sum_y = static_cast<std::uint32_t>(w1 * y1);
  // No mask is needed here: three factors of at most 65535 stay below 2^48, and the four factors
  // of the third moments stay below 2^64.
  r.sum_xx = w1 * x2;
  r.sum_yy = w1 * y2;
  r.sum_xy = w1 * xy;
  r.sum_xxx = w1 * x2 * x1;
  r.sum_yyy = w1 * y2 * y1;
  r.sum_xxy = w1 * x2 * y1;
  r.sum_xyy = w1 * xy * y1;
  r.sum_xxxx = Narrow(u128{w1} * (x2 * x2));
  r.sum_yyyy = Narrow(u128{w1} * (y2 * y2));
  r.sum_xxyy = Narrow(u128{w1} * (xy * xy));
}

// The sums of V_Accumulate_regres(x, y, 1) added in place: callers add a point per pixel.
void V_Add_point_regres(regres* accumulator, std::uint16_t x, std::uint16_t y) {
  const std::uint64_t x1 = x, y1 = y;
  const std::uint64_t x2 = x1 * x1, y2 = y1 * y1, xy = x1 * y1;
  regres& r = *accumulator;
  r.n += 1;
  r.sum_x += static_cast<std::uint32_t>(x1);
  r.sum_y += static_cast<std::uint32_t>(y1);
  r.sum_xx = (r.sum_xx + x2) & kMask48;
  r.sum_yy = (r.sum_yy + y2) & kMask48;
  r.sum_xy = (r.sum_xy + xy) & kMask48;
  r.sum_xxx += x2 * x1;
  r.sum_yyy += y2 * y1;
  r.sum_xxy += x2 * y1;
  r.sum_xyy += xy * y1;
  // The product is at most 65535^4 and fits 64 bits; only the running sum needs the wider type.
  r.sum_xxxx = Narrow(Wide(r.sum_xxxx) + x2 * x2);
  r.sum_yyyy = Narrow(Wide(r.sum_yyyy) + y2 * y2);
  r.sum_xxyy = Narrow(Wide(r.sum_xxyy) + xy * xy);
}

// Wrapping once at the end equals wrapping at each point, since a sum modulo 2^32, 2^48, 2^64 or
// 2^80 may be reduced at any stage.
void V_Add_points_regres(regres* accumulator, const RegresPoints& points) {
  regres& r = *accumulator;
  r.n += static_cast<std::uint32_t>(points.n);
  r.sum_x += static_cast<std::uint32_t>(points.x);
  r.sum_y += static_cast<std::uint32_t>(points.y);
  r.sum_xx = (r.sum_xx + points.xx) & kMask48;
  r.sum_yy = (r.sum_yy + points.yy) & kMask48;
  r.sum_xy = (r.sum_xy + points.xy) & kMask48;
  r.sum_xxx += points.xxx;
  r.sum_yyy += points.yyy;
  r.sum_xxy += points.xxy;
  r.sum_xyy += points.xyy;
  r.sum_xxxx = Narrow(Wide(r.sum_xxxx) + points.xxxx);
  r.sum_yyyy = Narrow(Wide(r.sum_yyyy) + points.yyyy);
  r.sum_xxyy = Narrow(Wide(r.sum_xxyy) + points.xxyy);
}

void V_Add_regres(const regres* a, const regres* b, regres* out) { Combine(a, b, out, 1); }

void V_Subtract_regres(const regres* a, const regres* b, regres* out) { Combine(a, b, out, -1); }

// A variance of 4 gives the root of 262144, which is 512, or 2 pixels in 1/256 steps. A variance
// of 16384 gives deviation 128 and code 65536 - 128 = 65408, which reads as -128 once
// sign-extended. Below the limit the scaled argument stays under 2^30, so it fits the 32-bit root.
int VrSpreadCode(double variance) {
  std::uint32_t code;
  if (variance < 16384) {
    code = V_Isqrt(RoundedArgument(variance * 65536));
  } else {
    // A deviation beyond 32768 pixels would lose bit 15 in the 16-bit code; it stays at 32768.
    std::uint32_t deviation = V_Isqrt(RoundedArgument(variance));
    if (deviation > 32768) deviation = 32768;
    code = 65536 - deviation;
  }
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(code));
}

int V_Fit_line_regres(const regres* accumulator, int flags, VrLineFit* out) {
  if (accumulator->n > kRegresMaxPoints) return kRegresFitFailed;
  const Moments m = CentralMoments(accumulator);
  // h is the difference of the two eigenvalues of the matrix (sxx, sxy; sxy, syy). The major axis
  // is (h + d, g) or, equally, (g, h - d); the branch takes the form whose h and d add up in size,
  // so nearly equal values never cancel. L holds the x part with its sign reversed.
  const double d = m.sxx - m.syy;
  const double g = 2 * m.sxy;
  const double h = std::sqrt(d * d + g * g);
  double L, G;
  if (d >= 0) {
    L = -h - d;
    G = g;
  } else {
    L = -g;
    G = h - d;
  }
  // An emptied accumulator (n = 0) counts as degenerate too: nothing to divide the centre by.
  if ((L == 0 && G == 0) || accumulator->n == 0) {
    out->center_x = out->center_y = 0;
    out->dir_x = out->dir_y = 0;
    return kRegresFitFailed;
  }
  // The smaller eigenvalue divided by n squared is the mean squared distance from the line.
  // Rounding can push it slightly below zero for points exactly on a line, hence the floor.
  const double variance = std::max(0.0, m.sxx + m.syy - h) / (2 * m.n * m.n);

  std::int64_t o, r;
  // The larger part is scaled to 32767 and the other in proportion, so the sum of squares is at
  // most 2147352578 and fits the unsigned argument of the root.
  if (std::fabs(L) > std::fabs(G)) {
    o = L < 0 ? -32767 : 32767;
    r = RoundToInt32(G * 32767 / std::fabs(L));
  } else {
    r = G < 0 ? -32767 : 32767;
    o = RoundToInt32(L * 32767 / std::fabs(G));
  }
  std::int64_t t = o * o + r * r;
  if (t > 1) t = V_Isqrt(static_cast<std::uint32_t>(t));
  const std::int64_t u = t / 2;
  // Divides by the vector's length to get a Q15 unit vector, and undoes the reversed sign of x. A
  // diagonal with o = -32767 and r = 32767 gives 23170 for both parts. When d >= 0 the x part is
  // not negative; otherwise the y part is positive.
  out->dir_x = static_cast<std::int16_t>(-DivideRounded(o * 32767, u, t));
  out->dir_y = static_cast<std::int16_t>(DivideRounded(r * 32767, u, t));

  // The sums are read unsigned and widened, so wide pictures never turn the centre negative.
  const std::int64_t n = accumulator->n;
  const std::int64_t half = n >> 1;
  const std::int64_t sum_x = std::int64_t{accumulator->sum_x} + half;
  const std::int64_t sum_y = std::int64_t{accumulator->sum_y} + half;
  if (flags & kRegresExtendedUnits) {
    out->center_x = static_cast<std::int32_t>(std::trunc(static_cast<double>(sum_x) * 1024.0 / n));
    out->center_y = static_cast<std::int32_t>(std::trunc(static_cast<double>(sum_y) * 1024.0 / n));
  } else {
    // With half of n added, the division rounds to the nearest pixel: sum 7 over 2 points gives 8
    // / 2 = 4.
    out->center_x = static_cast<std::int32_t>(sum_x / n);
    out->center_y = static_cast<std::int32_t>(sum_y / n);
  }
  return (flags & kRegresWantSpread) ? VrSpreadCode(variance) : 0;
}

// Least squares on x^2 + y^2 = 2 * cx * x + 2 * cy * y + c, which is linear in its unknowns and so
// needs no iteration. For the corners (0,0), (2,0), (0,2), (2,2): vx = vy = 32, sxx = syy = 16,
// sxy = 0 and D = -512, giving the centre (1, 1) and A = 2.
int V_Fit_circle_regres(const regres* accumulator, int flags, VrCircleFit* out) {
  if (accumulator->n > kRegresMaxPoints) return kRegresFitFailed;
  const regres& a = *accumulator;
  const Moments m = CentralMoments(accumulator);
  const double s2 = static_cast<double>(a.sum_xx) + static_cast<double>(a.sum_yy);
  const double U = static_cast<double>(a.sum_xxx) + static_cast<double>(a.sum_xyy);
  const double R = static_cast<double>(a.sum_xxy) + static_cast<double>(a.sum_yyy);
  const double vx = m.n * U - s2 * m.sx;
  const double vy = m.n * R - s2 * m.sy;
  const double D = 2 * (m.sxy * m.sxy - m.sxx * m.syy);
  // Points on one line, a single point and an empty accumulator all end here, so n is not zero in
  // the divisions below.
  if (D == 0) {
    *out = VrCircleFit{};
    return kRegresFitFailed;
  }
  const double cx = (vy * m.sxy - vx * m.syy) / D;
  const double cy = (vx * m.sxy - vy * m.sxx) / D;
  // s2c is the sum of |p|^2 - 2 * c.p over the points; its mean plus |c|^2 is the mean squared
  // distance from the centre, which serves as the squared radius A.
  const double s2c = s2 - 2 * (cx * m.sx + cy * m.sy);
  const double w = s2c / m.n;
  const double A = std::fabs(cx * cx + cy * cy + w);
  // Refuses a set with too few points for its radius, n / radius below about 0.0436: 4 points fail
  // once the radius passes about 91.6. Unlike the failures that zero the result, this one leaves
  // out untouched.
  if (m.n * m.n / A < 0.001904) return kRegresFitFailed;
  // The limit is 32767 squared, so a larger radius is refused.
  if (A > 1073676289.0) {
    *out = VrCircleFit{};
    return kRegresFitFailed;
  }
  if (flags & kRegresExtendedUnits) {
    // The centre may lie far outside the picture or be negative, so it is rounded with its sign
    // and clamped to 32 bits.
    out->center_x = RoundToInt32(cx * 1024);
    out->center_y = RoundToInt32(cy * 1024);
    out->radius = RoundToInt32(std::sqrt(A) * 1024);
  } else {
    out->center_x = RoundToInt32(cx);
    out->center_y = RoundToInt32(cy);
    out->radius = static_cast<std::int32_t>(V_Isqrt(RoundedArgument(A)));
  }
  if (!(flags & kRegresWantSpread)) return 0;
  // E is the sum of (squared distance from the centre - A)^2, expanded so that only the stored
  // sums are needed. Near the circle that difference is about 2 * radius * (distance - radius), so
  // dividing by 4 * A * n gives the variance of the distances.
  const double E = ToDouble(a.sum_xxxx) + ToDouble(a.sum_yyyy) + 2 * ToDouble(a.sum_xxyy) +
                   4 * ((cx * static_cast<double>(a.sum_xy) + cy * static_cast<double>(a.sum_yy) - R) * cy +
                        (cy * static_cast<double>(a.sum_xy) + cx * static_cast<double>(a.sum_xx) - U) * cx) -
                   w * s2c;
  // Points all on the centre (A = 0) have no spread rather than an undefined one.
  const double variance = E > 0 ? E / (4 * A * m.n) : 0.0;
  return VrSpreadCode(variance);
}

namespace {

// A sum as a long double, exact up to its 64 leading bits.
long double Wide64(std::uint64_t field) { return static_cast<long double>(field); }
long double Wide80(const RegresWide80& field) { return static_cast<long double>(Wide(field)); }

}  // namespace

bool VrFitCircleTaubin(const regres* accumulator, VrCircleCentre* out) {
  const regres& s = *accumulator;
  if (s.n < 3 || s.n > kRegresMaxPoints) return false;
  // Moments about the mean point, per point. The raw sums are exact; long doubles keep the
  // cancellation of their large leading parts harmless for coordinates of a whole sheet.
  const long double n = s.n, a = s.sum_x / n, b = s.sum_y / n;
  const long double xx = Wide64(s.sum_xx) / n, yy = Wide64(s.sum_yy) / n, xy = Wide64(s.sum_xy) / n;
  const long double xxx = Wide64(s.sum_xxx) / n, yyy = Wide64(s.sum_yyy) / n;
  const long double xxy = Wide64(s.sum_xxy) / n, xyy = Wide64(s.sum_xyy) / n;
  const long double x4 = Wide80(s.sum_xxxx) / n, y4 = Wide80(s.sum_yyyy) / n;
  const long double x2y2 = Wide80(s.sum_xxyy) / n;
  const long double mxx = xx - a * a, myy = yy - b * b, mxy = xy - a * b;
  // With X and Y measured from the mean and Z = X^2 + Y^2, mxz and myz are the means of X * Z and
  // Y * Z, and mzz below is the mean of Z^2.
  const long double mxz = (xxx - 3 * a * xx + 2 * a * a * a) +
                          (xyy - 2 * b * xy - a * yy + 2 * a * b * b);
  const long double myz = (yyy - 3 * b * yy + 2 * b * b * b) +
                          (xxy - 2 * a * xy - b * xx + 2 * a * a * b);
  const long double mx4 = x4 - 4 * a * xxx + 6 * a * a * xx - 3 * a * a * a * a;
  const long double my4 = y4 - 4 * b * yyy + 6 * b * b * yy - 3 * b * b * b * b;
  const long double mx2y2 = x2y2 - 2 * b * xxy + b * b * xx - 2 * a * xyy + 4 * a * b * xy +
                            a * a * yy - 3 * a * a * b * b;
  const long double mzz = mx4 + 2 * mx2y2 + my4;
  // Taubin's fit: the smallest root of its characteristic polynomial by Newton's method from 0.
  const long double mz = mxx + myy, cov = mxx * myy - mxy * mxy, varZ = mzz - mz * mz;
  const long double a3 = 4 * mz, a2 = -3 * mz * mz - mzz;
  const long double a1 = varZ * mz + 4 * cov * mz - mxz * mxz - myz * myz;
  const long double a0 = mxz * (mxz * myy - myz * mxy) + myz * (myz * mxx - mxz * mxy) - varZ * cov;
  long double x = 0, y = a0;
  for (int i = 0; i < 99; ++i) {
    // The derivative of a0 + a1 * x + a2 * x^2 + a3 * x^3, the cubic that value evaluates by
    // nested multiplication.
    const long double slope = a1 + x * (2 * a2 + 3 * a3 * x);
    if (slope == 0) break;
    const long double next = x - y / slope;
    if (next == x || !std::isfinite(static_cast<double>(next))) break;
    const long double value = a0 + next * (a1 + next * (a2 + next * a3));
    // A step that does not bring the polynomial closer to zero is dropped and the last accepted x
    // is kept, so rounding noise near the root cannot carry the search away.
    if (std::fabs(static_cast<double>(value)) >= std::fabs(static_cast<double>(y))) break;
    x = next;
    y = value;
  }
  const long double det = x * x - x * mz + cov;
  // For points on one horizontal or vertical line cov and the root are both 0, so det is 0 and
  // there is no circle.
  if (det == 0) return false;
  // The centre is relative to the mean point until a and b are added back. The four corners above
  // give mxz = myz = 0, hence offset 0, and r2 = mz = 2.
  const long double cx = (mxz * (myy - x) - myz * mxy) / det / 2;
  const long double cy = (myz * (mxx - x) - mxz * mxy) / det / 2;
  const long double r2 = cx * cx + cy * cy + mz;
  // The negated test rejects NaN as well; out is written only after this last check.
  if (!(r2 > 0) || !std::isfinite(static_cast<double>(r2))) return false;
  out->x = static_cast<double>(a + cx);
  out->y = static_cast<double>(b + cy);
  out->radius = std::sqrt(static_cast<double>(r2));
  return true;
}
