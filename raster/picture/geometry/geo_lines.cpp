/*
 * Works out points, segments, infinite lines and angles from the caller's records, keeping no
 * state between calls. The nearest-point operations build on one another: the foot on the infinite
 * line comes first, and the segment test then accepts it or gives way to the nearer end.
 * Directions pass through geoNormalizeAngle before they are handed out. Comparisons mainly use the
 * shared absolute tolerance, but geoSideOfLine and the box cut compare exactly.
 */
#include "raster/picture/geometry/geo_lines.h"

#include <cfloat>
#include <cmath>
#include <initializer_list>

#include "raster/picture/geometry/geo_distance.h"

namespace {

using geo_detail::Distance;
using geo_detail::SquaredDistance;

geoPoint FirstEnd(const geoLine* s) { return {s->x1, s->y1}; }
geoPoint SecondEnd(const geoLine* s) { return {s->x2, s->y2}; }

// Marks a vertical line in the slope comparisons of the line intersection.
constexpr double kVerticalSlope = DBL_MAX;

// One side of a box for the segment cut: p the segment's pace towards the outside, q the room
// inside at its start. Narrows the kept span [t0, t1]; false when nothing is left.
bool KeepInside(double p, double q, double* t0, double* t1) {
  // A segment parallel to this side never crosses it, so its start alone decides; q = 0, on the
  // edge, is kept.
  if (p == 0) return q >= 0;
  // r is the fraction of the segment at which it meets the side. Heading inwards can only raise
  // t0, heading outwards only lower t1, and the test before each change keeps t0 <= t1.
  const double r = q / p;
  if (p < 0) {
    if (r > *t1) return false;
    if (r > *t0) *t0 = r;
  } else {
    if (r < *t0) return false;
    if (r < *t1) *t1 = r;
  }
  return true;
}

}  // namespace

void geoMidPoint(const geoPoint* a, const geoPoint* b, geoPoint* out) {
  out->x = (a->x + b->x) * 0.5;
  out->y = (a->y + b->y) * 0.5;
}

const geoPoint* geoNearerPoint(const geoPoint* a, const geoPoint* b, const geoPoint* p) {
  double da = Distance(*a, *p);
  double db = Distance(*b, *p);
  return geoEqualWithin(da, db) || da < db ? a : b;
}

const geoPoint* geoFartherPoint(const geoPoint* a, const geoPoint* b, const geoPoint* p) {
  double da = Distance(*a, *p);
  double db = Distance(*b, *p);
  return geoEqualWithin(da, db) || da > db ? a : b;
}

void geoPolarPoint(double r, double t, geoPoint* out) {
  out->x = r * std::cos(t);
  out->y = r * std::sin(t);
}

double geoToPolar(const geoPoint* v, double* length, double* angle) {
  *length = std::sqrt(v->x * v->x + v->y * v->y);
  *angle = geoNormalizeAngle(std::atan2(v->y, v->x));
  return *angle;
}

void geoToRotatedFrame(const geoPoint* p, double t, const geoPoint* origin, geoPoint* out) {
  double a = geoDirectionAngle(origin, p);
  double d = Distance(*p, *origin);
  out->x = d * std::cos(a - t);
  out->y = d * std::sin(a - t);
}

double geoDirectionAngle(const geoPoint* o, const geoPoint* p) {
  double dx = p->x - o->x;
  double dy = p->y - o->y;
  if (geoEqualWithin(dx, 0.0) && geoEqualWithin(dy, 0.0)) return 0.0;
  return geoNormalizeAngle(std::atan2(dy, dx));
}

int geoPointOnSegment(const geoLine* s, const geoPoint* p) {
  geoPoint first = FirstEnd(s);
  geoPoint second = SecondEnd(s);
  // Zero on the segment, positive elsewhere: for (0, 0) to (4, 0), the point (5, 0) gives 1 + 5 -
  // 4 = 2.
  double slack = Distance(*p, second) + Distance(*p, first) - Distance(first, second);
  return std::fabs(slack) < kGeoTolerance ? 1 : 0;
}

double geoNearestPointOnLine(const geoLine* s, const geoPoint* p, geoPoint* foot) {
  // Vertical and horizontal lines go first because m or n below would divide by zero.
  if (geoEqualWithin(s->x2 - s->x1, 0.0)) {
    *foot = {s->x1, p->y};
  } else if (geoEqualWithin(s->y2 - s->y1, 0.0)) {
    *foot = {p->x, s->y1};
  } else {
    double m = (s->y2 - s->y1) / (s->x2 - s->x1);
    double n = -1.0 / m;
    // k is the perpendicular's height at x = 0. For (0, 0) to (2, 2) and p = (2, 0), m = 1, n = -1
    // and k = 2 give the foot (1, 1).
    double k = p->y - n * p->x;
    foot->x = (k - (s->y1 - m * s->x1)) / (m - n);
    foot->y = n * foot->x + k;
  }
  return SquaredDistance(*p, *foot);
}

double geoNearestPointOnSegment(const geoLine* s, const geoPoint* p, geoPoint* out) {
  geoPoint foot;
  double squared = geoNearestPointOnLine(s, p, &foot);
  if (geoPointOnSegment(s, &foot)) {
    *out = foot;
    return squared;
  }
  geoPoint first = FirstEnd(s);
  geoPoint second = SecondEnd(s);
  *out = *geoNearerPoint(&first, &second, p);
  return SquaredDistance(*p, *out);
}

int geoNearestSegmentEnd(const geoLine* s, geoPoint* p) {
  if (geoPointOnSegment(s, p)) return 0;
  geoPoint first = FirstEnd(s);
  geoPoint second = SecondEnd(s);
  *p = *geoNearerPoint(&first, &second, p);
  return geoPointsCoincide(*p, first) ? 1 : 2;
}

int geoSideOfLine(const geoLine* s, const geoPoint* p) {
  double m = (s->y1 - s->y2) / (s->x1 - s->x2);
  double q = (s->y2 * s->x1 - s->y1 * s->x2) / (s->x1 - s->x2);
  double v = p->y - (m * p->x + q);
  if (v == 0.0) return 1;
  return v > 0.0 ? 2 : 3;
}

int geoCrossSide(const geoLine* s, const geoPoint* p) {
  // This cross product grows with the segment's length, so the tolerance on it is not a plain
  // distance.
  double c = (s->y2 - s->y1) * (p->x - s->x1) - (s->x2 - s->x1) * (p->y - s->y1);
  if (geoEqualWithin(c, 0.0)) return 1;
  return c > 0.0 ? 2 : 3;
}

int geoLineLineIntersect(const geoLine* s1, const geoLine* s2, geoPoint* out) {
  double m1 = kVerticalSlope, q1 = 0.0;
  double m2 = kVerticalSlope, q2 = 0.0;
  if (!geoEqualWithin(s1->x1, s1->x2)) {
    m1 = (s1->y2 - s1->y1) / (s1->x2 - s1->x1);
    q1 = s1->y1 - m1 * s1->x1;
  }
  if (!geoEqualWithin(s2->x1, s2->x2)) {
    m2 = (s2->y2 - s2->y1) / (s2->x2 - s2->x1);
    q2 = s2->y1 - m2 * s2->x1;
  }
  // Two vertical lines both still hold kVerticalSlope and stop here, as do coincident lines, so at
  // most one is vertical below.
  if (geoEqualWithin(m1, m2)) return 0;
  double x, y;
  if (m1 == kVerticalSlope) {
    x = s1->x1;
    y = m2 * x + q2;
  } else if (m2 == kVerticalSlope) {
    x = s2->x1;
    y = m1 * x + q1;
  } else {
    x = (q2 - q1) / (m1 - m2);
    y = m1 * x + q1;
  }
  *out = {x, y};
  return 1;
}

int geoCutSegmentToBox(const geoBox* box, geoLine* s) {
  // A NaN makes the comparisons in KeepInside false and would pass as kept, so it is turned away
  // first.
  for (double v : {s->x1, s->y1, s->x2, s->y2})
    if (!std::isfinite(v)) return 0;
  const double dx = s->x2 - s->x1, dy = s->y2 - s->y1;
  double t0 = 0, t1 = 1;
  if (!KeepInside(-dx, s->x1 - box->xmin, &t0, &t1) ||
      !KeepInside(dx, box->xmax - s->x1, &t0, &t1) ||
      !KeepInside(-dy, s->y1 - box->ymin, &t0, &t1) ||
      !KeepInside(dy, box->ymax - s->y1, &t0, &t1))
    return 0;
  // Both cuts measure from the original start, which the first may overwrite. With x from -2 to 6
  // and a box from 0 to 4, t0 = 0.25 and t1 = 0.75 give 0 and 4.
  const geoLine whole = *s;
  if (t0 > 0) *s = geoLine{whole.x1 + t0 * dx, whole.y1 + t0 * dy, s->x2, s->y2};
  if (t1 < 1) *s = geoLine{s->x1, s->y1, whole.x1 + t1 * dx, whole.y1 + t1 * dy};
  return 1;
}

double geoNormalizeAngle(double a) {
  double r = std::fabs(a);
  if (geoNotBelow(r, kGeoTwoPi)) r = std::fmod(r, kGeoTwoPi);
  // For -5 pi / 2, r is pi / 2 and the result 3 pi / 2. A negative angle within tolerance of zero
  // yields its absolute value instead.
  double result = geoClearlyBelow(a, 0.0) ? kGeoTwoPi - r : r;
  // A whole negative turn leaves 2 pi - 0: fold it so every result lies in [0, 2 pi).
  return result == kGeoTwoPi ? 0.0 : result;
}

int geoAngleBetween(double a, double b, double x) {
  if (b > a) return geoNotBelow(x, a) && geoNotAbove(x, b) ? 1 : 0;
  // The span wraps through 0, so passing either end is enough: from 3 pi / 2 to pi / 2, x = 0 is
  // in and x = pi is out.
  return geoNotBelow(x, a) || geoNotAbove(x, b) ? 1 : 0;
}

int geoAngleStrictlyBetween(double a, double b, double x) {
  if (b > a) return geoClearlyAbove(x, a) && geoClearlyBelow(x, b) ? 1 : 0;
  return geoClearlyAbove(x, a) || geoClearlyBelow(x, b) ? 1 : 0;
}

double geoReflectAngle(double a, double b) { return geoNormalizeAngle(2.0 * b - a); }

double geoNearerAngle(double a, double b, double c) {
  double da = geoNormalizeAngle(std::fabs(c - a));
  double db = geoNormalizeAngle(std::fabs(c - b));
  return geoEqualWithin(da, db) || da < db ? a : b;
}
