#include "raster/picture/geometry/geo_boxes.h"

#include <cfloat>
#include <cmath>

#include "raster/picture/geometry/geo_circles.h"
#include "raster/picture/geometry/geo_ellipses.h"
#include "raster/picture/geometry/geo_lines.h"

void geoEmptyBox(geoBox* box) { *box = {DBL_MAX, DBL_MAX, -DBL_MAX, -DBL_MAX}; }

void geoExtendBox(const geoPoint* p, geoBox* box) {
  if (geoClearlyBelow(p->x, box->xmin)) box->xmin = p->x;
  if (geoClearlyAbove(p->x, box->xmax)) box->xmax = p->x;
  if (geoClearlyBelow(p->y, box->ymin)) box->ymin = p->y;
  if (geoClearlyAbove(p->y, box->ymax)) box->ymax = p->y;
}

void geoPointsBox(const geoPoint* points, std::uint32_t count, geoBox* box) {
  for (std::uint32_t i = 0; i < count; ++i) geoExtendBox(&points[i], box);
}

void geoPolylineBox(const geoPolyline* polyline, geoBox* out) {
  geoEmptyBox(out);
  geoPointsBox(polyline->vertices, std::uint32_t(polyline->count), out);
}

void geoPolylineBoxTo(const geoPolyline* polyline, geoBox* out) { geoPolylineBox(polyline, out); }

void geoLineBox(const geoLine* s, geoBox* out) {
  if (geoClearlyAbove(s->x2, s->x1)) out->xmin = s->x1, out->xmax = s->x2;
  else out->xmin = s->x2, out->xmax = s->x1;
  if (geoClearlyAbove(s->y2, s->y1)) out->ymin = s->y1, out->ymax = s->y2;
  else out->ymin = s->y2, out->ymax = s->y1;
}

void geoCircleBox(const geoCircle* circle, geoBox* out) {
  *out = {circle->cx - circle->radius, circle->cy - circle->radius, circle->cx + circle->radius,
          circle->cy + circle->radius};
}

void geoArcBox(const geoArc* arc, geoBox* out) {
  if (geoEqualWithin(arc->startAngle, arc->endAngle)) return;
  geoEmptyBox(out);
  double s = arc->startAngle, e = arc->endAngle;
  if (geoAngleBetween(s, e, 0.0)) out->xmax = arc->cx + arc->radius;
  if (geoAngleBetween(s, e, kGeoHalfPi)) out->ymax = arc->cy + arc->radius;
  if (geoAngleBetween(s, e, kGeoPi)) out->xmin = arc->cx - arc->radius;
  if (geoAngleBetween(s, e, kGeoThreeHalfPi)) out->ymin = arc->cy - arc->radius;
  geoPoint start, end;
  geoArcEndPoints(arc, &start, &end);
  geoExtendBox(&start, out);
  geoExtendBox(&end, out);
}

double geoEllipseBox(const geoEllipse* ellipse, geoBox* out) {
  double a = ellipse->axisA, b = ellipse->axisB;
  if (geoEqualWithin(ellipse->rotation, 0.0)) {
    *out = {ellipse->cx - a, ellipse->cy - b, ellipse->cx + a, ellipse->cy + b};
  } else {
    geoEllipseCoeffs coeffs;
    geoEllipseCoefficients(ellipse, &coeffs);
    double w = std::sqrt(coeffs.c);
    double h = std::sqrt(a * a + b * b - coeffs.c);
    *out = {ellipse->cx - w, ellipse->cy - h, ellipse->cx + w, ellipse->cy + h};
  }
  return out->ymax;
}

void geoEllipseArcBox(const geoEllipseArc* arc, geoBox* out) {
  geoEllipseCoeffs coeffs;
  geoEllipseCoefficients(arc, &coeffs);
  double a = arc->axisA, b = arc->axisB;
  double w = std::sqrt(coeffs.c);
  double h = std::sqrt(a * a + b * b - coeffs.c);
  const geoPoint extremes[4] = {{arc->cx + w, arc->cy + coeffs.d * w},
                                {arc->cx + coeffs.gd * h, arc->cy + h},
                                {arc->cx - w, arc->cy - coeffs.d * w},
                                {arc->cx - coeffs.gd * h, arc->cy - h}};
  geoEmptyBox(out);
  geoExtendBox(&arc->startPoint, out);
  geoExtendBox(&arc->endPoint, out);
  geoPoint centre{arc->cx, arc->cy};
  for (const geoPoint& extreme : extremes) {
    double angle = geoNormalizeAngle(geoDirectionAngle(&centre, &extreme) - arc->rotation);
    if (geoAngleBetween(arc->startAngle, arc->endAngle, angle)) geoExtendBox(&extreme, out);
  }
}

void geoEntityBox(std::int32_t type, const void* record, geoBox* out) {
  switch (type) {
    case 1: geoLineBox(static_cast<const geoLine*>(record), out); break;
    case 2: case 4: geoCircleBox(static_cast<const geoCircle*>(record), out); break;
    case 8: geoArcBox(static_cast<const geoArc*>(record), out); break;
    case 16: case 32: geoEllipseBox(static_cast<const geoEllipse*>(record), out); break;
    case 64: geoEllipseArcBox(static_cast<const geoEllipseArc*>(record), out); break;
    case 128: case 256: geoPolylineBox(static_cast<const geoPolyline*>(record), out); break;
    default: break;
  }
}

void geoRectangleFromCorners(const geoPoint* p1, const geoPoint* p2, geoPoint out[5]) {
  geoBox box;
  geoEmptyBox(&box);
  geoExtendBox(p1, &box);
  geoExtendBox(p2, &box);
  out[0] = {box.xmin, box.ymin};
  out[1] = {box.xmax, box.ymin};
  out[2] = {box.xmax, box.ymax};
  out[3] = {box.xmin, box.ymax};
  out[4] = {box.xmin, box.ymin};
}
