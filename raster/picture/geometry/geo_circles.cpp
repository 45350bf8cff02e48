/*
 * Builds circles and arcs from points and finds where lines, radii and tangents meet them.
 * Functions that produce points solve the problem on the full circle first; the arc versions then
 * pass the result through KeepOnArc, which drops points outside the span. The nearest-point
 * searches build on the radial intersections, and the arc search adds the arc's ends when those
 * are not enough. No state is kept between calls.
 */
#include "raster/picture/geometry/geo_circles.h"

#include <cmath>
#include <utility>

#include "raster/picture/geometry/geo_distance.h"
#include "raster/picture/geometry/geo_lines.h"

namespace {

using geo_detail::SquaredDistance;

geoPoint Centre(const geoCircle* circle) { return {circle->cx, circle->cy}; }

// Keeps, in order, the points of found that lie on the arc; answers how many were kept.
int KeepOnArc(const geoArc* arc, int found, geoPoint out[2]) {
  // The array is compacted in place: kept never exceeds i, so no point is overwritten before it is
  // tested. Slots past the answer may still hold dropped points, so callers read only the first
  // kept ones.
  int kept = 0;
  for (int i = 0; i < found; ++i)
    if (geoPointOnArc(arc, &out[i])) out[kept++] = out[i];
  return kept;
}

}  // namespace

int geoCircleFrom3Points(const geoPoint* p1, const geoPoint* p2, const geoPoint* p3,
                         geoCircle* out) {
  geoPoint u{p2->x - p1->x, p2->y - p1->y};
  geoPoint v{p3->x - p1->x, p3->y - p1->y};
  // The centre's offset o from p1 satisfies 2 o·u = u·u and 2 o·v = v·v, solved here by
  // determinants. For (0, 0), (2, 0), (0, 2), d is -8 and both offsets are -8 / -8 = 1, so the
  // centre is (1, 1). Coincident points also make d zero.
  double d = 2.0 * (v.x * u.y - v.y * u.x);
  if (geoEqualWithin(d, 0.0)) return 0;
  double uu = u.x * u.x + u.y * u.y;
  double vv = v.x * v.x + v.y * v.y;
  double ox = (vv * u.y - uu * v.y) / d;
  double oy = (uu * v.x - vv * u.x) / d;
  out->radius = std::sqrt(ox * ox + oy * oy);
  out->cx = p1->x + ox;
  out->cy = p1->y + oy;
  return 1;
}

int geoArcFrom3Points(const geoPoint* p1, const geoPoint* p2, const geoPoint* p3, geoArc* out) {
  geoCircle circle;
  if (!geoCircleFrom3Points(p1, p2, p3, &circle)) return 0;
  geoPoint centre = Centre(&circle);
  double start = geoDirectionAngle(&centre, p1);
  double end = geoDirectionAngle(&centre, p3);
  // Exchanging the ends selects the complementary arc. With p1 at angle pi, p3 at 0 and p2 at
  // pi/2, the span from pi up to 0 misses p2, so the arc becomes 0 to pi.
  if (!geoAngleBetween(start, end, geoDirectionAngle(&centre, p2))) std::swap(start, end);
  static_cast<geoCircle&>(*out) = circle;
  out->startAngle = start;
  out->endAngle = end;
  return 1;
}

int geoPointInCircle(const geoCircle* circle, const geoPoint* p) {
  // The tolerance applies to squared distances here but to plain distances in geoPointOnCircle, so
  // the two may disagree very close to the outline.
  double d2 = SquaredDistance(Centre(circle), *p);
  double r2 = circle->radius * circle->radius;
  if (geoEqualWithin(d2, r2)) return 1;
  return d2 < r2 ? 2 : 3;
}

int geoPointOnCircle(const geoCircle* circle, const geoPoint* p) {
  return geoEqualWithin(geo_detail::Distance(Centre(circle), *p), circle->radius) ? 1 : 0;
}

int geoAngleInArc(const geoArc* arc, double t) {
  return geoAngleBetween(arc->startAngle, arc->endAngle, geoNormalizeAngle(t));
}

int geoPointOnArc(const geoArc* arc, const geoPoint* p) {
  geoPoint centre = Centre(arc);
  if (!geoEqualWithin(geo_detail::Distance(centre, *p), arc->radius)) return 0;
  return geoAngleInArc(arc, geoDirectionAngle(&centre, p));
}

int geoClampAngleToArc(const geoArc* arc, double* t) {
  if (geoAngleInArc(arc, *t)) return 0;
  // Only reached for an angle outside the span; equal distances go to the start.
  double ds = geoNormalizeAngle(std::fabs(*t - arc->startAngle));
  double de = geoNormalizeAngle(std::fabs(*t - arc->endAngle));
  *t = geoEqualWithin(ds, de) || ds < de ? arc->startAngle : arc->endAngle;
  return geoEqualWithin(*t, arc->startAngle) ? 1 : 2;
}

void geoArcEndPoints(const geoArc* arc, geoPoint* start, geoPoint* end) {
  start->x = arc->cx + arc->radius * std::cos(arc->startAngle);
  start->y = arc->cy + arc->radius * std::sin(arc->startAngle);
  end->x = arc->cx + arc->radius * std::cos(arc->endAngle);
  end->y = arc->cy + arc->radius * std::sin(arc->endAngle);
}

void geoArcMidPoint(const geoArc* arc, geoPoint* out) {
  double m = (arc->startAngle + arc->endAngle) * 0.5;
  // When the span passes through angle 0 the average falls on the opposite side. From 3pi/2 to
  // pi/2 the average is pi, which is outside; half a turn more gives 2pi, the true middle.
  if (!geoAngleInArc(arc, m)) m = m + kGeoPi;
  m = geoNormalizeAngle(m);
  out->x = arc->cx + arc->radius * std::cos(m);
  out->y = arc->cy + arc->radius * std::sin(m);
}

void geoPolarPointFromCentre(const geoCircle* circle, double d, double t, geoPoint* out) {
  out->x = circle->cx + d * std::cos(t);
  out->y = circle->cy + d * std::sin(t);
}

// The angle is measured from the x axis, without the ellipse's rotation; a caller that wants it
// relative to the A axis adds the rotation first.
void geoPolarPointFromCentre(const geoEllipse* ellipse, double d, double t, geoPoint* out) {
  out->x = ellipse->cx + d * std::cos(t);
  out->y = ellipse->cy + d * std::sin(t);
}

int geoLineCircleIntersect(const geoLine* s, const geoCircle* circle, geoPoint out[2]) {
  double cx = circle->cx, cy = circle->cy;
  double r2 = circle->radius * circle->radius;
  // A vertical line has no slope, so it is solved for y separately. Two coincident end points also
  // land here and act as a vertical line.
  if (geoEqualWithin(s->x2 - s->x1, 0.0)) {
    double dx = s->x1 - cx;
    double e = r2 - dx * dx;
    if (e < 0.0) return 0;
    if (geoEqualWithin(e, 0.0)) {
      out[0] = {s->x1, cy};
      return 1;
    }
    double h = std::sqrt(e);
    out[0] = {s->x1, cy - h};
    out[1] = {s->x1, cy + h};
    return 2;
  }
  double m = (s->y2 - s->y1) / (s->x2 - s->x1);
  double q = (s->y1 - cy) - (s->x1 - cx) * m;
  double g = m * m + 1.0;
  double disc = r2 * g - q * q;
  if (disc < 0.0) return 0;
  if (geoEqualWithin(disc, 0.0)) {
    double x = -m * q / g;
    out[0] = {cx + x, cy + m * x + q};
    return 1;
  }
  double h = std::sqrt(disc);
  double x1 = (-m * q - h) / g;
  double x2 = (-m * q + h) / g;
  out[0] = {cx + x1, cy + m * x1 + q};
  out[1] = {cx + x2, cy + m * x2 + q};
  return 2;
}

int geoLineArcIntersect(const geoLine* s, const geoArc* arc, geoPoint out[2]) {
  return KeepOnArc(arc, geoLineCircleIntersect(s, arc, out), out);
}

int geoRadialPoints(const geoCircle* circle, const geoPoint* p, geoPoint out[2]) {
  if (geoPointsCoincide(*p, Centre(circle))) return 0;
  geoLine toCentre{p->x, p->y, circle->cx, circle->cy};
  return geoLineCircleIntersect(&toCentre, circle, out);
}

int geoArcRadialPoints(const geoArc* arc, const geoPoint* p, geoPoint out[2]) {
  if (geoPointsCoincide(*p, Centre(arc))) return 0;
  return KeepOnArc(arc, geoRadialPoints(arc, p, out), out);
}

int geoTangentPoints(const geoCircle* circle, const geoPoint* p, geoPoint out[2]) {
  geoPoint d{p->x - circle->cx, p->y - circle->cy};
  double d2 = d.x * d.x + d.y * d.y;
  double r2 = circle->radius * circle->radius;
  if (geoEqualWithin(d2, r2)) {
    out[0] = *p;
    return 1;
  }
  if (d2 < r2) return 0;
  // The touching points are a times d plus or minus s times d turned by a quarter turn. For r = 3
  // and d = (5, 0), a is 0.36 and s is 0.48, giving offsets (1.8, 2.4) and (1.8, -2.4).
  double a = r2 / d2;
  if (a - a * a < 0.0) return 0;
  double s = std::sqrt(a - a * a);
  out[0] = {circle->cx + a * d.x - s * d.y, circle->cy + s * d.x + a * d.y};
  out[1] = {circle->cx + a * d.x + s * d.y, circle->cy + a * d.y - s * d.x};
  return 2;
}

int geoArcTangentPoints(const geoArc* arc, const geoPoint* p, geoPoint out[2]) {
  return KeepOnArc(arc, geoTangentPoints(arc, p, out), out);
}

double geoNearestPointOnCircle(const geoCircle* circle, const geoPoint* p, geoPoint* out) {
  geoPoint points[2];
  int found = 0;
  if (!geoPointsCoincide(*p, Centre(circle))) {
    geoLine toCentre{p->x, p->y, circle->cx, circle->cy};
    found = geoLineCircleIntersect(&toCentre, circle, points);
  }
  // At the centre every point of the circle is equally near, so the one at angle 0 is chosen.
  if (found == 0) {
    *out = {circle->cx + circle->radius, circle->cy};
    return circle->radius * circle->radius;
  }
  if (found == 1) {
    *out = points[0];
    return SquaredDistance(*p, *out);
  }
  return geo_detail::PickOfTwo(*p, points, out);
}

double geoNearestPointOnArc(const geoArc* arc, const geoPoint* p, geoPoint* out) {
  geoPoint candidates[4];
  int count = geoArcRadialPoints(arc, p, candidates);
  // Two radial points on the arc include the circle's nearest point, so the ends cannot improve on
  // it. A single one may be the far side, so both ends compete too; at most three slots are used.
  if (count != 2) {
    geoArcEndPoints(arc, &candidates[count], &candidates[count + 1]);
    count += 2;
  }
  return geo_detail::NearestCandidate(*p, candidates, count, out);
}
