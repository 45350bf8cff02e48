#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "raster/picture/geometry/geo_ellipses.h"

namespace picture_geometry_geo_ellipses_test {

namespace {

constexpr double kPi = kGeoPi;

geoPoint P(double x, double y) { return {x, y}; }

geoEllipse Ellipse(double cx, double cy, double a, double b, double rotation) {
  return geoEllipse{cx, cy, a, b, rotation, {}};
}

geoEllipseArc EllipseArc(const geoEllipse& e, double start, double end) {
  return geoEllipseArc{e, start, end, {}, {}};
}

void ExpectPoint(const geoPoint& p, double x, double y, double tolerance = 1e-12) {
  EXPECT_NEAR(p.x, x, tolerance);
  EXPECT_NEAR(p.y, y, tolerance);
}

// The implicit equation of the ellipse, 0 on it.
double EllipseResidual(const geoEllipse& e, const geoPoint& p) {
  double c = std::cos(e.rotation), s = std::sin(e.rotation);
  double dx = p.x - e.cx, dy = p.y - e.cy;
  double u = c * dx + s * dy, v = -s * dx + c * dy;
  return u * u / (e.axisA * e.axisA) + v * v / (e.axisB * e.axisB) - 1.0;
}

}  // namespace

TEST(GeoEllipses, EndPointsByParameter) {
  geoEllipseArc arc = EllipseArc(Ellipse(1, 2, 3, 1, 0), 0.0, kPi / 2);
  geoPoint start, end;
  EXPECT_EQ(geoEllipseArcEndPoints(&arc, &start, &end), 1);
  ExpectPoint(start, 4, 2);
  ExpectPoint(end, 1, 3);
  arc.rotation = kPi / 2;
  geoEllipseArcEndPoints(&arc, &start, &end);
  ExpectPoint(start, 1, 5);
  ExpectPoint(end, 0, 2);
}

TEST(GeoEllipses, CoefficientsOfACircle) {
  for (double rotation : {0.0, 0.3, 2.0}) {
    geoEllipse circle = Ellipse(0, 0, 2, 2, rotation);
    geoEllipseCoeffs k;
    geoEllipseCoefficients(&circle, &k);
    EXPECT_DOUBLE_EQ(k.c, 4.0);
    EXPECT_NEAR(k.d, 0.0, 1e-15);
    EXPECT_DOUBLE_EQ(k.k, -1.0);
    EXPECT_DOUBLE_EQ(k.e, 4.0);
  }
}

TEST(GeoEllipses, LineIntersections) {
  geoEllipse e = Ellipse(0, 0, 3, 1, 0);
  geoPoint out[2];
  geoLine horizontal{-10, 0, 10, 0};
  ASSERT_EQ(geoLineEllipseIntersect(&horizontal, &e, out), 2);
  ExpectPoint(out[0], 3, 0);
  ExpectPoint(out[1], -3, 0);
  geoLine vertical{0, -10, 0, 10};
  ASSERT_EQ(geoLineEllipseIntersect(&vertical, &e, out), 2);
  ExpectPoint(out[0], 0, 1);
  ExpectPoint(out[1], 0, -1);
  geoLine touching{-10, 1, 10, 1};
  ASSERT_EQ(geoLineEllipseIntersect(&touching, &e, out), 1);
  ExpectPoint(out[0], 0, 1, 1e-9);
  geoLine point{2, 2, 2, 2};
  EXPECT_EQ(geoLineEllipseIntersect(&point, &e, out), 0);

  geoLineForm form;
  int status = -1;
  ASSERT_EQ(geoLineEllipseSolve(&touching, &e, &form, &status, out), 1);
  EXPECT_EQ(status, 11);
  EXPECT_EQ(form.yForm, 1);
  EXPECT_EQ(geoLineEllipseSolve(&vertical, &e, &form, &status, out), 2);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(form.yForm, 0);
}

TEST(GeoEllipses, IntersectionsLieOnBothFigures) {
  std::mt19937 random(4);
  std::uniform_real_distribution<double> coordinate(-12.0, 12.0);
  geoEllipse e = Ellipse(1, -1, 7, 3, 0.6);
  int found = 0;
  for (int i = 0; i < 500; ++i) {
    geoLine s{coordinate(random), coordinate(random), coordinate(random), coordinate(random)};
    geoPoint out[2];
    int n = geoLineEllipseIntersect(&s, &e, out);
    found += n;
    for (int k = 0; k < n; ++k) {
      EXPECT_NEAR(EllipseResidual(e, out[k]), 0.0, 1e-6) << i;
      double dx = s.x2 - s.x1, dy = s.y2 - s.y1;
      double cross = dx * (out[k].y - s.y1) - dy * (out[k].x - s.x1);
      EXPECT_LT(std::fabs(cross) / std::hypot(dx, dy), 1e-6) << i;
    }
  }
  EXPECT_GT(found, 100);
}

TEST(GeoEllipses, PositionTests) {
  geoEllipse e = Ellipse(0, 0, 3, 1, 0);
  geoPoint inside = P(2, 0), on = P(3, 0), outside = P(0, 2);
  EXPECT_EQ(geoPointInEllipse(&e, &inside), 2);
  EXPECT_EQ(geoPointInEllipse(&e, &on), 1);
  EXPECT_EQ(geoPointInEllipse(&e, &outside), 3);
  EXPECT_EQ(geoPointOnEllipse(&e, &on), 1);
  EXPECT_EQ(geoPointOnEllipse(&e, &inside), 0);

  // The upper half in the polar reading.
  geoEllipseArc upper = EllipseArc(e, 0.0, kPi);
  geoPoint top = P(0, 1), bottom = P(0, -1);
  EXPECT_EQ(geoPointOnEllipseArc(&upper, &top), 1);
  EXPECT_EQ(geoPointOnEllipseArc(&upper, &bottom), 0);
}

TEST(GeoEllipses, AuxiliaryFrameRoundTrip) {
  geoEllipse e = Ellipse(2, -3, 5, 2, 0.7);
  geoCircle aux;
  geoEllipseAuxCircle(&e, &aux);
  EXPECT_EQ(aux.radius, 2.0);
  for (double t = 0.0; t < kGeoTwoPi; t += 0.4) {
    geoPoint p = P(2 + 5 * std::cos(0.7) * std::cos(t) - 2 * std::sin(0.7) * std::sin(t),
                   -3 + 5 * std::sin(0.7) * std::cos(t) + 2 * std::cos(0.7) * std::sin(t));
    geoPoint q;
    geoEllipseToAux(&e, &p, &q);
    EXPECT_NEAR(std::hypot(q.x, q.y), 2.0, 1e-12);  // a point of the ellipse lands on the circle
    geoAuxToEllipse(&e, &q);
    ExpectPoint(q, p.x, p.y, 1e-12);
  }
}

TEST(GeoEllipses, RadialAndTangentPoints) {
  geoEllipse e = Ellipse(0, 0, 3, 1, 0);
  geoPoint out[2], centre = P(0, 0), p = P(6, 0);
  EXPECT_EQ(geoEllipseRadialPoints(&e, &centre, out), 0);
  ASSERT_EQ(geoEllipseRadialPoints(&e, &p, out), 2);
  ExpectPoint(out[0], 3, 0);
  ExpectPoint(out[1], -3, 0);
  geoEllipseArc right = EllipseArc(e, 3 * kPi / 2, kPi / 2);
  ASSERT_EQ(geoEllipseArcRadialPoints(&right, &p, out), 1);
  ExpectPoint(out[0], 3, 0);

  ASSERT_EQ(geoEllipseTangentPoints(&e, &p, out), 2);
  for (const geoPoint& t : out) {
    EXPECT_NEAR(EllipseResidual(e, t), 0.0, 1e-12);
    // The tangent at t, (-3 sin s, cos s) for t = (3 cos s, sin s), points at p.
    double tx = -t.y * 3.0, ty = t.x / 3.0;
    EXPECT_NEAR(tx * (p.y - t.y) - ty * (p.x - t.x), 0.0, 1e-9);
  }
  geoEllipseArc upper = EllipseArc(e, 0.0, kPi);
  EXPECT_EQ(geoEllipseArcTangentPoints(&upper, &p, out), 1);
  EXPECT_GT(out[0].y, 0.0);
}

TEST(GeoEllipses, NearestPoints) {
  geoEllipse e = Ellipse(0, 0, 3, 1, 0);
  geoPoint out, centre = P(0, 0), p = P(0, 4);
  EXPECT_DOUBLE_EQ(geoNearestPointOnEllipse(&e, &centre, &out), 1.0);
  ExpectPoint(out, 0, 1);
  EXPECT_DOUBLE_EQ(geoNearestPointOnEllipse(&e, &p, &out), 9.0);
  ExpectPoint(out, 0, 1);

  // The right half: from a point on the left the radial points are off the arc, so the ends win.
  geoEllipseArc right = EllipseArc(e, 3 * kPi / 2, kPi / 2);
  p = P(-5, 0.5);
  geoNearestPointOnEllipseArc(&right, &p, &out);
  ExpectPoint(out, 0, 1, 1e-9);
  geoPoint start, end;
  ASSERT_EQ(geoEllipseArcRayEndPoints(&right, &start, &end), 1);
  ExpectPoint(start, 0, -1, 1e-9);
  ExpectPoint(end, 0, 1, 1e-9);
}

TEST(GeoEllipses, AngleConversionsAndMidPoint) {
  geoEllipse e = Ellipse(0, 0, 2, 1, 0);
  // The polar angle of the point at parameter s satisfies tan(angle) = tan(s) / 2.
  for (double s : {0.3, 1.2, 2.0, 2.9, 3.5, 4.4, 5.0, 6.0}) {
    double angle = std::atan2(std::sin(s), 2 * std::cos(s));
    double param;
    geoEllipseAngleToParam(&e, angle, &param);
    EXPECT_NEAR(std::cos(param), std::cos(s), 1e-12) << s;
    EXPECT_NEAR(std::sin(param), std::sin(s), 1e-12) << s;
    double back;
    geoEllipseParamToAngle(&e, s, &back);
    EXPECT_NEAR(std::cos(back), std::cos(angle), 1e-12) << s;
    EXPECT_NEAR(std::sin(back), std::sin(angle), 1e-12) << s;
  }
  // At and near the quarter turns the parameter stays in the angle's own quadrant.
  for (double angle : {0.0, kPi / 2, kPi / 2 - 5e-9, kPi / 2 + 5e-9, kPi, 3 * kPi / 2,
                       3 * kPi / 2 + 5e-9}) {
    double param;
    geoEllipseAngleToParam(&e, angle, &param);
    EXPECT_GE(param, 0.0) << angle;
    EXPECT_NEAR(std::cos(param), std::cos(angle), 1e-7) << angle;
    EXPECT_NEAR(std::sin(param), std::sin(angle), 1e-7) << angle;
  }
  double param;
  EXPECT_EQ(geoEllipseAngleToParam(&e, 0.3, &param), 0.0);  // no half turn was needed
  EXPECT_NE(geoEllipseAngleToParam(&e, 2.0, &param), 0.0);

  geoEllipseArc upper = EllipseArc(e, 0.0, kPi);
  geoPoint mid;
  geoEllipseArcMidPoint(&upper, &mid);
  ExpectPoint(mid, 0, 1, 1e-12);
}

}  // namespace picture_geometry_geo_ellipses_test
