#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "raster/picture/geometry/geo_circles.h"
#include "raster/picture/geometry/geo_lines.h"

namespace picture_geometry_geo_circles_test {

namespace {

constexpr double kPi = kGeoPi;

geoPoint P(double x, double y) { return {x, y}; }

void ExpectPoint(const geoPoint& p, double x, double y, double tolerance = 1e-12) {
  EXPECT_NEAR(p.x, x, tolerance);
  EXPECT_NEAR(p.y, y, tolerance);
}

double Dist(const geoPoint& a, double x, double y) { return std::hypot(a.x - x, a.y - y); }

}  // namespace

TEST(GeoCircles, CircleThroughThreePoints) {
  geoPoint a = P(0, 0), b = P(2, 0), c = P(0, 2);
  geoCircle out{-1, -1, -1};
  ASSERT_EQ(geoCircleFrom3Points(&a, &b, &c, &out), 1);
  EXPECT_DOUBLE_EQ(out.cx, 1.0);
  EXPECT_DOUBLE_EQ(out.cy, 1.0);
  EXPECT_DOUBLE_EQ(out.radius, std::sqrt(2.0));

  geoCircle untouched{-1, -2, -3};
  geoPoint d = P(4, 0);
  EXPECT_EQ(geoCircleFrom3Points(&a, &b, &d, &untouched), 0);
  EXPECT_EQ(geoCircleFrom3Points(&a, &a, &c, &untouched), 0);
  EXPECT_EQ(untouched.cx, -1.0);
  EXPECT_EQ(untouched.radius, -3.0);
}

TEST(GeoCircles, CircleThroughThreePointsHoldsThem) {
  std::mt19937 random(3);
  std::uniform_real_distribution<double> coordinate(-500.0, 500.0);
  for (int i = 0; i < 500; ++i) {
    geoPoint p[3];
    for (geoPoint& q : p) q = P(coordinate(random), coordinate(random));
    geoCircle c;
    if (!geoCircleFrom3Points(&p[0], &p[1], &p[2], &c)) continue;
    for (const geoPoint& q : p) EXPECT_NEAR(Dist(q, c.cx, c.cy), c.radius, 1e-9 * c.radius) << i;
  }
}

TEST(GeoCircles, ArcThroughThreePoints) {
  struct Case { geoPoint p1, p2, p3; double start, end; } cases[] = {
      {P(1, 0), P(0, 1), P(-1, 0), 0.0, kPi},
      {P(-1, 0), P(0, 1), P(1, 0), 0.0, kPi},
      {P(1, 0), P(0, -1), P(-1, 0), kPi, 0.0}};
  for (const Case& c : cases) {
    geoArc arc;
    ASSERT_EQ(geoArcFrom3Points(&c.p1, &c.p2, &c.p3, &arc), 1);
    EXPECT_NEAR(arc.cx, 0.0, 1e-15);
    EXPECT_NEAR(arc.cy, 0.0, 1e-15);
    EXPECT_DOUBLE_EQ(arc.startAngle, c.start);
    EXPECT_DOUBLE_EQ(arc.endAngle, c.end);
    EXPECT_EQ(geoPointOnArc(&arc, &c.p2), 1);
  }
  geoPoint a = P(0, 0), b = P(1, 1), c = P(2, 2);
  geoArc untouched{{9, 9, 9}, 9, 9};
  EXPECT_EQ(geoArcFrom3Points(&a, &b, &c, &untouched), 0);
  EXPECT_EQ(untouched.startAngle, 9.0);
}

TEST(GeoCircles, PositionAndSpanTests) {
  geoCircle circle{0, 0, 5};
  geoPoint on = P(3, 4), inside = P(1, 1), outside = P(6, 0);
  EXPECT_EQ(geoPointInCircle(&circle, &on), 1);
  EXPECT_EQ(geoPointInCircle(&circle, &inside), 2);
  EXPECT_EQ(geoPointInCircle(&circle, &outside), 3);
  EXPECT_EQ(geoPointOnCircle(&circle, &on), 1);
  EXPECT_EQ(geoPointOnCircle(&circle, &inside), 0);

  geoArc arc{{0, 0, 1}, 3 * kPi / 2, 0.0};
  EXPECT_EQ(geoAngleInArc(&arc, 7 * kPi / 4), 1);
  EXPECT_EQ(geoAngleInArc(&arc, 0.0), 1);
  EXPECT_EQ(geoAngleInArc(&arc, kPi / 2), 0);
  EXPECT_EQ(geoAngleInArc(&arc, 3 * kPi / 4), 0);
  geoPoint mid;
  geoArcMidPoint(&arc, &mid);
  ExpectPoint(mid, std::cos(7 * kPi / 4), std::sin(7 * kPi / 4));

  geoArc whole{{0, 0, 1}, 1.0, 1.0};
  for (double t : {0.0, 1.0, 2.5, 6.0}) EXPECT_EQ(geoAngleInArc(&whole, t), 1) << t;
}

TEST(GeoCircles, ClampAngleToArc) {
  geoArc arc{{0, 0, 1}, 1.0, 2.0};
  double t = 1.5;
  EXPECT_EQ(geoClampAngleToArc(&arc, &t), 0);
  EXPECT_EQ(t, 1.5);
  t = 0.5;
  EXPECT_EQ(geoClampAngleToArc(&arc, &t), 1);
  EXPECT_EQ(t, 1.0);
  t = 2.7;
  EXPECT_EQ(geoClampAngleToArc(&arc, &t), 2);
  EXPECT_EQ(t, 2.0);
}

TEST(GeoCircles, LineCircleIntersections) {
  geoCircle circle{0, 0, 5};
  geoPoint out[2];
  geoLine slanted{0, 1, 1, 2};
  ASSERT_EQ(geoLineCircleIntersect(&slanted, &circle, out), 2);
  ExpectPoint(out[0], -4, -3);
  ExpectPoint(out[1], 3, 4);
  geoLine vertical{3, -10, 3, 10};
  ASSERT_EQ(geoLineCircleIntersect(&vertical, &circle, out), 2);
  ExpectPoint(out[0], 3, -4);
  ExpectPoint(out[1], 3, 4);
  geoLine tangent{0, 5, 1, 5};
  ASSERT_EQ(geoLineCircleIntersect(&tangent, &circle, out), 1);
  ExpectPoint(out[0], 0, 5);
  geoLine miss{0, 6, 1, 6};
  EXPECT_EQ(geoLineCircleIntersect(&miss, &circle, out), 0);
}

TEST(GeoCircles, IntersectionsLieOnBothFigures) {
  std::mt19937 random(9);
  std::uniform_real_distribution<double> coordinate(-20.0, 20.0);
  geoCircle circle{1.5, -2.0, 9.0};
  int found = 0;
  for (int i = 0; i < 500; ++i) {
    geoLine s{coordinate(random), coordinate(random), coordinate(random), coordinate(random)};
    geoPoint out[2];
    int n = geoLineCircleIntersect(&s, &circle, out);
    found += n;
    for (int k = 0; k < n; ++k) {
      EXPECT_NEAR(Dist(out[k], circle.cx, circle.cy), circle.radius, 1e-9) << i;
      double dx = s.x2 - s.x1, dy = s.y2 - s.y1;
      double cross = dx * (out[k].y - s.y1) - dy * (out[k].x - s.x1);
      EXPECT_LT(std::fabs(cross) / std::hypot(dx, dy), 1e-8) << i;
    }
  }
  EXPECT_GT(found, 100);
}

TEST(GeoCircles, ArcIntersectionsKeepPointsOnTheArc) {
  geoArc upper{{0, 0, 5}, 0.0, kPi};
  geoLine horizontal{-10, 3, 10, 3}, below{-10, -3, 10, -3};
  geoPoint out[2];
  EXPECT_EQ(geoLineArcIntersect(&horizontal, &upper, out), 2);
  EXPECT_EQ(geoLineArcIntersect(&below, &upper, out), 0);
  geoLine vertical{3, -10, 3, 10};
  ASSERT_EQ(geoLineArcIntersect(&vertical, &upper, out), 1);
  ExpectPoint(out[0], 3, 4);
}

TEST(GeoCircles, RadialPoints) {
  geoCircle circle{0, 0, 5};
  geoPoint out[2], centre = P(0, 0), p = P(10, 0);
  EXPECT_EQ(geoRadialPoints(&circle, &centre, out), 0);
  ASSERT_EQ(geoRadialPoints(&circle, &p, out), 2);
  ExpectPoint(out[0], -5, 0);
  ExpectPoint(out[1], 5, 0);
  geoArc right{{0, 0, 5}, 3 * kPi / 2, kPi / 2};
  ASSERT_EQ(geoArcRadialPoints(&right, &p, out), 1);
  ExpectPoint(out[0], 5, 0);
  EXPECT_EQ(geoArcRadialPoints(&right, &centre, out), 0);
}

TEST(GeoCircles, TangentPoints) {
  geoCircle circle{0, 0, 5};
  geoPoint out[2], far = P(10, 0), on = P(5, 0), inside = P(1, 0);
  ASSERT_EQ(geoTangentPoints(&circle, &far, out), 2);
  ExpectPoint(out[0], 2.5, 4.330127018922193);
  ExpectPoint(out[1], 2.5, -4.330127018922193);
  for (const geoPoint& t : out) {  // the radius to a tangent point is square to the tangent
    EXPECT_NEAR(t.x * (t.x - far.x) + t.y * (t.y - far.y), 0.0, 1e-9);
  }
  ASSERT_EQ(geoTangentPoints(&circle, &on, out), 1);
  ExpectPoint(out[0], 5, 0);
  EXPECT_EQ(geoTangentPoints(&circle, &inside, out), 0);
  geoCircle small{0, 0, 0.5};
  geoPoint near = P(0.6, 0);
  EXPECT_EQ(geoTangentPoints(&small, &near, out), 2);

  geoArc upper{{0, 0, 5}, 0.0, kPi};
  ASSERT_EQ(geoArcTangentPoints(&upper, &far, out), 1);
  ExpectPoint(out[0], 2.5, 4.330127018922193);
}

TEST(GeoCircles, NearestPoints) {
  geoCircle circle{0, 0, 5};
  geoPoint out, centre = P(0, 0), far = P(10, 0);
  EXPECT_EQ(geoNearestPointOnCircle(&circle, &centre, &out), 25.0);
  ExpectPoint(out, 5, 0, 0);
  EXPECT_DOUBLE_EQ(geoNearestPointOnCircle(&circle, &far, &out), 25.0);
  ExpectPoint(out, 5, 0);

  geoArc quarter{{0, 0, 5}, 0.0, kPi / 2};
  geoPoint p = P(-10, -1);
  EXPECT_NEAR(geoNearestPointOnArc(&quarter, &p, &out), 136.0, 1e-9);
  ExpectPoint(out, 0, 5, 1e-12);
  p = P(-10, -10);
  EXPECT_NEAR(geoNearestPointOnArc(&quarter, &p, &out), 325.0, 1e-9);
  ExpectPoint(out, 5, 0);
  p = P(10, 10);
  geoNearestPointOnArc(&quarter, &p, &out);
  ExpectPoint(out, 5 / std::sqrt(2.0), 5 / std::sqrt(2.0));
}

TEST(GeoCircles, EndPointsAndPolarPoints) {
  geoArc arc{{1, 2, 3}, 0.0, kPi / 2};
  geoPoint start, end;
  geoArcEndPoints(&arc, &start, &end);
  ExpectPoint(start, 4, 2);
  ExpectPoint(end, 1, 5);
  geoPoint out;
  geoPolarPointFromCentre(&arc, 2.0, kPi, &out);
  ExpectPoint(out, -1, 2);
}

}  // namespace picture_geometry_geo_circles_test
