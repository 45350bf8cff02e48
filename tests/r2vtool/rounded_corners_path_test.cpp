// The rounded corner's radius search scores a fillet by its pixels' capped squared distances from
// the fillet's path. Its shortcuts (squares and square roots in place of lengths, a sum that stops
// once it cannot come under the best) must answer to the bit as the lengths in full and the whole
// sum do: corners of pens and radii drawn in inches at 150 to 600 dpi, clean and ragged, and
// corners on the pixel grid itself, where distances tie exactly.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>
#include <random>
#include <vector>

#include "raster/r2vtool/rounded_corners_path.h"

namespace r2vtool_rounded_corners_path_test {

namespace {

constexpr int kSeeds = 300;
constexpr double kLeastDpi = 150, kMostDpi = 600;
constexpr double kLeastPen = 0.004, kMostPen = 0.03;     // in
constexpr double kMostRadius = 0.08;                      // in
constexpr double kLeastAngle = 40, kMostAngle = 140;      // degrees between the sides
constexpr double kRaggedEdge = 0.3;  // share of a ragged stroke's edge pixels left white
constexpr double kNoBound = std::numeric_limits<double>::infinity();

bool SameBits(double a, double b) {
  return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

struct Case {
  fillet_path::Path path;
  double cap;
  R2vPoint at;
  double reach;
};

// A corner at `at` with sides along a and b and the fillet of radius r, as the search builds it.
Case CornerCase(R2vPoint at, R2vPoint a, R2vPoint b, double r, double pen, double reach) {
  const double half = std::acos(std::clamp(Dot(a, b), -1.0, 1.0)) / 2;
  const R2vPoint sum = a + b;
  const R2vPoint bisector = sum * (1 / std::hypot(sum.x, sum.y));
  const double t = r / std::tan(half);
  return {fillet_path::Path(at + a * t, at + a * reach, at + b * t, at + b * reach,
                            at + bisector * (r / std::sin(half)), r),
          pen / 2 + 1, at, reach};
}

// The square of p's distance from the path, every length in full: the nearer side, or the arc
// where p lies in its sector and it is nearer still, at most cap squared.
double PlainSquare(const fillet_path::Path& f, R2vPoint p, double cap) {
  const R2vPoint u = f.sideA.Off(p), v = f.sideB.Off(p);
  double d = std::min(std::hypot(u.x, u.y), std::hypot(v.x, v.y));
  if (f.radius > 0) {
    const R2vPoint sp = p - f.centre;
    const double turn = f.sa.x * f.sb.y - f.sa.y * f.sb.x;
    if ((f.sa.x * sp.y - f.sa.y * sp.x) * turn >= 0 && (sp.x * f.sb.y - sp.y * f.sb.x) * turn >= 0)
      d = std::min(d, std::fabs(std::hypot(sp.x, sp.y) - f.radius));
  }
  return std::min(cap * cap, d * d);
}

// Corners drawn in inches; every third one on the grid, square to it, with a radius of whole
// and half pixels.
Case DrawnCorner(std::mt19937& random, int seed, double* dpiOut) {
  std::uniform_real_distribution<double> unit(0, 1);
  const double dpi = kLeastDpi + unit(random) * (kMostDpi - kLeastDpi);
  *dpiOut = dpi;
  const double pen = std::max(1.0, (kLeastPen + unit(random) * (kMostPen - kLeastPen)) * dpi);
  const double reach = std::max(32.0, 8 * pen);
  R2vPoint at{200 + unit(random) * 10 * dpi, 200 + unit(random) * 10 * dpi};
  double r = seed % 5 == 0 ? 0 : unit(random) * kMostRadius * dpi;
  double from = unit(random) * 2 * std::numbers::pi;
  double angle = (kLeastAngle + unit(random) * (kMostAngle - kLeastAngle)) * std::numbers::pi / 180;
  if (seed % 3 == 1) {
    at = {std::round(at.x), std::round(at.y)};
    r = std::round(2 * r) / 2;
    from = std::floor(unit(random) * 4) * std::numbers::pi / 2;
    angle = std::numbers::pi / 2;
  }
  const R2vPoint a{std::cos(from), std::sin(from)};
  const R2vPoint b{std::cos(from + angle), std::sin(from + angle)};
  return CornerCase(at, a, b, r, pen, reach);
}

// Every pixel of the box about the corner, ink or not: one at a time, and as the sum takes them
// four at a time, where a sum that may stop at naught stops after its first pixel.
TEST(RoundedCornersPath, CappedSquareIsThatOfTheLengthsInFull) {
  for (int seed = 0; seed < kSeeds; ++seed) {
    SCOPED_TRACE(seed);
    std::mt19937 random(seed);
    double dpi = 0;
    const Case c = DrawnCorner(random, seed, &dpi);
    const double box = c.reach + c.cap + 1;
    std::vector<R2vPoint> pixels;
    double plainSum = 0;
    for (double y = std::floor(c.at.y - box); y <= std::ceil(c.at.y + box); ++y) {
      for (double x = std::floor(c.at.x - box); x <= std::ceil(c.at.x + box); ++x) {
        const double fast = fillet_path::CappedSquare(c.path, {x, y}, c.cap);
        const double plain = PlainSquare(c.path, {x, y}, c.cap);
        ASSERT_TRUE(SameBits(fast, plain)) << x << "," << y << ": " << fast << " vs " << plain;
        pixels.push_back({x, y});
        plainSum += plain;
      }
    }
    ASSERT_TRUE(SameBits(fillet_path::Cost(c.path, pixels, c.cap, kNoBound), plainSum));
    for (std::size_t i = 0; i + 4 <= pixels.size(); ++i) {
      const std::vector<R2vPoint> four(pixels.begin() + std::ptrdiff_t(i),
                                       pixels.begin() + std::ptrdiff_t(i + 4));
      ASSERT_TRUE(SameBits(fillet_path::Cost(c.path, four, c.cap, 0),
                           PlainSquare(c.path, pixels[i], c.cap)))
          << pixels[i].x << "," << pixels[i].y;
    }
  }
}

// The stroke of the rounded corner, row by row: the pixels within half a pen of the path, a
// ragged one missing some of its edge pixels.
std::vector<R2vPoint> CornerStroke(std::mt19937& random, const Case& c, bool ragged) {
  std::uniform_real_distribution<double> unit(0, 1);
  const double pen = 2 * (c.cap - 1), box = c.reach + c.cap;
  std::vector<R2vPoint> pixels;
  for (double y = std::floor(c.at.y - box); y <= std::ceil(c.at.y + box); ++y) {
    for (double x = std::floor(c.at.x - box); x <= std::ceil(c.at.x + box); ++x) {
      const double off = std::sqrt(PlainSquare(c.path, {x, y}, c.cap));
      if (off > pen / 2 + 0.5 || (ragged && off > pen / 2 - 1 && unit(random) < kRaggedEdge))
        continue;
      pixels.push_back({x, y});
    }
  }
  return pixels;
}

// The sum that stops at enough compares with it as the whole sum does, and where it does not
// stop it is the whole sum, added in the pixels' order.
TEST(RoundedCornersPath, StoppedSumComparesAsTheWholeSum) {
  for (int seed = 0; seed < kSeeds; ++seed) {
    SCOPED_TRACE(seed);
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> unit(0, 1);
    double dpi = 0;
    const Case c = DrawnCorner(random, seed, &dpi);
    const std::vector<R2vPoint> pixels = CornerStroke(random, c, seed % 2 == 1);
    double plain = 0;
    for (const R2vPoint& p : pixels) plain += PlainSquare(c.path, p, c.cap);
    const double whole = fillet_path::Cost(c.path, pixels, c.cap, kNoBound);
    ASSERT_TRUE(SameBits(whole, plain));
    for (const double enough : {whole, std::nextafter(whole, 0.0), std::nextafter(whole, kNoBound),
                                whole * unit(random), whole * (1 + unit(random)), 0.0}) {
      const double stopped = fillet_path::Cost(c.path, pixels, c.cap, enough);
      EXPECT_EQ(stopped < enough, whole < enough) << enough;
      if (whole < enough) {
        EXPECT_TRUE(SameBits(stopped, whole));
      }
    }
  }
}

}  // namespace

}  // namespace r2vtool_rounded_corners_path_test
