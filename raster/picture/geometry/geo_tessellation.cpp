/*
 * Turns curves into n + 1 vertices in the caller's array. Each operation checks n, steps along the
 * curve and leaves count, flags and box to Finish. Four of them turn a vector by a fixed rotation,
 * whose rounding builds up from step to step, so they set the last vertex directly.
 * geoEllipseArcToPolyline adds up the parameter instead and takes a fresh sine and cosine for each
 * vertex.
 */
#include "raster/picture/geometry/geo_tessellation.h"

#include <cmath>
#include <cstdint>

#include "raster/picture/geometry/geo_boxes.h"
#include "raster/picture/geometry/geo_ellipse_point.h"
#include "raster/picture/geometry/geo_lines.h"

namespace {

// The upper bound keeps n + 1, the vertex count, from overflowing.
bool ValidSegments(std::int32_t n) { return n >= 1 && n < INT32_MAX; }

// The unit vector turned on by one step: the recurrence that spares a sine and cosine a vertex.
struct Rotation {
  double cs, sn;
  void turn(double& x, double& y) const {
    // Both results are formed before either is stored, because x and y are references and ny still
    // needs the old x.
    double nx = x * cs - y * sn;
    double ny = x * sn + y * cs;
    x = nx;
    y = ny;
  }
};

Rotation StepRotation(double step) { return {std::cos(step), std::sin(step)}; }

// The sweep from start to end towards increasing angles; equal angles sweep nothing.
double Sweep(double start, double end) {
  double sweep = end - start;
  // One turn is added at most: 3 pi / 2 to pi / 2 gives -pi, which becomes pi.
  return sweep < 0.0 ? sweep + kGeoTwoPi : sweep;
}

int Finish(geoPolyline* polyline, std::int32_t n) {
  polyline->count = n + 1;
  polyline->flags = 0;
  geoPolylineBox(polyline, polyline);
  return 1;
}

}  // namespace

int geoArcToPolyline(const geoArc* arc, std::int32_t n, geoPolyline* polyline) {
  if (!ValidSegments(n)) return 0;
  Rotation rotation = StepRotation(Sweep(arc->startAngle, arc->endAngle) / n);
  geoPoint p;
  // p stays relative to the centre, since the rotation turns about the origin; the centre is added
  // only on writing.
  geoPolarPoint(arc->radius, arc->startAngle, &p);
  for (std::int32_t i = 0; i < n; ++i) {
    polyline->vertices[i] = {arc->cx + p.x, arc->cy + p.y};
    rotation.turn(p.x, p.y);
  }
  geoPolarPoint(arc->radius, arc->endAngle, &p);
  polyline->vertices[n] = {arc->cx + p.x, arc->cy + p.y};
  return Finish(polyline, n);
}

int geoCircleToPolyline(const geoCircle* circle, std::int32_t n, geoPolyline* polyline) {
  if (!ValidSegments(n)) return 0;
  Rotation rotation = StepRotation(kGeoTwoPi / n);
  double x = circle->radius, y = 0.0;
  for (std::int32_t i = 0; i < n; ++i) {
    polyline->vertices[i] = {circle->cx + x, circle->cy + y};
    rotation.turn(x, y);
  }
  polyline->vertices[n] = {circle->cx + circle->radius, circle->cy};
  return Finish(polyline, n);
}

int geoEllipseToPolyline(const geoEllipse* ellipse, std::int32_t n, geoPolyline* polyline) {
  if (!ValidSegments(n)) return 0;
  Rotation rotation = StepRotation(kGeoTwoPi / n);
  double u = 1.0, v = 0.0;
  for (std::int32_t i = 0; i < n; ++i) {
    // The unit vector is turned and the ellipse applied afterwards, because rotating a point of
    // the ellipse itself would carry it off the curve.
    polyline->vertices[i] = geo_detail::EllipsePoint(ellipse, u, v);
    rotation.turn(u, v);
  }
  polyline->vertices[n] = polyline->vertices[0];
  return Finish(polyline, n);
}

int geoEllipseArcToPolyline(const geoEllipseArc* arc, std::int32_t n, geoPolyline* polyline) {
  if (!ValidSegments(n)) return 0;
  double step = Sweep(arc->startAngle, arc->endAngle) / n;
  double t = arc->startAngle;
  for (std::int32_t i = 0; i <= n; ++i) {
    polyline->vertices[i] = geo_detail::EllipsePoint(arc, std::cos(t), std::sin(t));
    t = t + step;
  }
  return Finish(polyline, n);
}

int geoEllipseArcToPolylineByEnds(const geoEllipseArc* arc, std::int32_t n, geoPolyline* polyline) {
  if (!ValidSegments(n)) return 0;
  Rotation rotation = StepRotation(Sweep(arc->startAngle, arc->endAngle) / n);
  double u = std::cos(arc->startAngle), v = std::sin(arc->startAngle);
  polyline->vertices[0] = arc->startPoint;
  // Vertex 0 is already stored, so each pass turns before it writes. With n = 1 the loop is
  // skipped and only the two stored ends remain.
  for (std::int32_t i = 1; i < n; ++i) {
    rotation.turn(u, v);
    polyline->vertices[i] = geo_detail::EllipsePoint(arc, u, v);
  }
  polyline->vertices[n] = arc->endPoint;
  return Finish(polyline, n);
}
