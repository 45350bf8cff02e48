// Ellipses and elliptical arcs. An angle t on an ellipse is read in one of two ways:
// - as a parameter: the point c + (A cos t cos r - B sin t sin r, A cos t sin r + B sin t cos r)
//   for semi-axes A, B and rotation r;
// - as a polar angle: the direction of the point from the centre, measured from the direction r.
// Each operation on an elliptical arc says which reading it gives its two angles.
#pragma once

#include <cstdint>

#include "raster/picture/geometry/geo_records.h"

// The ellipse relative to its centre, with C, D, K, E and G as in geoEllipseCoefficients:
// (y - D x)^2 - K x^2 = E and (x - G D y)^2 - G^2 K y^2 = G E.
struct geoEllipseCoeffs {
  double a2, b2, c, d, gd, k, g2k, e, ge;
};

// How geoLineEllipseSolve wrote the line, relative to the ellipse's centre: y = slope x +
// intercept when yForm is 1, x = slope y + intercept when it is 0.
struct geoLineForm {
  std::int16_t yForm;
  double slope;
  double intercept;
};

// The points at startAngle and endAngle (parameter reading); answers 1.
int geoEllipseArcEndPoints(const geoEllipseArc* arc, geoPoint* start, geoPoint* end);
void geoEllipseCoefficients(const geoEllipse* ellipse, geoEllipseCoeffs* out);

// Where the infinite line through s meets the ellipse: 0, 1 or 2 points (two coincident points
// count as one). out is cleared first.
int geoLineEllipseIntersect(const geoLine* s, const geoEllipse* ellipse, geoPoint out[2]);
// The same without merging coincident points; status becomes 11 when exactly one point is found.
int geoLineEllipseSolve(const geoLine* s, const geoEllipse* ellipse, geoLineForm* form,
                        int* status, geoPoint out[2]);
int geoLineEllipseArcIntersect(const geoLine* s, const geoEllipseArc* arc, geoPoint out[2]);

// The frame in which the ellipse is the circle of radius min(A, B) about the origin.
void geoEllipseAuxCircle(const geoEllipse* ellipse, geoCircle* out);
void geoEllipseToAux(const geoEllipse* ellipse, const geoPoint* p, geoPoint* out);
void geoAuxToEllipse(const geoEllipse* ellipse, geoPoint* p);

int geoPointOnEllipse(const geoEllipse* ellipse, const geoPoint* p);
// 1 on the ellipse, 2 inside, 3 outside.
int geoPointInEllipse(const geoEllipse* ellipse, const geoPoint* p);
// On the ellipse and within the arc's span (polar reading).
int geoPointOnEllipseArc(const geoEllipseArc* arc, const geoPoint* p);
int geoEllipseRadialPoints(const geoEllipse* ellipse, const geoPoint* p, geoPoint out[2]);
int geoEllipseArcRadialPoints(const geoEllipseArc* arc, const geoPoint* p, geoPoint out[2]);
int geoEllipseTangentPoints(const geoEllipse* ellipse, const geoPoint* p, geoPoint out[2]);
int geoEllipseArcTangentPoints(const geoEllipseArc* arc, const geoPoint* p, geoPoint out[2]);

// The nearer of the points where the line through p and the centre meets the ellipse (the end
// of the shorter semi-axis when p is the centre); answers its squared distance from p. For an
// ellipse that is not a circle this radial point is in general not the point of least distance.
double geoNearestPointOnEllipse(const geoEllipse* ellipse, const geoPoint* p, geoPoint* out);
// Of the radial points on the arc and, unless there are two, the arc's ends (polar reading),
// the one nearest to p; answers its squared distance.
double geoNearestPointOnEllipseArc(const geoEllipseArc* arc, const geoPoint* p, geoPoint* out);
// The arc's ends in the polar reading, found along rays from the centre; 0 when a ray misses.
int geoEllipseArcRayEndPoints(const geoEllipseArc* arc, geoPoint* start, geoPoint* end);

// Polar angle to parameter and back. The result goes to out; the answer is the result when it
// was moved by half a turn into the input's quadrant, else 0.
double geoEllipseAngleToParam(const geoEllipse* ellipse, double angle, double* out);
double geoEllipseParamToAngle(const geoEllipse* ellipse, double param, double* out);
// The arc on the auxiliary circle between the parameters of the arc's polar end angles.
void geoEllipseArcAuxArc(const geoEllipseArc* arc, geoArc* out);
// The point halfway in parameter between the arc's ends (polar reading).
void geoEllipseArcMidPoint(const geoEllipseArc* arc, geoPoint* out);
