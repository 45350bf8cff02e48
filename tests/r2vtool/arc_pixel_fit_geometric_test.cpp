// The arc fit's circle, fitted again to the same pixels, may start from the sums the fit before
// took about the circle it returned. Arcs of pens drawn in inches, rendered at 150 to 600 dpi with
// ink missing here and there, must come out the same to the bit either way, round after round.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <random>
#include <vector>

#include "raster/r2vtool/arc_pixel_fit_geometric.h"

namespace r2vtool_arc_pixel_fit_geometric_test {

namespace {

constexpr int kSeeds = 200;
constexpr int kRounds = 3;
constexpr double kLeastRadius = 0.05, kMostRadius = 2.0;  // in
constexpr double kLeastPen = 0.004, kMostPen = 0.04;      // in
constexpr double kLeastDpi = 150, kMostDpi = 600;
constexpr double kMissingInk = 0.05;  // share of the stroke's pixels left white
constexpr double kStartOffset = 0.02;  // in: how far the first guess's centre stands off

// The pixels, row by row, of an arc stroke of the given pen about (cx, cy).
std::vector<R2vPoint> ArcStroke(std::mt19937& random, double cx, double cy, double radius,
                                double pen, double from, double sweep) {
  std::uniform_real_distribution<double> unit(0, 1);
  std::vector<R2vPoint> pixels;
  const double outer = radius + pen / 2, inner = std::max(0.0, radius - pen / 2);
  for (double y = std::floor(cy - outer); y <= std::ceil(cy + outer); ++y) {
    for (double x = std::floor(cx - outer); x <= std::ceil(cx + outer); ++x) {
      const double dx = x - cx, dy = cy - y, d = std::hypot(dx, dy);
      if (d > outer || d < inner) continue;
      const double turn = std::fmod(std::atan2(dy, dx) - from + 4 * std::numbers::pi,
                                    2 * std::numbers::pi);
      if (turn > sweep || unit(random) < kMissingInk) continue;
      pixels.push_back({x, y});
    }
  }
  return pixels;
}

bool SameBits(double a, double b) {
  return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

void ExpectSameSums(const DirectionSums& a, const DirectionSums& b) {
  const double left[] = {a.sd, a.su, a.sv, a.suu, a.suv, a.svv, a.sud, a.svd};
  const double right[] = {b.sd, b.su, b.sv, b.suu, b.suv, b.svv, b.sud, b.svd};
  for (int k = 0; k < 8; ++k) EXPECT_TRUE(SameBits(left[k], right[k])) << "sum " << k;
}

// The sums one pixel at a time, as the fit's normal equations define them.
DirectionSums PlainSums(const std::vector<R2vPoint>& pixels, double x, double y) {
  DirectionSums s;
  for (const R2vPoint& p : pixels) {
    const double dx = p.x - x, dy = p.y - y, d = std::sqrt(dx * dx + dy * dy);
    const double u = -dx / d, v = -dy / d;
    s.sd += d, s.su += u, s.sv += v;
    s.suu += u * u, s.suv += u * v, s.svv += v * v;
    s.sud += u * d, s.svd += v * d;
  }
  return s;
}

// Centres on a pixel's row or column (a zero difference) and off them, odd and even counts, the
// pixels of strokes drawn in inches at 150 to 600 dpi.
TEST(ArcPixelFitGeometric, SumsAreThoseTakenOnePixelAtATime) {
  for (int seed = 0; seed < kSeeds; ++seed) {
    SCOPED_TRACE(seed);
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> unit(0, 1);
    const double dpi = kLeastDpi + unit(random) * (kMostDpi - kLeastDpi);
    const double radius = (kLeastRadius + unit(random) * (kMostRadius / 4 - kLeastRadius)) * dpi;
    const double pen = std::max(1.0, (kLeastPen + unit(random) * (kMostPen - kLeastPen)) * dpi);
    const double cx = std::round(radius + pen + 5), cy = std::round(radius + pen + 5);
    std::vector<R2vPoint> pixels =
        ArcStroke(random, cx, cy, radius, pen, unit(random) * 2 * std::numbers::pi, 2 * std::numbers::pi);
    // Every count of pixels left over past the fours and pairs taken together.
    for (int drop = seed % 4; drop > 0 && !pixels.empty(); --drop) pixels.pop_back();
    const double off = seed % 3 == 0 ? 0 : unit(random) - 0.5;
    ExpectSameSums(SumDirections(pixels, cx + off, cy), PlainSums(pixels, cx + off, cy));
    ExpectSameSums(SumDirections(pixels, cx, cy - off), PlainSums(pixels, cx, cy - off));
  }
}

TEST(ArcPixelFitGeometric, RefitFromCarriedSumsIsTheSameToTheBit) {
  int fitted = 0;
  for (int seed = 0; seed < kSeeds; ++seed) {
    SCOPED_TRACE(seed);
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> unit(0, 1);
    const double dpi = kLeastDpi + unit(random) * (kMostDpi - kLeastDpi);
    const double radius = (kLeastRadius + unit(random) * (kMostRadius - kLeastRadius)) * dpi;
    const double pen = std::max(1.0, (kLeastPen + unit(random) * (kMostPen - kLeastPen)) * dpi);
    const double cx = radius + pen + 5 + unit(random), cy = radius + pen + 5 + unit(random);
    const double from = unit(random) * 2 * std::numbers::pi;
    const double sweep = (0.1 + unit(random) * 1.8) * std::numbers::pi;
    const std::vector<R2vPoint> pixels = ArcStroke(random, cx, cy, radius, pen, from, sweep);
    if (pixels.size() < 3) continue;
    const double offset = kStartOffset * dpi;
    PixelCircle plain{cx + offset * (unit(random) - 0.5), cy + offset * (unit(random) - 0.5), radius};
    PixelCircle carried = plain;
    DirectionSums atEnd;
    const DirectionSums* atStart = nullptr;
    for (int round = 0; round < kRounds; ++round) {
      SCOPED_TRACE(round);
      const bool plainFits = FitGeometric(pixels, &plain);
      DirectionSums next;
      ASSERT_EQ(FitGeometric(pixels, &carried, atStart, &next), plainFits);
      if (!plainFits) break;
      ++fitted;
      EXPECT_TRUE(SameBits(plain.x, carried.x));
      EXPECT_TRUE(SameBits(plain.y, carried.y));
      EXPECT_TRUE(SameBits(plain.radius, carried.radius));
      // The sums kept are those a plain pass takes about the circle returned.
      ExpectSameSums(next, SumDirections(pixels, carried.x, carried.y));
      atEnd = next;
      atStart = &atEnd;
    }
  }
  EXPECT_GT(fitted, kSeeds * kRounds / 2);
}

// A pixel on the centre, in any lane of the pixels taken together, early among the pixels, late,
// or one of those the wider passes leave over, gives no direction: the fit ends there and leaves
// the circle as it was.
TEST(ArcPixelFitGeometric, APixelOnTheCentreEndsTheFit) {
  std::mt19937 random(1);
  const double cx = 120, cy = 140, radius = 100;
  const std::vector<R2vPoint> ring = ArcStroke(random, cx, cy, radius, 4, 0, std::numbers::pi);
  for (const std::size_t at : {std::size_t{0}, std::size_t{1}, std::size_t{2}, std::size_t{3},
                               ring.size() / 2, ring.size() - 2, ring.size()}) {
    for (std::size_t over = 0; over < 4; ++over) {
      SCOPED_TRACE(testing::Message() << at << " over " << over);
      std::vector<R2vPoint> pixels = ring;
      while ((pixels.size() + 1) % 4 != over) pixels.pop_back();
      pixels.insert(pixels.begin() + std::ptrdiff_t(std::min(at, pixels.size())), R2vPoint{cx, cy});
      PixelCircle c{cx, cy, radius};
      EXPECT_TRUE(SumDirections(pixels, cx, cy).OnCentre());
      EXPECT_FALSE(FitGeometric(pixels, &c));
      EXPECT_EQ(c.x, cx);
      EXPECT_EQ(c.y, cy);
    }
  }
}

}  // namespace

}  // namespace r2vtool_arc_pixel_fit_geometric_test
