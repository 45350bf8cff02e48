/*
 * Intersects ellipses with lines, and tests, projects and measures points against ellipses and
 * elliptical arcs. Lines are solved as a quadratic relative to the centre; point tests, tangents
 * and arc middles instead go through the auxiliary frame, where the ellipse is a circle and the
 * circle functions apply. Results for an arc are computed on the whole ellipse and then filtered
 * by KeepOnEllipseArc, which reads the arc's angles as polar. ConvertAngle links the polar and
 * parameter readings, so a caller has to know which one its angles use.
 */
#include "raster/picture/geometry/geo_ellipses.h"

#include <algorithm>
#include <cmath>

#include "raster/picture/geometry/geo_circles.h"
#include "raster/picture/geometry/geo_distance.h"
#include "raster/picture/geometry/geo_ellipse_point.h"
#include "raster/picture/geometry/geo_lines.h"

namespace {

using geo_detail::SquaredDistance;

geoPoint Centre(const geoEllipse* ellipse) { return {ellipse->cx, ellipse->cy}; }

geoPoint PointAtParameter(const geoEllipse* e, double t) {
  return geo_detail::EllipsePoint(e, std::cos(t), std::sin(t));
}

// Subtracting the rotation makes the direction comparable with an arc's angles in the polar
// reading.
double PolarAngle(const geoEllipse* ellipse, const geoPoint* p) {
  geoPoint centre = Centre(ellipse);
  return geoNormalizeAngle(geoDirectionAngle(&centre, p) - ellipse->rotation);
}

double AuxRadius(const geoEllipse* ellipse) { return std::min(ellipse->axisA, ellipse->axisB); }

double AuxSquaredLength(const geoEllipse* ellipse, const geoPoint* p) {
  geoPoint u;
  geoEllipseToAux(ellipse, p, &u);
  return u.x * u.x + u.y * u.y;
}

// Keeps, in order, the points of found that lie on the arc; answers how many were kept.
int KeepOnEllipseArc(const geoEllipseArc* arc, int found, geoPoint out[2]) {
  // Compacts in place as kept never passes i; slots past the answer may still hold dropped points.
  int kept = 0;
  for (int i = 0; i < found; ++i)
    if (geoPointOnEllipseArc(arc, &out[i])) out[kept++] = out[i];
  return kept;
}

// The two failures are kept apart because callers differ: geoNearestPointOnEllipseArc takes only
// kRayPointFound, while geoEllipseArcRayEndPoints answers 0 only for kRayMisses. RayPoint writes
// out only for kRayPointFound.
enum RayResult { kRayMisses, kRayPointFound, kRayNoPointOnRay };

// The point where the ray from the centre at the polar angle meets the ellipse.
RayResult RayPoint(const geoEllipseArc* arc, double angle, geoPoint* out) {
  // Longer than either semi-axis, so the far end lies outside the ellipse and the segment crosses
  // the outline. The segment test below then drops the intersection on the opposite side of the
  // centre.
  double length = std::max(arc->axisA, arc->axisB) + 1000.0;
  geoPoint far;
  geoPolarPointFromCentre(arc, length, geoNormalizeAngle(angle + arc->rotation), &far);
  geoLine ray{arc->cx, arc->cy, far.x, far.y};
  geoPoint points[2];
  int found = geoLineEllipseIntersect(&ray, arc, points);
  if (found == 0) return kRayMisses;
  for (int i = 0; i < found; ++i) {
    if (geoPointOnSegment(&ray, &points[i])) {
      *out = points[i];
      return kRayPointFound;
    }
  }
  return kRayNoPointOnRay;
}

// The angle conversion of both directions: the ratio is A / B from polar angle to parameter.
// The arc tangent gives the right angle up to half a turn; the input's quadrant says whether to
// add or take off that half turn. The quadrants are told apart exactly (a tolerance here would
// turn angles just below a quarter turn by half a turn) and the result is normalised, so that a
// half turn taken off 0 does not leave a negative angle.
double ConvertAngle(double input, double numerator, double denominator, double* out) {
  double t = geoNormalizeAngle(input);
  // For A = 2, B = 1 and polar angle 3pi/4, the tangent -1 becomes -2 and its arc tangent
  // normalises to about 5.176. The input is in the second quadrant, so half a turn comes off and
  // leaves 2.034.
  double v = geoNormalizeAngle(std::atan(std::tan(t) * numerator / denominator));
  double adjusted = 0.0;
  if (t > kGeoHalfPi && t <= kGeoPi) adjusted = geoNormalizeAngle(v - kGeoPi);
  else if (t > kGeoPi && t <= kGeoThreeHalfPi) adjusted = geoNormalizeAngle(v + kGeoPi);
  else {
    *out = v;
    return 0.0;
  }
  *out = adjusted;
  return adjusted;
}

}  // namespace

// Uses the stored angles as parameters, unlike geoEllipseArcRayEndPoints. For A = 2, B = 1, no
// rotation and angle pi/4 this gives the offset (1.414, 0.707), where the ray gives (0.894,
// 0.894).
int geoEllipseArcEndPoints(const geoEllipseArc* arc, geoPoint* start, geoPoint* end) {
  *start = PointAtParameter(arc, arc->startAngle);
  *end = PointAtParameter(arc, arc->endAngle);
  return 1;
}

void geoEllipseCoefficients(const geoEllipse* ellipse, geoEllipseCoeffs* out) {
  double a = ellipse->axisA, b = ellipse->axisB;
  double cr = std::cos(ellipse->rotation), sr = std::sin(ellipse->rotation);
  double a2 = a * a, b2 = b * b;
  // c is the squared half-width of the ellipse in x. For A = 2, B = 1 without rotation: c = 4, d =
  // 0, k = -0.25, e = 1 and g = 4, so the two forms read y^2 + 0.25 x^2 = 1 and x^2 + 4 y^2 = 4.
  // Both semi-axes have to be nonzero, which keeps k negative and the divisors positive.
  double c = a2 * (cr * cr) + b2 * (sr * sr);
  double d = (a2 - b2) * sr * cr / c;
  double ab = a * b / c;
  double k = -(ab * ab);
  double e = a2 * b2 / c;
  double g = 1.0 / (d * d - k);
  *out = {a2, b2, c, d, g * d, k, g * g * k, e, g * e};
}

int geoLineEllipseSolve(const geoLine* s, const geoEllipse* ellipse, geoLineForm* form,
                        int* status, geoPoint out[2]) {
  *status = 0;
  geoEllipseCoeffs coeffs;
  geoEllipseCoefficients(ellipse, &coeffs);
  double x1 = s->x1 - ellipse->cx, y1 = s->y1 - ellipse->cy;
  double x2 = s->x2 - ellipse->cx, y2 = s->y2 - ellipse->cy;
  double dx = x2 - x1, dy = y2 - y1;
  double lambda, q, d, kappa, e;
  bool yForm = !geoEqualWithin(dx, 0.0);
  if (yForm) {
    lambda = dy / dx;
    q = y1 - lambda * x1;
    d = coeffs.d, kappa = coeffs.k, e = coeffs.e;
  } else {
    // Coincident end points give no direction; form is then left unwritten.
    if (geoEqualWithin(dy, 0.0)) return 0;
    lambda = dx / dy;
    q = x1 - lambda * y1;
    d = coeffs.gd, kappa = coeffs.g2k, e = coeffs.ge;
  }
  *form = {std::int16_t(yForm ? 1 : 0), lambda, q};

  // Putting the line into the matching form of the ellipse gives (l^2 - kappa) t^2 + 2 l q t + q^2
  // - e = 0, where t is x in the y form and y in the other. kappa is negative, so a2 is positive
  // and the larger root comes first, the reverse of geoLineCircleIntersect.
  double l = lambda - d;
  double a2 = l * l - kappa;
  double b1 = 2.0 * l * q;
  double c0 = q * q - e;
  double disc = b1 * b1 - 4.0 * a2 * c0;
  double roots[2];
  int found;
  // Tested before the sign, so a discriminant that rounding left slightly negative still counts as
  // a tangent and never reaches the square root.
  if (geoEqualWithin(disc, 0.0)) {
    roots[0] = -b1 / (2.0 * a2);
    found = 1;
    *status = 11;
  } else if (geoClearlyBelow(disc, 0.0)) {
    return 0;
  } else {
    double h = std::sqrt(disc);
    roots[0] = (-b1 + h) / (2.0 * a2);
    roots[1] = (-b1 - h) / (2.0 * a2);
    found = 2;
  }
  for (int i = 0; i < found; ++i) {
    double t = roots[i];
    double along = lambda * t + q;
    out[i] = yForm ? geoPoint{t + ellipse->cx, along + ellipse->cy}
                   : geoPoint{along + ellipse->cx, t + ellipse->cy};
  }
  return found;
}

int geoLineEllipseIntersect(const geoLine* s, const geoEllipse* ellipse, geoPoint out[2]) {
  out[0] = out[1] = geoPoint{0.0, 0.0};
  geoLineForm form;
  int status;
  int found = geoLineEllipseSolve(s, ellipse, &form, &status, out);
  if (found == 2 && geoPointsCoincide(out[0], out[1])) return 1;
  return found;
}

int geoLineEllipseArcIntersect(const geoLine* s, const geoEllipseArc* arc, geoPoint out[2]) {
  return KeepOnEllipseArc(arc, geoLineEllipseIntersect(s, arc, out), out);
}

void geoEllipseAuxCircle(const geoEllipse* ellipse, geoCircle* out) {
  *out = {0.0, 0.0, AuxRadius(ellipse)};
}

void geoEllipseToAux(const geoEllipse* ellipse, const geoPoint* p, geoPoint* out) {
  double vx = p->x - ellipse->cx, vy = p->y - ellipse->cy;
  double c = std::cos(-ellipse->rotation), s = std::sin(-ellipse->rotation);
  // Moves to the centre, turns the axes level, then shrinks the longer axis to the shorter. With A
  // = 4 and B = 2 the tip (4, 0) becomes (2, 0), on the circle of radius 2. The local u lets out
  // be the same point as p.
  geoPoint u{c * vx - s * vy, c * vy + s * vx};
  if (ellipse->axisA > ellipse->axisB) u.x = u.x * (ellipse->axisB / ellipse->axisA);
  else u.y = u.y * (ellipse->axisA / ellipse->axisB);
  *out = u;
}

// Undoes geoEllipseToAux in reverse order: stretch, rotate, move. Both have to pick the axis by
// the same comparison, or the round trip would scale the wrong one.
void geoAuxToEllipse(const geoEllipse* ellipse, geoPoint* p) {
  double x = p->x, y = p->y;
  if (ellipse->axisA > ellipse->axisB) x = ellipse->axisA * x / ellipse->axisB;
  else y = ellipse->axisB * y / ellipse->axisA;
  double c = std::cos(ellipse->rotation), s = std::sin(ellipse->rotation);
  p->x = c * x - s * y + ellipse->cx;
  p->y = c * y + s * x + ellipse->cy;
}

int geoPointOnEllipse(const geoEllipse* ellipse, const geoPoint* p) {
  double r = AuxRadius(ellipse);
  // The tolerance applies to squared lengths in the auxiliary frame, where offsets along the
  // longer axis are already shrunk.
  return geoEqualWithin(r * r, AuxSquaredLength(ellipse, p)) ? 1 : 0;
}

int geoPointInEllipse(const geoEllipse* ellipse, const geoPoint* p) {
  double r = AuxRadius(ellipse);
  double s = AuxSquaredLength(ellipse, p);
  if (geoEqualWithin(s, r * r)) return 1;
  return s < r * r ? 2 : 3;
}

int geoPointOnEllipseArc(const geoEllipseArc* arc, const geoPoint* p) {
  if (!geoPointOnEllipse(arc, p)) return 0;
  return geoAngleBetween(arc->startAngle, arc->endAngle, PolarAngle(arc, p));
}

int geoEllipseRadialPoints(const geoEllipse* ellipse, const geoPoint* p, geoPoint out[2]) {
  if (geoPointsCoincide(*p, Centre(ellipse))) return 0;
  geoLine toCentre{p->x, p->y, ellipse->cx, ellipse->cy};
  return geoLineEllipseIntersect(&toCentre, ellipse, out);
}

int geoEllipseArcRadialPoints(const geoEllipseArc* arc, const geoPoint* p, geoPoint out[2]) {
  if (geoPointsCoincide(*p, Centre(arc))) return 0;
  return KeepOnEllipseArc(arc, geoEllipseRadialPoints(arc, p, out), out);
}

int geoEllipseTangentPoints(const geoEllipse* ellipse, const geoPoint* p, geoPoint out[2]) {
  geoCircle aux;
  geoEllipseAuxCircle(ellipse, &aux);
  geoPoint q;
  geoEllipseToAux(ellipse, p, &q);
  // The auxiliary mapping is affine and so keeps tangency. For A = 2, B = 1 and p = (4, 0), q is
  // (2, 0), the circle gives (0.5, ±0.866), and mapping back gives (1, ±0.866).
  int found = geoTangentPoints(&aux, &q, out);
  for (int i = 0; i < found; ++i) geoAuxToEllipse(ellipse, &out[i]);
  return found;
}

int geoEllipseArcTangentPoints(const geoEllipseArc* arc, const geoPoint* p, geoPoint out[2]) {
  return KeepOnEllipseArc(arc, geoEllipseTangentPoints(arc, p, out), out);
}

double geoNearestPointOnEllipse(const geoEllipse* ellipse, const geoPoint* p, geoPoint* out) {
  geoPoint points[2];
  int found = geoEllipseRadialPoints(ellipse, p, points);
  if (found == 1) {
    *out = points[0];
    return SquaredDistance(*p, *out);
  }
  if (found == 2) return geo_detail::PickOfTwo(*p, points, out);
  // Without radial points, as at the centre, the end of the shorter semi-axis is taken; equal axes
  // use the B direction.
  double a = ellipse->axisA, b = ellipse->axisB, r = ellipse->rotation;
  if (a < b) {
    *out = {ellipse->cx + a * std::cos(r), ellipse->cy + a * std::sin(r)};
    return a * a;
  }
  *out = {ellipse->cx + b * std::cos(r + kGeoHalfPi), ellipse->cy + b * std::sin(r + kGeoHalfPi)};
  return b * b;
}

double geoNearestPointOnEllipseArc(const geoEllipseArc* arc, const geoPoint* p, geoPoint* out) {
  geoPoint candidates[4];
  int count = geoEllipseArcRadialPoints(arc, p, candidates);
  // A ray's point is counted only when found, so a failed ray leaves no gap and its slot is
  // reused. With no candidate at all, out stays unwritten and the answer is the largest finite
  // double.
  if (count != 2) {
    if (RayPoint(arc, arc->startAngle, &candidates[count]) == kRayPointFound) ++count;
    if (RayPoint(arc, arc->endAngle, &candidates[count]) == kRayPointFound) ++count;
  }
  return geo_detail::NearestCandidate(*p, candidates, count, out);
}

int geoEllipseArcRayEndPoints(const geoEllipseArc* arc, geoPoint* start, geoPoint* end) {
  // start may already be written when the second ray misses, so both points count only if the
  // answer is 1.
  if (RayPoint(arc, arc->startAngle, start) == kRayMisses) return 0;
  return RayPoint(arc, arc->endAngle, end) == kRayMisses ? 0 : 1;
}

double geoEllipseAngleToParam(const geoEllipse* ellipse, double angle, double* out) {
  return ConvertAngle(angle, ellipse->axisA, ellipse->axisB, out);
}

double geoEllipseParamToAngle(const geoEllipse* ellipse, double param, double* out) {
  return ConvertAngle(param, ellipse->axisB, ellipse->axisA, out);
}

// In the auxiliary frame the point at parameter t lies at plain angle t on the circle, so the
// converted ends serve directly as the circular arc's angles.
void geoEllipseArcAuxArc(const geoEllipseArc* arc, geoArc* out) {
  double start, end;
  geoEllipseAngleToParam(arc, arc->startAngle, &start);
  geoEllipseAngleToParam(arc, arc->endAngle, &end);
  *out = geoArc{{0.0, 0.0, std::min(arc->axisB, arc->axisA)}, start, end};
}

void geoEllipseArcMidPoint(const geoEllipseArc* arc, geoPoint* out) {
  geoArc aux;
  geoEllipseArcAuxArc(arc, &aux);
  // geoArcMidPoint also handles spans through angle 0. For A = 2, B = 1 and polar ends 0 and pi/2,
  // the circle's middle (0.707, 0.707) maps to (1.414, 0.707), which is not at polar angle pi/4.
  geoArcMidPoint(&aux, out);
  geoAuxToEllipse(arc, out);
}
