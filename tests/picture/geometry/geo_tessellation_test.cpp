#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <vector>

#include "raster/picture/geometry/geo_boxes.h"
#include "raster/picture/geometry/geo_circles.h"
#include "raster/picture/geometry/geo_ellipses.h"
#include "raster/picture/geometry/geo_tessellation.h"

namespace picture_geometry_geo_tessellation_test {

namespace {

constexpr double kPi = kGeoPi;

geoPoint P(double x, double y) { return {x, y}; }

struct Polyline {
  std::vector<geoPoint> room;
  geoPolyline line{};
  explicit Polyline(int n) : room(std::size_t(n) + 1, geoPoint{-99, -99}) {
    line.vertices = room.data();
    line.count = -1;
    line.flags = 7;
  }
  const geoPoint& operator[](int i) const { return room[std::size_t(i)]; }
};

void ExpectPoint(const geoPoint& p, double x, double y, double tolerance = 1e-12) {
  EXPECT_NEAR(p.x, x, tolerance);
  EXPECT_NEAR(p.y, y, tolerance);
}

void ExpectBox(const geoBox& box, double xmin, double ymin, double xmax, double ymax) {
  EXPECT_NEAR(box.xmin, xmin, 1e-12);
  EXPECT_NEAR(box.ymin, ymin, 1e-12);
  EXPECT_NEAR(box.xmax, xmax, 1e-12);
  EXPECT_NEAR(box.ymax, ymax, 1e-12);
}

// Every vertex inside the polyline's own box, and the box touching the vertices on all sides.
void ExpectTightBox(const Polyline& p) {
  double xmin = DBL_MAX, ymin = DBL_MAX, xmax = -DBL_MAX, ymax = -DBL_MAX;
  for (int i = 0; i < p.line.count; ++i) {
    xmin = std::fmin(xmin, p[i].x), xmax = std::fmax(xmax, p[i].x);
    ymin = std::fmin(ymin, p[i].y), ymax = std::fmax(ymax, p[i].y);
  }
  ExpectBox(p.line, xmin, ymin, xmax, ymax);
}

}  // namespace

TEST(GeoTessellation, QuarterArc) {
  geoArc arc{{0, 0, 1}, 0.0, kPi / 2};
  Polyline p(2);
  ASSERT_EQ(geoArcToPolyline(&arc, 2, &p.line), 1);
  EXPECT_EQ(p.line.count, 3);
  EXPECT_EQ(p.line.flags, 0);
  ExpectPoint(p[0], 1, 0, 0);
  ExpectPoint(p[1], std::cos(kPi / 4), std::sin(kPi / 4));
  EXPECT_EQ(p[2].x, std::cos(kPi / 2));  // the end is computed afresh, bit for bit
  EXPECT_EQ(p[2].y, std::sin(kPi / 2));
  EXPECT_EQ(p.line.xmin, std::cos(kPi / 2));
  ExpectBox(p.line, std::cos(kPi / 2), 0, 1, 1);
}

TEST(GeoTessellation, ArcsThroughZeroAndEmptyArcs) {
  geoArc wrapping{{0, 0, 1}, 3 * kPi / 2, kPi / 2};
  Polyline p(2);
  ASSERT_EQ(geoArcToPolyline(&wrapping, 2, &p.line), 1);
  ExpectPoint(p[0], 0, -1);
  ExpectPoint(p[1], 1, 0);
  ExpectPoint(p[2], 0, 1);

  geoArc empty{{2, 3, 1}, 1.0, 1.0};
  Polyline q(4);
  ASSERT_EQ(geoArcToPolyline(&empty, 4, &q.line), 1);
  for (int i = 0; i <= 4; ++i) ExpectPoint(q[i], 2 + std::cos(1.0), 3 + std::sin(1.0), 1e-15);
}

TEST(GeoTessellation, TessellatedArcsEndExactlyAtTheirEnds) {
  for (int n : {1, 3, 7, 100, 1000}) {
    geoArc arc{{10, -4, 3.5}, 5.5, 2.25};
    Polyline p(n);
    ASSERT_EQ(geoArcToPolyline(&arc, n, &p.line), 1);
    geoPoint start, end;
    geoArcEndPoints(&arc, &start, &end);
    EXPECT_EQ(p[n].x, end.x);
    EXPECT_EQ(p[n].y, end.y);
    ExpectPoint(p[0], start.x, start.y, 1e-15);
    for (int i = 0; i <= n; ++i) EXPECT_EQ(geoPointOnArc(&arc, &p.room[std::size_t(i)]), 1);
    ExpectTightBox(p);
  }
}

TEST(GeoTessellation, CircleClosesExactly) {
  geoCircle circle{2, 3, 1};
  Polyline p(4);
  ASSERT_EQ(geoCircleToPolyline(&circle, 4, &p.line), 1);
  EXPECT_EQ(p.line.count, 5);
  ExpectPoint(p[0], 3, 3);
  ExpectPoint(p[1], 2, 4);
  ExpectPoint(p[2], 1, 3);
  ExpectPoint(p[3], 2, 2);
  EXPECT_EQ(p[4].x, 3.0);
  EXPECT_EQ(p[4].y, 3.0);
  ExpectTightBox(p);
}

TEST(GeoTessellation, EllipseRepeatsItsFirstVertex) {
  geoEllipse ellipse{0, 0, 2, 1, 0, {}};
  Polyline p(4);
  ASSERT_EQ(geoEllipseToPolyline(&ellipse, 4, &p.line), 1);
  ExpectPoint(p[0], 2, 0);
  ExpectPoint(p[1], 0, 1);
  ExpectPoint(p[2], -2, 0);
  ExpectPoint(p[3], 0, -1);
  EXPECT_EQ(p[4].x, p[0].x);
  EXPECT_EQ(p[4].y, p[0].y);

  geoEllipse turned{1, 1, 4, 1, 0.5, {}};
  Polyline q(64);
  ASSERT_EQ(geoEllipseToPolyline(&turned, 64, &q.line), 1);
  for (int i = 0; i <= 64; ++i) {  // every vertex on the ellipse
    geoPoint v = q[i];
    double c = std::cos(0.5), s = std::sin(0.5);
    double u = c * (v.x - 1) + s * (v.y - 1), w = -s * (v.x - 1) + c * (v.y - 1);
    EXPECT_NEAR(u * u / 16 + w * w, 1.0, 1e-9);
  }
  ExpectTightBox(q);
}

TEST(GeoTessellation, EllipticalArcs) {
  geoEllipseArc arc{{1, 2, 3, 1, 0, {}}, 0.0, kPi / 2, {0, 0}, {0, 0}};
  geoEllipseArcEndPoints(&arc, &arc.startPoint, &arc.endPoint);
  Polyline p(8), q(8);
  ASSERT_EQ(geoEllipseArcToPolyline(&arc, 8, &p.line), 1);
  ASSERT_EQ(geoEllipseArcToPolylineByEnds(&arc, 8, &q.line), 1);
  EXPECT_EQ(p.line.count, 9);
  EXPECT_EQ(q.line.count, 9);
  ExpectPoint(p[0], 4, 2, 0);
  ExpectPoint(p[8], 1, 3);
  // The end-point variant starts and ends exactly at the stored points.
  EXPECT_EQ(q[0].x, arc.startPoint.x);
  EXPECT_EQ(q[8].y, arc.endPoint.y);
  for (int i = 0; i <= 8; ++i) ExpectPoint(q[i], p[i].x, p[i].y, 1e-12);

  Polyline one(1);
  ASSERT_EQ(geoEllipseArcToPolylineByEnds(&arc, 1, &one.line), 1);
  EXPECT_EQ(one.line.count, 2);
  EXPECT_EQ(one[1].x, arc.endPoint.x);
}

TEST(GeoTessellation, RefusesFewerThanOneSegment) {
  geoArc arc{{0, 0, 1}, 0.0, 1.0};
  geoCircle circle{0, 0, 1};
  geoEllipse ellipse{0, 0, 2, 1, 0, {}};
  geoEllipseArc earc{ellipse, 0.0, 1.0, {}, {}};
  Polyline p(1);
  for (int n : {0, -3}) {
    EXPECT_EQ(geoArcToPolyline(&arc, n, &p.line), 0);
    EXPECT_EQ(geoCircleToPolyline(&circle, n, &p.line), 0);
    EXPECT_EQ(geoEllipseToPolyline(&ellipse, n, &p.line), 0);
    EXPECT_EQ(geoEllipseArcToPolyline(&earc, n, &p.line), 0);
    EXPECT_EQ(geoEllipseArcToPolylineByEnds(&earc, n, &p.line), 0);
  }
  EXPECT_EQ(p.line.count, -1);
  EXPECT_EQ(p[0].x, -99.0);
}

TEST(GeoBoxes, ExtendingUsesTheTolerance) {
  geoBox box{0, 0, 1, 1};
  geoPoint near = P(1 + 0.5e-8, 0.5), beyond = P(1 + 2e-8, 0.5);
  geoExtendBox(&near, &box);
  EXPECT_EQ(box.xmax, 1.0);
  geoExtendBox(&beyond, &box);
  EXPECT_EQ(box.xmax, 1 + 2e-8);

  geoEmptyBox(&box);
  EXPECT_EQ(box.xmin, DBL_MAX);
  EXPECT_EQ(box.xmax, -DBL_MAX);
  geoPoint first = P(-3, 7);
  geoExtendBox(&first, &box);
  ExpectBox(box, -3, 7, -3, 7);
}

TEST(GeoBoxes, RecordBoxes) {
  geoBox box;
  geoLine s{5, 1, 2, 4};
  geoLineBox(&s, &box);
  ExpectBox(box, 2, 1, 5, 4);
  geoCircle circle{1, 2, 3};
  geoCircleBox(&circle, &box);
  ExpectBox(box, -2, -1, 4, 5);

  geoArc quarter{{0, 0, 2}, 0.0, kPi / 2};
  geoArcBox(&quarter, &box);
  ExpectBox(box, 0, 0, 2, 2);
  geoArc wrapping{{0, 0, 2}, 3 * kPi / 2, kPi / 2};
  geoArcBox(&wrapping, &box);
  ExpectBox(box, 0, -2, 2, 2);

  geoBox untouched{1, 2, 3, 4};
  geoArc empty{{0, 0, 2}, 1.0, 1.0};
  geoArcBox(&empty, &untouched);
  ExpectBox(untouched, 1, 2, 3, 4);
  geoEntityBox(512, &circle, &untouched);
  ExpectBox(untouched, 1, 2, 3, 4);

  geoEllipse flat{0, 0, 3, 1, 0, {}};
  EXPECT_EQ(geoEllipseBox(&flat, &box), 1.0);
  ExpectBox(box, -3, -1, 3, 1);
  geoEllipse upright{0, 0, 3, 1, kPi / 2, {}};
  EXPECT_NEAR(geoEllipseBox(&upright, &box), 3.0, 1e-12);
  ExpectBox(box, -1, -3, 1, 3);

  geoEntityBox(2, &circle, &box);
  ExpectBox(box, -2, -1, 4, 5);
}

TEST(GeoBoxes, PolylineBoxToStartsAfreshAndLeavesThePolyline) {
  geoPoint vertices[] = {{3, 1}, {-2, 4}, {5, -1}};
  geoPolyline line{};
  static_cast<geoBox&>(line) = {7, 7, 8, 8};
  line.count = 3;
  line.vertices = vertices;
  geoBox box{-100, -100, 100, 100};
  geoPolylineBoxTo(&line, &box);
  ExpectBox(box, -2, -1, 5, 4);
  ExpectBox(line, 7, 7, 8, 8);
  line.count = 0;
  geoPolylineBoxTo(&line, &box);
  geoBox empty;
  geoEmptyBox(&empty);
  ExpectBox(box, empty.xmin, empty.ymin, empty.xmax, empty.ymax);
}

TEST(GeoBoxes, EllipticalArcBoxHoldsItsPoints) {
  geoEllipseArc arc{{2, -1, 5, 2, 0.4, {}}, 0.3, 2.8, {}, {}};
  ASSERT_EQ(geoEllipseArcRayEndPoints(&arc, &arc.startPoint, &arc.endPoint), 1);
  geoBox box;
  geoEllipseArcBox(&arc, &box);
  // Extreme points are taken by their polar angle, so sample the arc in the polar reading.
  for (double t = 0.3; t <= 2.8; t += 0.01) {
    geoPoint far, points[2];
    geoPolarPointFromCentre(&arc, 100.0, t + arc.rotation, &far);
    geoLine ray{arc.cx, arc.cy, far.x, far.y};
    int n = geoLineEllipseIntersect(&ray, &arc, points);
    for (int k = 0; k < n; ++k) {
      if (!geoPointOnEllipseArc(&arc, &points[k])) continue;
      EXPECT_GE(points[k].x, box.xmin - 1e-9);
      EXPECT_LE(points[k].x, box.xmax + 1e-9);
      EXPECT_GE(points[k].y, box.ymin - 1e-9);
      EXPECT_LE(points[k].y, box.ymax + 1e-9);
    }
  }
}

TEST(GeoBoxes, RectangleFromCorners) {
  geoPoint a = P(5, 1), b = P(2, 4), out[5];
  geoRectangleFromCorners(&a, &b, out);
  const geoPoint expected[5] = {P(2, 1), P(5, 1), P(5, 4), P(2, 4), P(2, 1)};
  for (int i = 0; i < 5; ++i) ExpectPoint(out[i], expected[i].x, expected[i].y, 0);
}

}  // namespace picture_geometry_geo_tessellation_test
