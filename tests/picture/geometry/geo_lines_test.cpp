#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "raster/picture/geometry/geo_lines.h"

namespace picture_geometry_geo_lines_test {

namespace {

constexpr double kPi = kGeoPi;

geoPoint P(double x, double y) { return {x, y}; }

}  // namespace

TEST(GeoPoints, MidPointNearerAndFartherPoint) {
  geoPoint a = P(0, 0), b = P(4, 2), out;
  geoMidPoint(&a, &b, &out);
  EXPECT_EQ(out.x, 2.0);
  EXPECT_EQ(out.y, 1.0);

  geoPoint p = P(1, 3);  // as far from a as from b: both answer the first point
  EXPECT_EQ(geoNearerPoint(&a, &b, &p), &a);
  EXPECT_EQ(geoFartherPoint(&a, &b, &p), &a);
  geoPoint q = P(3, 2);
  EXPECT_EQ(geoNearerPoint(&a, &b, &q), &b);
  EXPECT_EQ(geoFartherPoint(&a, &b, &q), &a);
}

TEST(GeoPoints, DirectionAngles) {
  geoPoint o = P(0, 0);
  struct Case { geoPoint p; double angle; } cases[] = {
      {P(1, 0), 0.0}, {P(0, 1), kPi / 2}, {P(0, -1), 3 * kPi / 2}, {P(-1, 0), kPi},
      {P(0, 0), 0.0}, {P(0.5e-8, -0.5e-8), 0.0}};
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(geoDirectionAngle(&o, &c.p), c.angle) << c.p.x;
}

TEST(GeoPoints, PolarAndRotatedFrame) {
  geoPoint v = P(0, 2);
  double length, angle;
  EXPECT_DOUBLE_EQ(geoToPolar(&v, &length, &angle), kPi / 2);
  EXPECT_EQ(length, 2.0);

  geoPoint out;
  geoPolarPoint(2.0, kPi / 2, &out);
  EXPECT_NEAR(out.x, 0.0, 1e-15);
  EXPECT_EQ(out.y, 2.0);

  // (2, 3) seen from (1, 1) in axes turned by a quarter turn.
  geoPoint p = P(2, 3), origin = P(1, 1);
  geoToRotatedFrame(&p, kPi / 2, &origin, &out);
  EXPECT_NEAR(out.x, 2.0, 1e-12);
  EXPECT_NEAR(out.y, -1.0, 1e-12);
}

TEST(GeoSegments, NearestPoints) {
  geoLine s{0, 0, 10, 0};
  geoPoint out, p = P(5, 3);
  EXPECT_EQ(geoNearestPointOnSegment(&s, &p, &out), 9.0);
  EXPECT_EQ(out.x, 5.0);
  EXPECT_EQ(out.y, 0.0);
  p = P(12, 3);
  EXPECT_EQ(geoNearestPointOnSegment(&s, &p, &out), 13.0);
  EXPECT_EQ(out.x, 10.0);

  geoLine vertical{2, 0, 2, 10};
  p = P(7, 4);
  EXPECT_EQ(geoNearestPointOnSegment(&vertical, &p, &out), 25.0);
  EXPECT_EQ(out.x, 2.0);
  EXPECT_EQ(out.y, 4.0);

  // A slanted line: the foot is where the perpendicular meets it.
  geoLine slanted{0, 0, 4, 4};
  p = P(0, 4);
  EXPECT_NEAR(geoNearestPointOnLine(&slanted, &p, &out), 8.0, 1e-12);
  EXPECT_NEAR(out.x, 2.0, 1e-12);
  EXPECT_NEAR(out.y, 2.0, 1e-12);

  // Snapping to the ends of a segment.
  geoLine shortSegment{4, 0, 6, 0};
  geoPoint onIt = P(5, 0.0);
  EXPECT_EQ(geoNearestSegmentEnd(&shortSegment, &onIt), 0);
  geoPoint left = P(-1, 1);
  EXPECT_EQ(geoNearestSegmentEnd(&shortSegment, &left), 1);
  EXPECT_EQ(left.x, 4.0);
  geoPoint right = P(9, 1);
  EXPECT_EQ(geoNearestSegmentEnd(&shortSegment, &right), 2);
  EXPECT_EQ(right.x, 6.0);
}

TEST(GeoSegments, PointOnSegmentIncludesEndsOnly) {
  geoLine s{0, 0, 10, 10};
  geoPoint first = P(0, 0), second = P(10, 10), inside = P(3, 3), beyond = P(11, 11);
  EXPECT_EQ(geoPointOnSegment(&s, &first), 1);
  EXPECT_EQ(geoPointOnSegment(&s, &second), 1);
  EXPECT_EQ(geoPointOnSegment(&s, &inside), 1);
  EXPECT_EQ(geoPointOnSegment(&s, &beyond), 0);
}

TEST(GeoSegments, SideTests) {
  geoLine s{0, 0, 10, 10}, swapped{10, 10, 0, 0};
  geoPoint above = P(2, 5), below = P(5, 2), on = P(3, 3);
  for (const geoLine* line : {&s, &swapped}) {
    EXPECT_EQ(geoSideOfLine(line, &above), 2);
    EXPECT_EQ(geoSideOfLine(line, &below), 3);
    EXPECT_EQ(geoSideOfLine(line, &on), 1);
  }
  geoLine h{0, 0, 10, 0}, hSwapped{10, 0, 0, 0};
  geoPoint down = P(5, -1), up = P(5, 1);
  EXPECT_EQ(geoCrossSide(&h, &down), 2);
  EXPECT_EQ(geoCrossSide(&h, &up), 3);
  EXPECT_EQ(geoCrossSide(&hSwapped, &down), 3);
  EXPECT_EQ(geoCrossSide(&hSwapped, &up), 2);
  geoPoint onLine = P(5, 0.5e-9);
  EXPECT_EQ(geoCrossSide(&h, &onLine), 1);
}

TEST(GeoSegments, LineIntersections) {
  geoPoint out{-1, -1};
  geoLine a{0, 0, 10, 10}, b{0, 10, 10, 0};
  EXPECT_EQ(geoLineLineIntersect(&a, &b, &out), 1);
  EXPECT_EQ(out.x, 5.0);
  EXPECT_EQ(out.y, 5.0);

  geoLine vertical{3, 0, 3, 5}, horizontal{0, 1, 10, 1};
  EXPECT_EQ(geoLineLineIntersect(&vertical, &horizontal, &out), 1);
  EXPECT_EQ(out.x, 3.0);
  EXPECT_EQ(out.y, 1.0);
  EXPECT_EQ(geoLineLineIntersect(&horizontal, &vertical, &out), 1);
  EXPECT_EQ(out.x, 3.0);

  geoPoint untouched{-7, -7};
  geoLine v2{4, 0, 4, 9}, p1{0, 0, 1, 1}, p2{0, 1, 1, 2};
  EXPECT_EQ(geoLineLineIntersect(&vertical, &v2, &untouched), 0);
  EXPECT_EQ(geoLineLineIntersect(&p1, &p2, &untouched), 0);
  EXPECT_EQ(untouched.x, -7.0);
}

TEST(GeoSegments, IntersectionLiesOnBothLines) {
  std::mt19937 random(11);
  std::uniform_real_distribution<double> coordinate(-100.0, 100.0);
  for (int i = 0; i < 500; ++i) {
    geoLine s1{coordinate(random), coordinate(random), coordinate(random), coordinate(random)};
    geoLine s2{coordinate(random), coordinate(random), coordinate(random), coordinate(random)};
    geoPoint x;
    if (!geoLineLineIntersect(&s1, &s2, &x)) continue;
    for (const geoLine* s : {&s1, &s2}) {
      // Distance of x from the infinite line, relative to the line's length.
      double dx = s->x2 - s->x1, dy = s->y2 - s->y1;
      double cross = dx * (x.y - s->y1) - dy * (x.x - s->x1);
      EXPECT_LT(std::fabs(cross) / (dx * dx + dy * dy), 1e-6) << i;
    }
  }
}

TEST(GeoAngles, Normalisation) {
  EXPECT_EQ(geoNormalizeAngle(kGeoTwoPi), 0.0);
  EXPECT_DOUBLE_EQ(geoNormalizeAngle(3 * kPi), kPi);
  EXPECT_DOUBLE_EQ(geoNormalizeAngle(-kPi / 2), 3 * kPi / 2);
  EXPECT_EQ(geoNormalizeAngle(-5e-9), 5e-9);
  // Whole negative turns fold to 0 rather than to 2 pi.
  EXPECT_EQ(geoNormalizeAngle(-kGeoTwoPi), 0.0);
  EXPECT_EQ(geoNormalizeAngle(-2 * kGeoTwoPi), 0.0);

  std::mt19937 random(5);
  std::uniform_real_distribution<double> angle(-50.0, 50.0);
  for (int i = 0; i < 2000; ++i) {
    double a = geoNormalizeAngle(angle(random));
    EXPECT_GE(a, 0.0);
    EXPECT_LT(a, kGeoTwoPi);
    EXPECT_EQ(geoNormalizeAngle(a), a);
  }
}

TEST(GeoAngles, SpanTests) {
  EXPECT_EQ(geoAngleBetween(3 * kPi / 2, kPi / 2, 0.0), 1);
  EXPECT_EQ(geoAngleBetween(kPi / 2, 3 * kPi / 2, 0.0), 0);
  for (double x : {0.0, 1.0, 3.0, 6.0}) EXPECT_EQ(geoAngleBetween(1.0, 1.0, x), 1) << x;
  EXPECT_EQ(geoAngleBetween(1.0, 2.0, 1.0 - 0.5e-8), 1);
  EXPECT_EQ(geoAngleBetween(1.0, 2.0, 1.0 - 2e-8), 0);
  EXPECT_EQ(geoAngleStrictlyBetween(1.0, 2.0, 1.0), 0);
  EXPECT_EQ(geoAngleStrictlyBetween(1.0, 2.0, 1.5), 1);
  EXPECT_EQ(geoAngleStrictlyBetween(5.0, 1.0, 0.5), 1);
  EXPECT_EQ(geoAngleStrictlyBetween(5.0, 1.0, 3.0), 0);
}

TEST(GeoAngles, ReflectionAndNearerAngle) {
  EXPECT_DOUBLE_EQ(geoReflectAngle(1.0, 2.0), 3.0);
  EXPECT_DOUBLE_EQ(geoReflectAngle(3.0, 0.5), kGeoTwoPi - 2.0);
  EXPECT_EQ(geoNearerAngle(1.0, 3.0, 1.5), 1.0);
  EXPECT_EQ(geoNearerAngle(1.0, 3.0, 2.0), 1.0);  // a tie answers the first
  // The measure is the plain difference, not the shorter way round: 6 is far from 0.5.
  EXPECT_EQ(geoNearerAngle(6.0, 2.0, 0.5), 2.0);
}

}  // namespace picture_geometry_geo_lines_test
