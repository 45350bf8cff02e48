/*
 * Checks the accumulators that hold moment sums of points up to the fourth power, and the line and
 * circle fits computed from those sums alone. The first tests compare adding, subtracting and
 * batch adding with 128-bit sums cut to each field's width. The later ones build an accumulator
 * from a point list and compare its fit with known shapes or with a long double least-squares fit
 * of the same points. Accumulators are cleared or overwritten before use, and fit outputs are
 * often preset to show whether a refusal zeroes them or leaves them alone.
 */
#include "raster/cr2vlib/regression_accumulators.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <cstdint>
#include <random>
#include <vector>

namespace cr2vlib_regression_accumulators_test {

namespace {

using u128 = unsigned __int128;

// The sums as unbounded (128-bit) values, masked to each field's width only when compared.
struct ModelSums {
  u128 f[13] = {};
};

// Field widths in bits, in the same order as the products in ModelPoint and the list in
// ExpectMatches; the three orders have to change together.
constexpr int kWidths[13] = {32, 32, 32, 48, 48, 48, 64, 64, 64, 64, 80, 80, 80};

// The test for 128 avoids a shift by the full width of the type, which is undefined.
u128 Mask(u128 value, int bits) { return bits >= 128 ? value : value & ((u128{1} << bits) - 1); }

ModelSums ModelPoint(std::uint64_t x, std::uint64_t y, std::uint64_t w) {
  // Widened before multiplying, because W * X^4 can need 80 bits and would overflow 64-bit
  // arithmetic.
  const u128 X = x, Y = y, W = w;
  return {{W, W * X, W * Y, W * X * X, W * Y * Y, W * X * Y, W * X * X * X, W * Y * Y * Y,
           W * X * X * Y, W * X * Y * Y, W * X * X * X * X, W * Y * Y * Y * Y, W * X * X * Y * Y}};
}

// A difference below zero wraps modulo 2^128. Each field width divides that power of two evenly,
// so the low bits still equal the wrapped value of the narrower field.
ModelSums Combine(const ModelSums& a, const ModelSums& b, int sign) {
  ModelSums r;
  for (int i = 0; i < 13; ++i) r.f[i] = sign > 0 ? a.f[i] + b.f[i] : a.f[i] - b.f[i];
  return r;
}

u128 W80(const RegresWide80& v) { return u128{v.high} << 64 | v.low; }

void ExpectMatches(const regres& r, const ModelSums& m) {
  // The fields are not masked, so a stray bit above the 80 bits of a wide sum would be caught as
  // well.
  const u128 got[13] = {r.n,       r.sum_x,   r.sum_y,   r.sum_xx,       r.sum_yy,
                        r.sum_xy,  r.sum_xxx, r.sum_yyy, r.sum_xxy,      r.sum_xyy,
                        W80(r.sum_xxxx), W80(r.sum_yyyy), W80(r.sum_xxyy)};
  for (int i = 0; i < 13; ++i) {
    EXPECT_TRUE(got[i] == Mask(m.f[i], kWidths[i])) << "field " << i;
  }
}

// Compares field by field, so padding bytes in the structure have no influence.
bool Same(const regres& a, const regres& b) {
  return a.n == b.n && a.sum_x == b.sum_x && a.sum_y == b.sum_y && a.sum_xx == b.sum_xx &&
         a.sum_yy == b.sum_yy && a.sum_xy == b.sum_xy && a.sum_xxx == b.sum_xxx &&
         a.sum_yyy == b.sum_yyy && a.sum_xxy == b.sum_xxy && a.sum_xyy == b.sum_xyy &&
         W80(a.sum_xxxx) == W80(b.sum_xxxx) && W80(a.sum_yyyy) == W80(b.sum_yyyy) &&
         W80(a.sum_xxyy) == W80(b.sum_xxyy);
}

TEST(RegressionAccumulators, RandomAddsAndSubtractsMatchMaskedWideSums) {
  std::mt19937 random(2828);
  // Coordinates near the top make every field carry between its words; subtracting larger
  // accumulators makes them borrow and wrap at their widths.
  std::uniform_int_distribution<int> coordinate(0, 65535), high(65000, 65535), weight(0, 65535);
  for (int round = 0; round < 200; ++round) {
    regres acc;
    V_Clear_regres(&acc);
    ModelSums model;
    for (int step = 0; step < 40; ++step) {
      const bool big = random() % 2;
      const int x = big ? high(random) : coordinate(random);
      const int y = big ? high(random) : coordinate(random);
      switch (random() % 4) {
        case 0:
          V_Add_point_regres(&acc, static_cast<std::uint16_t>(x), static_cast<std::uint16_t>(y));
          model = Combine(model, ModelPoint(x, y, 1), 1);
          break;
        case 1:
        case 2: {
          regres piece;
          // A single weighted point fits each field exactly, since 65535^5 is below 2^80. Wrapping
          // can therefore come only from the additions and subtractions that follow.
          const int w = weight(random);
          V_Accumulate_regres(static_cast<std::uint16_t>(x), static_cast<std::uint16_t>(y),
                              static_cast<std::uint16_t>(w), &piece);
          ExpectMatches(piece, ModelPoint(x, y, w));
          const int sign = random() % 3 == 0 ? -1 : 1;
          if (sign > 0) {
            // The output is also the first operand, so the fields have to be read before they are
            // overwritten, carries included.
            V_Add_regres(&acc, &piece, &acc);
          } else {
            V_Subtract_regres(&acc, &piece, &acc);
          }
          model = Combine(model, ModelPoint(x, y, w), sign);
          break;
        }
        default: {
          // Out in a separate accumulator, then the piece taken back out again.
          regres piece, sum, back;
          V_Accumulate_regres(static_cast<std::uint16_t>(x), static_cast<std::uint16_t>(y), 65535,
                              &piece);
          V_Add_regres(&acc, &piece, &sum);
          // Has to restore acc exactly even if the sum wrapped, because adding and subtracting
          // modulo a field's width are inverse to each other.
          V_Subtract_regres(&sum, &piece, &back);
          EXPECT_TRUE(Same(back, acc));
          V_Subtract_regres(&piece, &sum, &sum);  // out may be the second operand
          // The result is piece - (acc + piece), which is the negated accumulator. A count of 5
          // becomes 2^32 - 5, so later steps work on wrapped values.
          model = Combine(ModelPoint(x, y, 65535), Combine(model, ModelPoint(x, y, 65535), 1), -1);
          acc = sum;
        }
      }
      ExpectMatches(acc, model);
    }
  }
}

// Points gathered at full width and added at once give the fields point-by-point adding gives,
// onto an accumulator that already holds sums, with enough points near the top of the range for
// the 48- and 80-bit fields to wrap.
TEST(RegressionAccumulators, GatheredPointsAddAsOneByOne) {
  std::mt19937 random(62);
  std::uniform_int_distribution<int> coordinate(0, 65535), high(65000, 65535);
  regres start;
  // A non-zero start shows that the batch is added to the existing sums and does not replace them.
  V_Accumulate_regres(40000, 65535, 65535, &start);
  regres oneByOne = start, gathered = start;
  RegresPoints points;
  ModelSums model = ModelPoint(40000, 65535, 65535);
  // Three quarters of the points lie at 65000 or above. Those 112500 fourth powers of at least
  // 1.78e19 add up to more than 2.0e24, past 2^80, which is about 1.2e24.
  for (int k = 0; k < 150000; ++k) {
    const bool big = k % 4 != 0;
    const auto x = static_cast<std::uint16_t>(big ? high(random) : coordinate(random));
    const auto y = static_cast<std::uint16_t>(big ? high(random) : coordinate(random));
    V_Add_point_regres(&oneByOne, x, y);
    points.Add(x, y);
    model = Combine(model, ModelPoint(x, y, 1), 1);
  }
  V_Add_points_regres(&gathered, points);
  EXPECT_TRUE(Same(gathered, oneByOne));
  ExpectMatches(gathered, model);
  EXPECT_TRUE(W80(gathered.sum_xxxx) < W80(start.sum_xxxx) + points.xxxx);  // it wrapped
}

// Builds the sums by adding one point at a time with weight 1, so a pair listed twice counts
// twice.
regres AccumulatorOf(const std::vector<std::pair<int, int>>& points) {
  regres acc;
  V_Clear_regres(&acc);
  for (auto [x, y] : points) {
    V_Add_point_regres(&acc, static_cast<std::uint16_t>(x), static_cast<std::uint16_t>(y));
  }
  return acc;
}

TEST(RegressionAccumulators, DocumentedLineFits) {
  VrLineFit fit;
  regres one = AccumulatorOf({{5, 7}});
  // Preset to non-zero values so that the zeros checked below must have been written by the
  // failing fit.
  fit = {1, 2, 3, 4};
  EXPECT_EQ(V_Fit_line_regres(&one, kRegresWantSpread, &fit), kRegresFitFailed);
  EXPECT_EQ(fit.center_x, 0);
  EXPECT_EQ(fit.center_y, 0);
  EXPECT_EQ(fit.dir_x, 0);
  EXPECT_EQ(fit.dir_y, 0);

  regres row = AccumulatorOf({{0, 0}, {1, 0}, {2, 0}, {3, 0}});
  // The 0 returned is the spread: all the points lie on the line. Directions are unit vectors
  // scaled to 32767. The centre is the mean rounded by adding half the count, here (6 + 2) / 4 =
  // 2.
  EXPECT_EQ(V_Fit_line_regres(&row, kRegresWantSpread, &fit), 0);
  EXPECT_EQ(fit.dir_x, 32767);
  EXPECT_EQ(fit.dir_y, 0);
  EXPECT_EQ(fit.center_x, 2);
  EXPECT_EQ(fit.center_y, 0);
  EXPECT_EQ(V_Fit_line_regres(&row, kRegresExtendedUnits, &fit), 0);
  EXPECT_EQ(fit.center_x, 2048);  // (6 + 2) * 1024 / 4

  regres column = AccumulatorOf({{9, 1}, {9, 2}, {9, 3}, {9, 4}, {9, 5}});
  EXPECT_EQ(V_Fit_line_regres(&column, kRegresWantSpread, &fit), 0);
  EXPECT_EQ(fit.dir_x, 0);
  EXPECT_EQ(fit.dir_y, 32767);
  // The sum of y is 15 and half of 5 counts as 2, so the centre is 17 / 5, cut down to 3.
  EXPECT_EQ(fit.center_x, 9);
  EXPECT_EQ(fit.center_y, 3);

  // A diagonal: both components 32767 / sqrt(2), x never negative.
  regres diagonal = AccumulatorOf({{10, 20}, {11, 19}, {12, 18}, {13, 17}});
  EXPECT_EQ(V_Fit_line_regres(&diagonal, 0, &fit), 0);
  EXPECT_EQ(fit.dir_x, 23170);
  EXPECT_EQ(fit.dir_y, -23170);
}

TEST(RegressionAccumulators, CircleFitsOfExactAndDegenerateSets) {
  VrCircleFit fit{1, 2, 3};
  regres one = AccumulatorOf({{5, 7}});
  EXPECT_EQ(V_Fit_circle_regres(&one, kRegresWantSpread, &fit), kRegresFitFailed);
  EXPECT_EQ(fit.center_x, 0);
  EXPECT_EQ(fit.radius, 0);

  // A collinear set is degenerate for the circle as well.
  regres row = AccumulatorOf({{0, 0}, {1, 0}, {2, 0}, {3, 0}});
  fit = {1, 2, 3};
  EXPECT_EQ(V_Fit_circle_regres(&row, 0, &fit), kRegresFitFailed);
  EXPECT_EQ(fit.radius, 0);

  // Points exactly on a circle of radius 5 about (100, 200).
  regres ring = AccumulatorOf({{105, 200}, {95, 200}, {100, 205}, {100, 195}, {103, 204},
                               {97, 196}, {104, 197}});
  EXPECT_EQ(V_Fit_circle_regres(&ring, kRegresWantSpread, &fit), 0);
  EXPECT_EQ(fit.center_x, 100);
  EXPECT_EQ(fit.center_y, 200);
  EXPECT_EQ(fit.radius, 5);
  // In extended units the centre and radius are scaled by 1024, so 100 becomes 102400 and the
  // radius 5 becomes 5120.
  EXPECT_EQ(V_Fit_circle_regres(&ring, kRegresExtendedUnits, &fit), 0);
  EXPECT_EQ(fit.center_x, 102400);
  EXPECT_EQ(fit.center_y, 204800);
  EXPECT_EQ(fit.radius, 5120);

  // Three points of a huge circle: far too few points for its size.
  regres flat = AccumulatorOf({{0, 0}, {1000, 1}, {2000, 0}});
  fit = {1, 2, 3};
  EXPECT_EQ(V_Fit_circle_regres(&flat, 0, &fit), kRegresFitFailed);
  EXPECT_EQ(fit.radius, 3);
  // Radius above 32767 pixels with enough points: zeroed.
  std::vector<std::pair<int, int>> wide;
  // Takes 2000 points, 30 columns apart, on the upper side of a circle of radius 40000 about
  // (30000, 40100).
  for (int i = 0; i < 2000; ++i) {
    const double x = i * 30.0;
    wide.push_back({static_cast<int>(x),
                    static_cast<int>(40100 - std::sqrt(40000.0 * 40000 - (x - 30000) * (x - 30000)))});
  }
  regres huge = AccumulatorOf(wide);
  fit = {1, 2, 3};
  EXPECT_EQ(V_Fit_circle_regres(&huge, 0, &fit), kRegresFitFailed);
  EXPECT_EQ(fit.radius, 0);
}

TEST(RegressionAccumulators, PointCountLimit) {
  for (std::uint32_t extra : {0u, 1u}) {
    regres acc;
    // The three distinct points (10, 10), (20, 10) and (15, 13) are not collinear, so a circle
    // exists and only the count can decide the outcome.
    V_Accumulate_regres(10, 10, 65534, &acc);
    V_Add_point_regres(&acc, 20, 10);
    V_Add_point_regres(&acc, 15, 13);
    if (extra == 0) {
      // 65535 points pass, 65536 are refused.
      regres back;
      // Subtracting an accumulator from itself is allowed. The result is replaced at once by the
      // next call, which overwrites its output and does not add to it.
      V_Subtract_regres(&acc, &acc, &back);
      V_Accumulate_regres(10, 10, 65533, &back);
      V_Add_point_regres(&back, 20, 10);
      V_Add_point_regres(&back, 15, 13);
      ASSERT_EQ(back.n, 65535u);
      VrLineFit line;
      VrCircleFit circle;
      EXPECT_GE(V_Fit_line_regres(&back, kRegresWantSpread, &line), 0);
      EXPECT_EQ(line.center_x, 10);
      EXPECT_EQ(V_Fit_circle_regres(&back, 0, &circle), 0);
    } else {
      ASSERT_EQ(acc.n, 65536u);
      // The presets have to survive, since a refusal for too many points writes nothing. A set
      // with too few points gets zeros instead.
      VrLineFit line{1, 2, 3, 4};
      VrCircleFit circle{5, 6, 7};
      EXPECT_EQ(V_Fit_line_regres(&acc, kRegresWantSpread, &line), kRegresFitFailed);
      EXPECT_EQ(V_Fit_circle_regres(&acc, kRegresWantSpread, &circle), kRegresFitFailed);
      EXPECT_EQ(line.center_x, 1);
      EXPECT_EQ(line.dir_y, 4);
      EXPECT_EQ(circle.center_x, 5);
      EXPECT_EQ(circle.radius, 7);
    }
  }
}

TEST(RegressionAccumulators, WidePicturesKeepThePositiveCentre) {
  // Sum of x passes 2^31: the centre must stay the mean.
  regres acc;
  // The sum of x is 60000 * 60000 = 3.6e9, which fits an unsigned 32-bit field but would turn
  // negative if read as signed.
  V_Accumulate_regres(60000, 100, 59999, &acc);
  V_Add_point_regres(&acc, 60000, 101);
  VrLineFit fit;
  EXPECT_NE(V_Fit_line_regres(&acc, 0, &fit), kRegresFitFailed);
  EXPECT_EQ(fit.center_x, 60000);
  EXPECT_NE(V_Fit_line_regres(&acc, kRegresExtendedUnits, &fit), kRegresFitFailed);
  // The added half count shows up as half a pixel in extended units: 30000 * 1024 / 60000 = 512.
  EXPECT_EQ(fit.center_x, 60000 * 1024 + 512);
}

TEST(RegressionAccumulators, SpreadCodesAroundTheWholePixelSwitch) {
  // Below 128 pixels the code is the root of the variance in 1/256 pixel: 0.25 gives 0.5 * 256 =
  // 128. From 128 pixels on it is the negated whole number of pixels, so 20000 gives -141, held at
  // -32768 for huge values. Just under the switch, 16383.9 rounds to 32768, which in 16 bits is
  // -32768.
  const struct {
    double variance;
    int code;
  } cases[] = {{0, 0},          {1.0 / 65536, 1},  {0.25, 128},     {1, 256},
               {100, 2560},     {16383, 32767},    {16383.9, -32768}, {16384, -128},
               {20000, -141},   {1e9, -31623},     {1e12, -32768},  {1e30, -32768}};
  for (const auto& c : cases) EXPECT_EQ(VrSpreadCode(c.variance), c.code) << c.variance;

  // Corners of a rectangle 300 pixels high: 150 pixels off its axis, so bit 15 is set.
  regres square = AccumulatorOf({{0, 0}, {1000, 0}, {0, 300}, {1000, 300}});
  VrLineFit fit;
  const int spread = V_Fit_line_regres(&square, kRegresWantSpread, &fit);
  EXPECT_EQ(spread, -150);
  EXPECT_NE(spread & 0x8000, 0);
}

// Independent least-squares fits in long double.
struct TruthLine {
  // The reference fit in the units of the code under test only for the spread, which is in 1/256
  // pixel. The direction is a unit vector and the mean is unrounded.
  long double mean_x, mean_y, dir_x, dir_y, spread;
};

TruthLine PrincipalAxis(const std::vector<std::pair<int, int>>& points) {
  long double n = points.size(), mx = 0, my = 0;
  for (auto [x, y] : points) mx += x, my += y;
  mx /= n, my /= n;
  long double cxx = 0, cyy = 0, cxy = 0;
  for (auto [x, y] : points) {
    cxx += (x - mx) * (x - mx);
    cyy += (y - my) * (y - my);
    cxy += (x - mx) * (y - my);
  }
  cxx /= n, cyy /= n, cxy /= n;
  // The direction of largest variance lies at half the angle of the vector (cxx - cyy, 2 * cxy).
  // Using atan2 also covers equal variances, where a quotient would divide by zero.
  const long double angle = 0.5L * std::atan2(2 * cxy, cxx - cyy);
  long double dx = std::cos(angle), dy = std::sin(angle);
  // A line has two opposite directions, so a sign has to be chosen: y is made non-negative where
  // the points spread more in y, and x otherwise. A line at 120 degrees first comes out as (0.5,
  // -0.87) and is turned into (-0.5, 0.87).
  if (cxx - cyy < 0 && dy < 0) dx = -dx, dy = -dy;
  if (cxx - cyy >= 0 && dx < 0) dx = -dx, dy = -dy;
  // The smaller eigenvalue of the covariance matrix, which is the mean squared distance from the
  // axis. Rounding can push it slightly below zero for exact lines, hence the clamp before the
  // root.
  const long double minor =
      0.5L * (cxx + cyy) - std::sqrt(0.25L * (cxx - cyy) * (cxx - cyy) + cxy * cxy);
  return {mx, my, dx, dy, std::sqrt(std::max(0.0L, minor)) * 256};
}

TEST(RegressionAccumulators, LineFitsAgreeWithLongDoubleLeastSquares) {
  std::mt19937 random(128);
  std::uniform_real_distribution<double> unit(0, 1);
  for (int round = 0; round < 300; ++round) {
    const double angle = unit(random) * std::numbers::pi, noise = unit(random) * 3;
    // The margin of 500 is more than the half length of 200 plus the noise, so the coordinates
    // stay positive and within 16 bits.
    const double x0 = 500 + unit(random) * 60000, y0 = 500 + unit(random) * 60000;
    std::vector<std::pair<int, int>> points;
    const int count = 3 + static_cast<int>(unit(random) * 400);
    for (int i = 0; i < count; ++i) {
      const double t = (unit(random) - 0.5) * 400, s = (unit(random) - 0.5) * noise;
      points.push_back({static_cast<int>(std::lround(x0 + t * std::cos(angle) - s * std::sin(angle))),
                        static_cast<int>(std::lround(y0 + t * std::sin(angle) + s * std::cos(angle)))});
    }
    const regres acc = AccumulatorOf(points);
    const TruthLine truth = PrincipalAxis(points);
    VrLineFit fit;
    const int spread = V_Fit_line_regres(&acc, kRegresWantSpread | kRegresExtendedUnits, &fit);
    // The noise reaches at most 1.5 pixels to either side, far below the 128 at which the code
    // turns negative.
    ASSERT_GE(spread, 0);
    EXPECT_NEAR(spread, truth.spread, 1.5);
    EXPECT_NEAR(fit.dir_x, truth.dir_x * 32767, 2.5) << round;
    EXPECT_NEAR(fit.dir_y, truth.dir_y * 32767, 2.5) << round;
    // Mirrors the rounding term of the fit, including its integer division: with 5 points it adds
    // 2 / 5, not one half.
    const long double half = (points.size() / 2) / static_cast<long double>(points.size());
    EXPECT_NEAR(fit.center_x, std::trunc((truth.mean_x + half) * 1024), 1);
    EXPECT_NEAR(fit.center_y, std::trunc((truth.mean_y + half) * 1024), 1);
  }
}

TEST(RegressionAccumulators, CircleFitsAgreeWithLongDoubleKasaFit) {
  std::mt19937 random(256);
  std::uniform_real_distribution<double> unit(0, 1);
  for (int round = 0; round < 300; ++round) {
    const double radius = 5 + unit(random) * 2000, noise = unit(random) * 2;
    // Half the circles lie near the origin, where the spread is compared tightly.
    const double reach = round % 2 ? 20000 : 200;
    // Placing the centre at least radius + 10 from both axes keeps the points positive, as the
    // 16-bit coordinates require.
    const double cx = radius + 10 + unit(random) * reach, cy = radius + 10 + unit(random) * reach;
    std::vector<std::pair<int, int>> points;
    // Enough points for the radius: sparser sets are refused as far too large.
    const int count = 20 + static_cast<int>(radius / 10 + unit(random) * 300);
    for (int i = 0; i < count; ++i) {
      const double a = unit(random) * 2 * std::numbers::pi, r = radius + (unit(random) - 0.5) * noise;
      points.push_back({static_cast<int>(std::lround(cx + r * std::cos(a))),
                        static_cast<int>(std::lround(cy + r * std::sin(a)))});
    }
    // Kasa fit: minimise sum (x^2 + y^2 + D x + E y + F)^2 by the normal equations (centred).
    long double n = count, mx = 0, my = 0;
    for (auto [x, y] : points) mx += x, my += y;
    // Centring on the mean removes the first-order sums, which leaves a 2 by 2 system for the
    // centre and keeps the powers small.
    mx /= n, my /= n;
    long double suu = 0, svv = 0, suv = 0, suuu = 0, svvv = 0, suvv = 0, svuu = 0;
    for (auto [x, y] : points) {
      const long double u = x - mx, v = y - my;
      suu += u * u, svv += v * v, suv += u * v;
      suuu += u * u * u, svvv += v * v * v, suvv += u * v * v, svuu += v * u * u;
    }
    const long double det = suu * svv - suv * suv;
    // The centre relative to the mean, solved by Cramer's rule. The determinant would be zero for
    // collinear points, which a whole ring does not produce.
    const long double uc = 0.5L * ((suuu + suvv) * svv - (svvv + svuu) * suv) / det;
    const long double vc = 0.5L * ((svvv + svuu) * suu - (suuu + suvv) * suv) / det;
    // The squared radius is the squared offset of the centre from the mean plus the mean squared
    // distance of the points from that mean.
    const long double a2 = uc * uc + vc * vc + (suu + svv) / n;
    const long double tx = uc + mx, ty = vc + my;
    long double e = 0;
    for (auto [x, y] : points) {
      // The squared distance less the squared radius is close to 2 * radius * radial error. At
      // radius 100 a point 101 away gives 201, and 201 / 200 is about 1, which is why the spread
      // below divides by 4 * a2.
      const long double q = (x - tx) * (x - tx) + (y - ty) * (y - ty) - a2;
      e += q * q;
    }
    const long double spread = std::sqrt(e / (4 * a2 * n)) * 256;

    const regres acc = AccumulatorOf(points);
    VrCircleFit fit;
    const int code = V_Fit_circle_regres(&acc, kRegresWantSpread, &fit);
    ASSERT_GE(code, 0) << round;
    // The residual sum is formed from fourth moments in doubles, so it cancels to within a few
    // units of the last place of the largest of them.
    long double biggest = 0;
    for (auto [x, y] : points) biggest = std::max<long double>(biggest, std::max(x, y));
    // Allows an error of 16 double roundings of the largest fourth power, passed through the same
    // division, root and factor of 256 as the spread. Circles far from the origin therefore get a
    // wider tolerance.
    const double slack =
        256 * std::sqrt(16 * 2.2e-16 * std::pow(static_cast<double>(biggest), 4) / a2);
    EXPECT_NEAR(code, spread, 2 + slack) << round;
    EXPECT_NEAR(fit.center_x, tx, 0.5 + 1e-6 * radius) << round;
    EXPECT_NEAR(fit.center_y, ty, 0.5 + 1e-6 * radius) << round;
    EXPECT_NEAR(fit.radius, std::sqrt(a2), 0.5 + 1e-6 * radius) << round;
    // Without kRegresWantSpread a successful fit returns 0, even though these points do scatter.
    ASSERT_EQ(V_Fit_circle_regres(&acc, kRegresExtendedUnits, &fit), 0);
    EXPECT_NEAR(fit.center_x, tx * 1024, 1 + 1e-3 * radius) << round;
    EXPECT_NEAR(fit.radius, std::sqrt(a2) * 1024, 1 + 1e-3 * radius) << round;
  }
}

// Taubin's fit from the sums: exact on exact points, and on the pixels of a 45-degree arc of
// radius 60 within a pixel or two where the algebraic fit shrinks every one of them by 2 to 6 px.
TEST(RegressionAccumulators, TaubinCircleFitOfExactPointsAndShortPixelArcs) {
  regres exact{};
  // Each offset is 25 long, for example 7 and 24. The two on the axes give the same point for both
  // signs of their zero, so those points are added twice, which must not disturb an exact fit.
  const int offsets[][2] = {{25, 0}, {7, 24}, {15, 20}, {20, 15}, {24, 7}, {0, 25}};
  for (const auto& o : offsets) {
    for (const int sx : {-1, 1}) {
      for (const int sy : {-1, 1}) {
        V_Add_point_regres(&exact, std::uint16_t(4000 + sx * o[0]), std::uint16_t(3000 + sy * o[1]));
      }
    }
  }
  VrCircleCentre circle{};
  ASSERT_TRUE(VrFitCircleTaubin(&exact, &circle));
  EXPECT_NEAR(circle.x, 4000, 1e-6);
  EXPECT_NEAR(circle.y, 3000, 1e-6);
  EXPECT_NEAR(circle.radius, 25, 1e-6);

  regres two{};
  V_Add_point_regres(&two, 1, 1);
  V_Add_point_regres(&two, 5, 9);
  // Infinitely many circles pass through two points, so the fit has to report failure.
  EXPECT_FALSE(VrFitCircleTaubin(&two, &circle));

  double taubinError = 0;
  for (int k = 0; k < 8; ++k) {
    regres arc{};
    std::vector<std::pair<int, int>> pixels;
    // Samples the arc far more finely than its length of about 47 pixels, so that no pixel is
    // missed. The eight starts run from 10 to 325 degrees in steps of 45.
    for (int i = 0; i <= 2000; ++i) {
      const double a = (k * 45 + 10 + 45.0 * i / 2000) * std::numbers::pi / 180;
      const std::pair<int, int> p{int(std::lround(1000.3 + 60 * std::cos(a))),
                                  int(std::lround(800.7 - 60 * std::sin(a)))};
      // Many samples round to the same pixel. Each pixel is added once, as otherwise the sample
      // count would act as a weight.
      if (std::find(pixels.begin(), pixels.end(), p) != pixels.end()) continue;
      pixels.push_back(p);
      V_Add_point_regres(&arc, std::uint16_t(p.first), std::uint16_t(p.second));
    }
    VrCircleFit algebraic{};
    ASSERT_GE(V_Fit_circle_regres(&arc, kRegresExtendedUnits, &algebraic), 0);
    // Shows the shrinking of the algebraic fit on the same sums: its radius has to come out below
    // 58 of the true 60.
    EXPECT_LT(algebraic.radius / 1024.0, 60 - 2) << "start " << k * 45 + 10;
    ASSERT_TRUE(VrFitCircleTaubin(&arc, &circle));
    EXPECT_LT(std::hypot(circle.x - 1000.3, circle.y - 800.7), 3) << "start " << k * 45 + 10;
    EXPECT_LT(std::fabs(circle.radius - 60), 2.5) << "start " << k * 45 + 10;
    taubinError += std::fabs(circle.radius - 60) / 8;
  }
  // The mean error over the eight arcs is held tighter than the 2.5 allowed for a single one.
  EXPECT_LT(taubinError, 1.5);
}

}  // namespace

}  // namespace cr2vlib_regression_accumulators_test
