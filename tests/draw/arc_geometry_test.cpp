/*
 * Checks three pieces of arc arithmetic on integer pixel points: the start, middle and end of an
 * arc, the circle through three points, and the box around an arc. Arcs run in increasing angle
 * with y growing downwards, so points are formed with a minus before the sine. Each function gets
 * worked examples, including degenerate input, and the circle and the box are also tried on random
 * figures with fixed seeds, where tolerances absorb the rounding to pixels.
 */
#include "raster/draw/arc_geometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace draw_arc_geometry_test {

TEST(ArcEndAndMidPoints, WorkedExamples) {
  std::int32_t sx, sy, mx, my, ex, ey;
  // Angle pi / 2 lies above the centre, at y 90. The middle at pi / 4 is (107.07, 92.93) and comes
  // out as (107, 92), so the fraction is dropped rather than rounded.
  ArcRecord quarter{100, 100, 10, 0, M_PI / 2};
  EXPECT_EQ(ArcEndAndMidPoints(&quarter, &sx, &sy, &mx, &my, &ex, &ey), 1);
  EXPECT_EQ(std::tuple(sx, sy, mx, my, ex, ey), std::tuple(110, 100, 107, 92, 100, 90));
  // An end angle below the start wraps round: the sweep is three quarters of a turn, which puts
  // the middle at 5 pi / 4, left of and below the centre.
  ArcRecord around{100, 100, 10, M_PI / 2, 0};
  ArcEndAndMidPoints(&around, &sx, &sy, &mx, &my, &ex, &ey);
  EXPECT_EQ(std::pair(mx, my), std::pair(92, 107));
  // Equal angles give the point opposite the start.
  ArcRecord closed{50, 50, 20, 0, 0};
  ArcEndAndMidPoints(&closed, &sx, &sy, &mx, &my, &ex, &ey);
  EXPECT_EQ(std::pair(mx, my), std::pair(30, 50));
  // Values beyond i32 are held at its limits rather than wrapped.
  ArcRecord huge{1e12, -1e12, 5, 0, 1};
  ArcEndAndMidPoints(&huge, &sx, &sy, &mx, &my, &ex, &ey);
  EXPECT_EQ(sx, INT32_MAX);
  EXPECT_EQ(sy, INT32_MIN);
}

TEST(CircleFromThreePoints, WorkedExamplesAndCollinearPoints) {
  std::int32_t cx = -1, cy = -1, r = -1;
  EXPECT_EQ(CircleFromThreePoints(0, 0, 10, 0, 0, 10, &cx, &cy, &r), 1);
  // The right angle at the origin makes the other two points a diameter, so the centre is (5, 5)
  // and the radius 7.07 becomes 7.
  EXPECT_EQ(std::tuple(cx, cy, r), std::tuple(5, 5, 7));
  EXPECT_EQ(CircleFromThreePoints(0, 0, 1, 1, 2, 2, &cx, &cy, &r), 0);
  // A refusal overwrites the outputs with zeros; the 5, 5, 7 from the previous call must not
  // survive.
  EXPECT_EQ(std::tuple(cx, cy, r), std::tuple(0, 0, 0));
  EXPECT_EQ(CircleFromThreePoints(4, 4, 4, 4, 9, 1, &cx, &cy, &r), 0);
  // Nearly collinear far-apart points put the centre beyond i32: refused the same way.
  EXPECT_EQ(CircleFromThreePoints(-2000000000, 0, 0, 1, 2000000000, 0, &cx, &cy, &r), 0);
  EXPECT_EQ(std::tuple(cx, cy, r), std::tuple(0, 0, 0));
}

TEST(CircleFromThreePoints, PointsLieOnTheCircleFound) {
  std::mt19937 random(4);
  for (int i = 0; i < 2000; ++i) {
    // Three points on a known circle, rounded to pixels.
    const int cx = int(random() % 2000) - 1000, cy = int(random() % 2000) - 1000;
    const double r = 20 + random() % 500;
    int xs[3], ys[3];
    for (int k = 0; k < 3; ++k) {
      // The base angles are a third of a turn apart and the shift is below 1 radian, so
      // neighbouring points stay more than 1 radian apart. Closer points would let pixel rounding
      // move the centre far beyond the tolerances below.
      const double a = 2 * M_PI * k / 3 + double(random() % 100) / 100.0;
      xs[k] = cx + int(std::lround(r * std::cos(a)));
      ys[k] = cy + int(std::lround(r * std::sin(a)));
    }
    std::int32_t fx, fy, fr;
    ASSERT_EQ(CircleFromThreePoints(xs[0], ys[0], xs[1], ys[1], xs[2], ys[2], &fx, &fy, &fr), 1);
    for (int k = 0; k < 3; ++k) ASSERT_NEAR(std::hypot(xs[k] - fx, ys[k] - fy), fr, 4.0) << i;
    ASSERT_NEAR(fr, r, 3.0);
  }
}

TEST(ArcBoundingBox, WorkedExamplesAndSampledArcs) {
  std::int32_t x0, y0, x1, y1;
  ArcBoundingBox(110, 100, 100, 90, 100, 100, &x0, &y0, &x1, &y1, 10);
  EXPECT_EQ(std::tuple(x0, y0, x1, y1), std::tuple(100, 90, 110, 100));
  // Swapping the end points selects the other three quarters of the circle, which pass the left,
  // bottom and right extremes and so fill the whole box.
  ArcBoundingBox(100, 90, 110, 100, 100, 100, &x0, &y0, &x1, &y1, 10);
  EXPECT_EQ(std::tuple(x0, y0, x1, y1), std::tuple(90, 90, 110, 110));
  // Coinciding end points are taken as the full circle.
  ArcBoundingBox(107, 93, 107, 93, 100, 100, &x0, &y0, &x1, &y1, 10);
  EXPECT_EQ(std::tuple(x0, y0, x1, y1), std::tuple(90, 90, 110, 110));
  // Random arcs: the box holds every point of the arc and each side is reached by an end point
  // or by the circle's extreme on that side.
  std::mt19937 random(8);
  for (int i = 0; i < 3000; ++i) {
    const int r = 50;
    const double s = 2 * M_PI * double(random() % 997) / 997.0,
                 e = 2 * M_PI * double(random() % 991) / 991.0;
    auto at = [&](double a) {
      return std::pair(int(std::lround(100 + r * std::cos(a))),
                       int(std::lround(100 - r * std::sin(a))));
    };
    auto [ax, ay] = at(s);
    auto [bx, by] = at(e);
    // Different angles can round to the same pixel, which the function would take as a full circle
    // whatever the real sweep is, so such pairs are left out.
    if (ax == bx && ay == by) continue;
    ArcBoundingBox(ax, ay, bx, by, 100, 100, &x0, &y0, &x1, &y1, r);
    const double sweep = std::fmod(e - s + 4 * M_PI, 2 * M_PI);
    for (int t = 1; t < 100; ++t) {
      const double a = s + sweep * t / 100.0;
      const double px = 100 + r * std::cos(a), py = 100 - r * std::sin(a);
      // The slack of one pixel is needed because the box is built from rounded end points while
      // the samples lie on the exact circle.
      ASSERT_GE(px, x0 - 1.0) << i;
      ASSERT_LE(px, x1 + 1.0) << i;
      ASSERT_GE(py, y0 - 1.0) << i;
      ASSERT_LE(py, y1 + 1.0) << i;
    }
    ASSERT_TRUE(x0 == std::min(ax, bx) || x0 == 100 - r);
    ASSERT_TRUE(x1 == std::max(ax, bx) || x1 == 100 + r);
    ASSERT_TRUE(y0 == std::min(ay, by) || y0 == 100 - r);
    ASSERT_TRUE(y1 == std::max(ay, by) || y1 == 100 + r);
  }
}

}  // namespace draw_arc_geometry_test
