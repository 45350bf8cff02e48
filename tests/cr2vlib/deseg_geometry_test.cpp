#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <numbers>

#include "raster/cr2vlib/direction_angles.h"
#include "raster/cr2vlib/extended_geometry.h"

namespace cr2vlib_deseg_geometry_test {

namespace {

class DesegGeometryTest : public ::testing::Test {
 protected:
  void SetUp() override { set_geom_tolerance(1); }
  void TearDown() override { set_geom_tolerance(1); }
};

TEST_F(DesegGeometryTest, Q15DirectionsTruncateAndKeepTheDiagonalExact) {
  struct Case {
    int dx, dy;
    std::int16_t ux, uy;
  };
  const Case cases[] = {{0, 0, 0, 0},           {5, -5, 23169, -23169}, {-5, 5, -23169, 23169},
                        {0, 7, 0, 32767},       {1, 0, 32767, 0},       {-9, 0, -32767, 0},
                        {3, 4, 19660, 26213},   {-4, -3, -26213, -19660}};
  for (const Case& c : cases) {
    std::int16_t ux, uy;
    q15_direction(c.dx, c.dy, &ux, &uy);
    EXPECT_EQ(ux, c.ux) << c.dx << "," << c.dy;
    EXPECT_EQ(uy, c.uy) << c.dx << "," << c.dy;
  }
}

TEST_F(DesegGeometryTest, DirectionAnglesAreSinglePrecisionFractionsOfATurn) {
  struct Case {
    int x1, y1, x2, y2;
    int angle;
  };
  // Equal points count as the single-precision pi/2, which is not 536870911.
  const Case cases[] = {{0, 0, 0, 0, 536870926},     {0, 0, 1, 0, 0},
                        {0, 0, 0, -1, 1610612739},   {0, 0, -1, 0, 1073741853},
                        {0, 0, 1, 1, 268435463},     {0, 0, -3, -4, 1390675173},
                        {10, 10, 20, 0, 1879048141}, {7, 3, 7, 9, 536870926}};
  for (const Case& c : cases)
    EXPECT_EQ(direction_angle(c.x1, c.y1, c.x2, c.y2), c.angle) << c.x2 << "," << c.y2;
  EXPECT_EQ(direction_angle_radians(0, 0, 0, -4), static_cast<float>(3 * std::numbers::pi / 2));
}

TEST_F(DesegGeometryTest, AngleBetweenDirectionsRunsFromTheSecondToTheFirst) {
  const float twoPi = static_cast<float>(2 * std::numbers::pi);
  EXPECT_EQ(angle_between_directions(0, 0, 5, 0, 10, 0), twoPi);
  EXPECT_EQ(angle_between_directions(0, 0, 0, 0, 10, 0), 0.0f);
  EXPECT_EQ(angle_between_directions(3, 3, 4, 4, 3, 3), 0.0f);
  EXPECT_EQ(angle_between_directions(0, 0, 0, 5, 5, 0), static_cast<float>(std::numbers::pi / 2));
  EXPECT_EQ(angle_between_directions(0, 0, 5, 0, 0, 5),
            static_cast<float>(2 * std::numbers::pi - std::numbers::pi / 2));
}

TEST_F(DesegGeometryTest, LineIntersectionsStoreOutOfRangePoints) {
  int x = 99, y = 99;
  // Parallel lines.
  EXPECT_EQ(intersect_lines(0, 0, 32767, 0, 0, 5, -32767, 0, &x, &y), 0);
  EXPECT_EQ(x, 99);
  EXPECT_EQ(intersect_lines(0, 0, 32767, 0, 7, 9, 0, 32767, &x, &y), 1);
  EXPECT_EQ(x, 7);
  EXPECT_EQ(y, 0);
  // A point at x = -3 is stored with code 2, not refused.
  EXPECT_EQ(intersect_lines(-3, 40, 0, 32767, 10, 5, 32767, 0, &x, &y), 2);
  EXPECT_EQ(x, -3);
  EXPECT_EQ(y, 5);
  EXPECT_EQ(intersect_lines_points(-3, 0, -3, 10, 0, 5, 10, 5, &x, &y), 2);
  EXPECT_EQ(x, -3);
  EXPECT_EQ(y, 5);
  EXPECT_EQ(intersect_lines_points(0, 0, 10, 10, 0, 10, 10, 0, &x, &y), 1);
  EXPECT_EQ(x, 5);
  EXPECT_EQ(y, 5);
  EXPECT_EQ(intersect_lines_points(0, 0, 10, 10, 1, 1, 11, 11, &x, &y), 0);
  // The largest coordinate is in range, one beyond it is not.
  const int limit = 0x3fffc00;
  EXPECT_EQ(intersect_lines_points(limit, 0, limit, 10, 0, 5, 10, 5, &x, &y), 1);
  EXPECT_EQ(intersect_lines_points(limit + 1, 0, limit + 1, 10, 0, 5, 10, 5, &x, &y), 2);
}

TEST_F(DesegGeometryTest, LineCircleIntersectionCodesFollowTheRangeOfEachPoint) {
  struct Case {
    int x, y;
    std::int16_t ux, uy;
    int cx, cy, r;
    int code, x1, y1, x2, y2;
  };
  const Case cases[] = {
      {0, 20, 32767, 0, 20, 20, 10, 3, 10, 20, 30, 20},    // both in range
      {0, 0, 32767, 0, 0, 0, 5, 4, -5, 0, 5, 0},           // first at x = -5
      {0, -20, 32767, 0, 0, -20, 5, 5, -5, -20, 5, -20},   // both below 0
      {0, 10, 32767, 0, 20, 20, 10, 1, 20, 10, 0, 0},      // touching: the foot
      {0, 30, 32767, 0, 20, 20, 8, 0, 0, 0, 0, 0},         // apart
      {0, 30, 0, 0, 20, 20, 9, 0, 0, 0, 0, 0},             // no direction
  };
  for (const Case& c : cases) {
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    EXPECT_EQ(intersect_line_circle(c.x, c.y, c.ux, c.uy, c.cx, c.cy, c.r, &x1, &y1, &x2, &y2),
              c.code)
        << c.y << " r" << c.r;
    EXPECT_EQ(x1, c.x1);
    EXPECT_EQ(y1, c.y1);
    EXPECT_EQ(x2, c.x2);
    EXPECT_EQ(y2, c.y2);
  }
}

TEST_F(DesegGeometryTest, TheToleranceOfOnePixelCatchesALinePassingJustOutside) {
  // A circle of 10 pixels in extended units and a line 614 units (0.6 pixel) outside it.
  const int cx = 100 * 1024, cy = 100 * 1024, r = 10 * 1024;
  int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  EXPECT_EQ(intersect_line_circle(0, cy + r + 614, 32767, 0, cx, cy, r, &x1, &y1, &x2, &y2), 0);
  set_geom_tolerance(1024);
  EXPECT_EQ(intersect_line_circle(0, cy + r + 614, 32767, 0, cx, cy, r, &x1, &y1, &x2, &y2), 1);
  EXPECT_EQ(x1, cx);
  EXPECT_EQ(y1, cy + r + 614);
  EXPECT_EQ(intersect_line_circle(0, cy + r + 1025, 32767, 0, cx, cy, r, &x1, &y1, &x2, &y2), 0);
}

TEST_F(DesegGeometryTest, CircleIntersections) {
  int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  EXPECT_EQ(intersect_circles(20, 20, 5, 20, 20, 5, &x1, &y1, &x2, &y2), 0);  // identical
  EXPECT_EQ(intersect_circles(20, 20, 5, 20, 20, 9, &x1, &y1, &x2, &y2), 0);  // concentric
  EXPECT_EQ(intersect_circles(0, 0, 5, 6, 0, 5, &x1, &y1, &x2, &y2), 4);
  EXPECT_EQ(x1, 3);
  EXPECT_EQ(y1, -4);
  EXPECT_EQ(x2, 3);
  EXPECT_EQ(y2, 4);
  EXPECT_EQ(intersect_circles(10, 10, 5, 16, 10, 5, &x1, &y1, &x2, &y2), 3);
  // Touching from outside: the point on the larger circle, in both outputs.
  EXPECT_EQ(intersect_circles(10, 10, 4, 20, 10, 6, &x1, &y1, &x2, &y2), 1);
  EXPECT_EQ(x1, 14);
  EXPECT_EQ(x2, 14);
  EXPECT_EQ(y1, 10);
  EXPECT_EQ(intersect_circles(10, 10, 4, 30, 10, 6, &x1, &y1, &x2, &y2), 0);
  // Through two points: in-range points first.
  EXPECT_EQ(intersect_circle_line_points(0, 10, 5, 10, 10, 20, 10, &x1, &y1, &x2, &y2), 4);
  EXPECT_EQ(x1, 5);
  EXPECT_EQ(x2, -5);
  EXPECT_EQ(intersect_circle_line_points(20, 10, 5, 0, 10, 40, 10, &x1, &y1, &x2, &y2), 3);
  EXPECT_EQ(x1, 15);
  EXPECT_EQ(x2, 25);
  EXPECT_EQ(intersect_circle_line_points(20, 10, 5, 0, 5, 40, 5, &x1, &y1, &x2, &y2), 1);
  EXPECT_EQ(x1, 20);
  EXPECT_EQ(y1, 5);
}

TEST_F(DesegGeometryTest, DistancesAndFeet) {
  EXPECT_EQ(dist2_points(1, 2, 4, 6), 25.0);
  EXPECT_EQ(second_point_farther(0, 0, 3, 4, 4, 3), 0);
  EXPECT_EQ(second_point_farther(0, 0, 3, 4, 4, 4), 1);
  EXPECT_EQ(dist2_to_line(5, 7, 0, 0, 32767, 0), 49.0);
  // The foot is truncated before the distance is taken.
  EXPECT_EQ(dist2_to_line(3, 0, 0, 0, 23169, 23169), 5.0);
  EXPECT_EQ(dist2_to_line_through_points(5, 50, 0, 0, 10, 0), 2500.0);
  EXPECT_EQ(dist2_to_circle(20, 0, 0, 0, 5), 225.0);
  EXPECT_EQ(dist2_to_circle(0, 0, 0, 0, 5), 25.0);
  int x, y;
  EXPECT_EQ(foot_on_line(5, 7, 0, 0, 32767, 0, &x, &y), 1);
  EXPECT_EQ(x, 5);
  EXPECT_EQ(y, 0);
  EXPECT_EQ(foot_on_line(-5, 7, 0, 0, 32767, 0, &x, &y), 2);
}

TEST_F(DesegGeometryTest, JunctionPointsOfTwoLinks) {
  int x = 0, y = 0;
  std::int16_t dx = 0, dy = 0;
  // Parallel lines meet at the midpoint of their points, along the first one.
  EXPECT_EQ(line_line_junction_point(0, 0, 32767, 0, 11, 5, 32767, 0, &x, &y, &dx, &dy), 1);
  EXPECT_EQ(x, 5);
  EXPECT_EQ(y, 2);
  EXPECT_EQ(dx, 32767);
  // Perpendicular lines whose feet meet at the intersection: no junction point.
  EXPECT_EQ(line_line_junction_point(0, 0, 32767, 0, 10, 5, 0, 32767, &x, &y, &dx, &dy), 0);
  // A line through (0, 20) along x and a circle of radius 10 at (50, 0): halfway between the
  // foot (50, 20) and the circle point (50, 10).
  EXPECT_EQ(line_arc_junction_point(0, 20, 32767, 0, 50, 0, 10, &x, &y, &dx, &dy), 1);
  EXPECT_EQ(x, 50);
  EXPECT_EQ(y, 15);
  EXPECT_EQ(dx, 32767);
  EXPECT_EQ(dy, 0);
  // Out of range on x: moved along the line onto x = 0.
  EXPECT_EQ(line_arc_junction_point(0, 20, 23169, 23169, -40, 0, 10, &x, &y, &dx, &dy), 1);
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 23);
  // Two crossing circles: the chord's foot on the centre line.
  EXPECT_EQ(arc_arc_junction_point(10, 10, 5, 16, 10, 5, &x, &y, &dx, &dy), 1);
  EXPECT_EQ(x, 13);
  EXPECT_EQ(y, 10);
  EXPECT_EQ(dx, 0);
  EXPECT_EQ(dy, 32767);
  // Apart: between their nearest points; one inside the other: none.
  EXPECT_EQ(arc_arc_junction_point(0, 10, 4, 20, 10, 4, &x, &y, &dx, &dy), 1);
  EXPECT_EQ(x, 10);
  EXPECT_EQ(y, 10);
  EXPECT_EQ(arc_arc_junction_point(20, 20, 10, 21, 20, 3, &x, &y, &dx, &dy), 0);
}

TEST_F(DesegGeometryTest, CircleThroughThreePoints) {
  int cx, cy, r;
  EXPECT_EQ(circle_through_points(0, 0, 10, 0, 0, 10, &cx, &cy, &r), 1);
  EXPECT_EQ(cx, 5);
  EXPECT_EQ(cy, 5);
  EXPECT_EQ(r, 7);
  EXPECT_EQ(circle_through_points(100, 50, 50, 100, 0, 50, &cx, &cy, &r), 1);
  EXPECT_EQ(cx, 50);
  EXPECT_EQ(cy, 50);
  EXPECT_EQ(r, 50);
  EXPECT_EQ(circle_through_points(0, 0, 5, 5, 10, 10, &cx, &cy, &r), 0);
}

}  // namespace

}  // namespace cr2vlib_deseg_geometry_test
