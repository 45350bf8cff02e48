#include "raster/select/figure_fit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <utility>
#include <vector>

#include "raster/picture/rounded_square_root.h"

namespace select_figure_fit_test {

namespace {

void AddPoints(const std::vector<std::pair<int, int>>& points) {
  for (auto [x, y] : points) AddMomentPoint(std::int16_t(x), std::int16_t(y));
}

TEST(DominantWidthTest, IsOneAboveTheMostFrequentWidthAndPrefersTheWiderOnATie) {
  WidthHistogram histogram;
  ClearWidthHistogram(&histogram);
  EXPECT_EQ(DominantWidth(&histogram), 0);
  histogram.counts[6] = 4;
  EXPECT_EQ(DominantWidth(&histogram), 7);
  ClearWidthHistogram(&histogram);
  histogram.counts[5] = 10;
  histogram.counts[7] = 10;
  EXPECT_EQ(DominantWidth(&histogram), 8);
  histogram.counts[3] = 11;
  EXPECT_EQ(DominantWidth(&histogram), 4);
}

TEST(DominantWidthTest, CountsOnlyWidthsFromOneTo99) {
  WidthHistogram histogram;
  ClearWidthHistogram(&histogram);
  for (int width : {0, -3, 100, 250}) CountWidth(&histogram, width);
  EXPECT_EQ(DominantWidth(&histogram), 0);
  CountWidth(&histogram, 99);
  EXPECT_EQ(DominantWidth(&histogram), 100);
}

TEST(RadialRunWidthTest, MeasuresAcrossTheCircleAndNeverAnswersZero) {
  FigureFit.centreColumn = 100;
  FigureFit.radius = 100;
  // A run of length 1 on the centre column.
  EXPECT_EQ(RadialRunWidth(100, 1), 1);
  // Middle 185, 85 columns from the centre: 10 x 85 / 100.
  EXPECT_EQ(RadialRunWidth(180, 10), 8);
  EXPECT_EQ(RadialRunWidth(10, 10), 8);
  EXPECT_EQ(FigureRunWidth(180, 10), 8);
  // With no circle fitted a run's width is its length.
  FigureFit.radius = 0;
  EXPECT_EQ(FigureRunWidth(180, 10), 10);
}

TEST(LineFitTest, FollowsTheWorkedPoints) {
  ResetMoments(kMomentsToSecondOrder);
  AddPoints({{3, 7}, {10, 7}, {20, 7}});
  FitLineToMoments(false);
  EXPECT_EQ(FigureFit.a, 0);

  ResetMoments(kMomentsToSecondOrder);
  AddPoints({{12, 1}, {12, 40}, {12, 90}});
  FitLineToMoments(false);
  EXPECT_EQ(FigureFit.a, 32767);
  EXPECT_EQ(FigureFit.b, 0);
  EXPECT_EQ(FigureFit.meanColumn, 12);

  ResetMoments(kMomentsToSecondOrder);
  AddPoints({{0, 0}, {5, 5}, {10, 10}});
  EXPECT_EQ(FitLineToMoments(true), 0);
  EXPECT_GT(FigureFit.a, 0);
  EXPECT_EQ(FigureFit.a, FigureFit.b);
  EXPECT_EQ(FigureFit.meanColumn, 5);
  EXPECT_EQ(FigureFit.meanRow, 5);
  FigureFit.lineOffset = 0;
  for (int row : {-40, 0, 7, 300}) EXPECT_EQ(LineColumnAtRow(row), row);
}

TEST(LineFitTest, NoPointsOrOnePointGiveNoLine) {
  ResetMoments(kMomentsToSecondOrder);
  FitLineToMoments(false);
  EXPECT_EQ(FigureFit.a, 0);
  EXPECT_EQ(FigureFit.b, 0);
  AddPoints({{9, 9}, {9, 9}});
  FitLineToMoments(false);
  EXPECT_EQ(FigureFit.a, 0);
  EXPECT_EQ(FigureFit.meanColumn, 0);
}

// Lines of every slope from 45 degrees to vertical, sampled at whole rows, come back through
// their points to within half a column, and the residual measures the scatter.
TEST(LineFitTest, RecoversSteepLines) {
  for (double slope : {-1.0, -0.6, -0.2, 0.0, 0.3, 0.75, 1.0}) {
    ResetMoments(kMomentsToSecondOrder);
    for (int row = 100; row <= 30000; row += 97) {
      AddMomentPoint(std::int16_t(std::lround(16000 + slope * (row - 15000))), std::int16_t(row));
    }
    EXPECT_EQ(FitLineToMoments(true), 0) << slope;
    FigureFit.lineOffset = FigureFit.meanColumn * FigureFit.a - FigureFit.meanRow * FigureFit.b;
    for (int row : {100, 15000, 30000}) {
      EXPECT_NEAR(LineColumnAtRow(row), 16000 + slope * (row - 15000), 1.0) << slope;
    }
  }
  ResetMoments(kMomentsToSecondOrder);
  for (int row = 0; row < 200; ++row)
    AddMomentPoint(std::int16_t(50 + (row % 2 ? 3 : -3)), std::int16_t(row));
  EXPECT_EQ(FitLineToMoments(true), 3);
}

TEST(CircleFitTest, FollowsTheWorkedPoints) {
  ResetMoments(kMomentsToFourthOrder);
  AddPoints({{140, 100}, {60, 100}, {100, 140}, {100, 60}});
  // All four at exactly the radius: the squared distances do not scatter.
  EXPECT_EQ(FitCircleToMoments(true), 0);
  EXPECT_EQ(FigureFit.centreColumn, 100);
  EXPECT_EQ(FigureFit.centreRow, 100);
  EXPECT_EQ(FigureFit.radius, 40);

  // Two points moved off the circle: the residual is the fourth root of the mean squared
  // scatter of the squared distances.
  ResetMoments(kMomentsToFourthOrder);
  AddPoints({{150, 100}, {60, 100}, {100, 130}, {100, 60}});
  EXPECT_GT(FitCircleToMoments(true), 10);

  ResetMoments(kMomentsToThirdOrder);
  AddPoints({{0, 0}, {5, 5}, {10, 10}});
  FitCircleToMoments(false);
  EXPECT_EQ(FigureFit.centreColumn, 0);
  EXPECT_EQ(FigureFit.centreRow, 0);
  EXPECT_EQ(FigureFit.radius, 0);
}

// Circles anywhere in the 16-bit plane, large radii included, come back to within a pixel:
// the sums are exact however far the points lie from the origin.
TEST(CircleFitTest, RecoversCirclesAcrossThePlane) {
  struct Case {
    int cx, cy, r;
  };
  for (const Case c : {Case{100, 100, 40}, Case{16000, 20000, 1000}, Case{32000, 32000, 600},
                       Case{16383, 16383, 16383}, Case{-20000, 16000, 32000}}) {
    ResetMoments(kMomentsToThirdOrder);
    int points = 0;
    for (int step = 0; step < 720; ++step) {
      const double angle = step * M_PI / 360;
      const long x = std::lround(c.cx + c.r * std::cos(angle));
      const long y = std::lround(c.cy + c.r * std::sin(angle));
      if (x < 0 || y < 0 || x > 32767 || y > 32767) continue;
      AddMomentPoint(std::int16_t(x), std::int16_t(y));
      ++points;
    }
    ASSERT_GT(points, 10);
    FitCircleToMoments(false);
    EXPECT_NEAR(FigureFit.centreColumn, c.cx, 1) << c.cx << " " << c.r;
    EXPECT_NEAR(FigureFit.centreRow, c.cy, 1) << c.cx << " " << c.r;
    EXPECT_NEAR(FigureFit.radius, c.r, 1) << c.cx << " " << c.r;
  }
}

TEST(CircleFitTest, RadiusBeyond32767GivesNoCircle) {
  ResetMoments(kMomentsToThirdOrder);
  // Three points of a circle of radius about 40000.
  AddPoints({{0, 0}, {32767, 0}, {16383, 3500}});
  FitCircleToMoments(false);
  EXPECT_EQ(FigureFit.radius, 0);
  EXPECT_EQ(FigureFit.centreColumn, 0);
}

TEST(RingRunTestTest, AcceptsRunsThatCutTheRingOnTheirSide) {
  FigureFit.centreColumn = 100;
  FigureFit.centreRow = 100;
  FigureFit.innerBound = 90 * 90;
  FigureFit.outerBound = 110 * 110;
  FigureFit.side = 1;
  // End pixels at 89 and 111 from the centre: one inside, one outside.
  EXPECT_EQ(RingRunTest(189, 100, 23), 1);
  // Both inside, both outside.
  EXPECT_EQ(RingRunTest(150, 100, 20), 0);
  EXPECT_EQ(RingRunTest(211, 100, 5), 0);
  EXPECT_EQ(RingRunTest(195, 100, 10), 1);
  // A run whose middle lies on the centre column belongs to neither side.
  FigureFit.innerBound = 0;
  for (std::int32_t side : {1, -1}) {
    FigureFit.side = side;
    EXPECT_EQ(RingRunTest(95, 0, 10), 0) << side;
  }
  FigureFit.side = -1;
  EXPECT_EQ(RingRunTest(5, 100, 10), 1);
  EXPECT_EQ(RingRunTest(189, 100, 23), 0);
}

TEST(RingRunTestTest, SquaredDistancesOfTheLargestRingsDoNotOverflow) {
  FigureFit.centreColumn = -32000;
  FigureFit.centreRow = 16000;
  FigureFit.innerBound = std::int64_t(32760) * 32760;
  FigureFit.outerBound = std::int64_t(32780) * 32780;
  FigureFit.side = 1;
  EXPECT_EQ(RingRunTest(755, 16000, 20), 1);
  EXPECT_EQ(RingRunTest(700, 16000, 20), 0);
}

TEST(LineRunTestTest, WidensTheRunByTheTolerance) {
  FigureFit.a = 32767;
  FigureFit.b = 0;
  FigureFit.lineOffset = 50 * 32767;
  FigureFit.lineTolerance = 4;
  EXPECT_EQ(LineRunTest(54, 3, 5), 1);
  EXPECT_EQ(LineRunTest(55, 3, 5), 0);
  EXPECT_EQ(LineRunTest(42, 3, 5), 1);
  EXPECT_EQ(LineRunTest(41, 3, 5), 0);
  FigureFit.lineTolerance = 0;
  EXPECT_EQ(LineRunTest(46, 3, 5), 1);
  EXPECT_EQ(LineRunTest(45, 3, 5), 0);
}

TEST(CircleColumnAtRowTest, GivesTheColumnOnTheChosenSide) {
  FigureFit.centreColumn = 100;
  FigureFit.centreRow = 100;
  FigureFit.radiusSquared = 50 * 50;
  FigureFit.side = 1;
  EXPECT_EQ(CircleColumnAtRow(100), 150);
  EXPECT_EQ(CircleColumnAtRow(130), 140);
  FigureFit.side = -1;
  EXPECT_EQ(CircleColumnAtRow(70), 60);
  // Beyond the circle the root of the absolute value is taken.
  EXPECT_EQ(CircleColumnAtRow(250), 100 - RoundedSquareRoot(150 * 150 - 2500));
  // Rows far from a centre outside the band: the squares exceed 32 bits.
  FigureFit.centreRow = -30000;
  FigureFit.radiusSquared = std::int64_t(32767) * 32767;
  FigureFit.side = 1;
  EXPECT_NEAR(CircleColumnAtRow(2700), 100 + std::sqrt(32767.0 * 32767 - 32700.0 * 32700), 1);
}

TEST(RoundedSquareRootWideTest, AgreesWithThe32BitRootAndGoesBeyond) {
  std::mt19937 random(5);
  std::uniform_int_distribution<std::int32_t> any(std::numeric_limits<std::int32_t>::min() + 1,
                                                  std::numeric_limits<std::int32_t>::max());
  for (std::int32_t n : {0, 1, 2, 3, 6, 7, 12, 13, -9, 2147395600, 2147483647, -2147483647}) {
    EXPECT_EQ(RoundedSquareRootWide(n), RoundedSquareRoot(n)) << n;
  }
  for (int i = 0; i < 20000; ++i) {
    const std::int32_t n = any(random);
    ASSERT_EQ(RoundedSquareRootWide(n), RoundedSquareRoot(n)) << n;
  }
  const std::int64_t k = 3000000000;
  EXPECT_EQ(RoundedSquareRootWide(k * k + k), k);
  EXPECT_EQ(RoundedSquareRootWide(k * k + k + 1), k + 1);
  EXPECT_EQ(RoundedSquareRootWide(-(k * k)), k);
}

TEST(MomentsTest, ModesKeepTheirOrders) {
  ResetMoments(kMomentsToSecondOrder);
  AddMomentPoint(3, 4);
  EXPECT_EQ(FigureFit.n, 1u);
  EXPECT_TRUE(FigureFit.sumXY == 12);
  EXPECT_TRUE(FigureFit.sumXXX == 0);
  ResetMoments(kMomentsToThirdOrder);
  AddMomentPoint(3, 4);
  EXPECT_TRUE(FigureFit.sumXXY == 36);
  EXPECT_TRUE(FigureFit.sumXXXX == 0);
  ResetMoments(kMomentsToFourthOrder);
  AddMomentPoint(-32768, 32767);
  EXPECT_TRUE(FigureFit.sumXXYY == __int128(32768) * 32768 * 32767 * 32767);
}

}  // namespace

}  // namespace select_figure_fit_test
