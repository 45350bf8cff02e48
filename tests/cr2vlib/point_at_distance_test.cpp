/*
 * Checks the function that steps a given distance from a base point towards a target and rounds
 * the result to whole coordinates. A table covers signs, rounding and the range limits, and a
 * random test compares against a separate long double calculation. The answer is 1 for a point in
 * range, 2 for a point that is written but out of range, and 0 when the two points coincide.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <random>

#include "raster/cr2vlib/extended_geometry.h"

namespace cr2vlib_point_at_distance_test {

namespace {

struct TowardsCase {
  const char* what;
  int tx, ty, bx, by, d;
  int answer, x, y;
};

TEST(PointAtDistanceTowards, Table) {
  // The limit 0x3fffc00 equals 65535 * 1024 and is itself still in range. In the last row the ends
  // differ by 2^32 - 1, more than an int holds; the step of 10 along the diagonal is 7.07 on each
  // axis, hence INT_MIN + 7.
  const TowardsCase cases[] = {
      {"along x", 10, 0, 0, 0, 5, 1, 5, 0},
      {"beyond the target", 10, 0, 0, 0, 25, 1, 25, 0},
      {"negative distance stays on the target's side", 10, 0, 0, 0, -5, 1, 5, 0},
      {"zero distance is the base", 7, 9, 3, 4, 0, 1, 3, 4},
      {"three-four-five", 3, 4, 0, 0, 10, 1, 6, 8},
      {"rounding half away from zero, negative side", -3, -4, 0, 0, 2, 2, -1, -2},
      {"rounding of positive coordinates", 103, 104, 100, 100, 2, 1, 101, 102},
      {"left of column 0 is out of range", -10, 0, 0, 0, 5, 2, -5, 0},
      {"beyond the extended limit", 0x3fffc00 + 10, 0, 0x3fffc00, 0, 1, 2, 0x3fffc00 + 1, 0},
      {"on the extended limit", 0x3fffc00, 0x3fffc00, 0x3fffc00 - 4, 0x3fffc00, 4, 1, 0x3fffc00,
       0x3fffc00},
      {"far-apart ends do not overflow", INT_MAX, INT_MAX, INT_MIN, INT_MIN, 10, 2, INT_MIN + 7,
       INT_MIN + 7},
  };
  for (const TowardsCase& c : cases) {
    // No row expects -99, so an output that was not written shows up even when the answer is 2.
    int x = -99, y = -99;
    EXPECT_EQ(point_at_distance_towards(c.tx, c.ty, c.bx, c.by, c.d, &x, &y), c.answer) << c.what;
    EXPECT_EQ(x, c.x) << c.what;
    EXPECT_EQ(y, c.y) << c.what;
  }
}

TEST(PointAtDistanceTowards, CoincidentPointsLeaveTheOutputs) {
  int x = 11, y = 12;
  EXPECT_EQ(point_at_distance_towards(5, 6, 5, 6, 3, &x, &y), 0);
  EXPECT_EQ(x, 11);
  EXPECT_EQ(y, 12);
}

// Against a long-double projection: the answer is the exact point rounded half away from zero,
// except where the exact coordinate lies within a rounding error of a half.
TEST(PointAtDistanceTowards, MatchesAnIndependentProjection) {
  std::mt19937 random(1207);
  // Small enough that the int differences below cannot overflow. The results stay far below the
  // upper limit, so answer 2 arises here only from negative coordinates.
  std::uniform_int_distribution<int> coordinate(-70000, 70000), distance(-5000, 5000);
  int compared = 0;
  for (int i = 0; i < 20000; ++i) {
    int tx = coordinate(random), ty = coordinate(random);
    int bx = coordinate(random), by = coordinate(random), d = distance(random);
    if (tx == bx && ty == by) continue;
    long double dx = tx - bx, dy = ty - by, g = std::sqrt(dx * dx + dy * dy);
    long double ex = bx + std::abs(d) * dx / g, ey = by + std::abs(d) * dy / g;
    // Near a half the two calculations may round to different neighbours through tiny errors
    // alone, so such draws are left out.
    auto nearHalf = [](long double v) {
      return std::abs(std::abs(v - std::trunc(v)) - 0.5L) < 1e-6L;
    };
    if (nearHalf(ex) || nearHalf(ey)) continue;
    int x = 0, y = 0;
    int answer = point_at_distance_towards(tx, ty, bx, by, d, &x, &y);
    ASSERT_EQ(x, static_cast<int>(std::lround(ex))) << tx << "," << ty << " " << bx << "," << by;
    ASSERT_EQ(y, static_cast<int>(std::lround(ey)));
    bool inRange = x >= 0 && y >= 0 && x <= 0x3fffc00 && y <= 0x3fffc00;
    ASSERT_EQ(answer, inRange ? 1 : 2);
    ++compared;
  }
  // Guards against the two skips above silently emptying the test: more than 19000 of the 20000
  // draws must really be compared.
  EXPECT_GT(compared, 19000);
}

}  // namespace

}  // namespace cr2vlib_point_at_distance_test
