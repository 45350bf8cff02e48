// Circles and arcs: construction through three points, position and span tests, end and middle
// points, intersections with lines, radial and tangent points, nearest points. Operations that
// find points write them into an array of two and answer how many they wrote; the slots beyond
// that keep what they held.
#pragma once

#include "raster/picture/geometry/geo_records.h"

// The circle through three points; 0 with out untouched when they are collinear (twice their
// cross product within tolerance of 0).
int geoCircleFrom3Points(const geoPoint* p1, const geoPoint* p2, const geoPoint* p3,
                         geoCircle* out);
// The arc from p1 or p3 to the other, in the direction of increasing angle, through p2.
int geoArcFrom3Points(const geoPoint* p1, const geoPoint* p2, const geoPoint* p3, geoArc* out);

// 1 on the circle, 2 inside, 3 outside (squared distances compared within tolerance).
int geoPointInCircle(const geoCircle* circle, const geoPoint* p);
int geoPointOnCircle(const geoCircle* circle, const geoPoint* p);
int geoAngleInArc(const geoArc* arc, double t);
int geoPointOnArc(const geoArc* arc, const geoPoint* p);
// 0 with t untouched when the arc covers it; else t becomes the nearer end angle and the answer
// is 1 for the start, 2 for the end.
int geoClampAngleToArc(const geoArc* arc, double* t);

void geoArcEndPoints(const geoArc* arc, geoPoint* start, geoPoint* end);
void geoArcMidPoint(const geoArc* arc, geoPoint* out);
// The point at distance d and angle t from a record's centre.
void geoPolarPointFromCentre(const geoCircle* circle, double d, double t, geoPoint* out);
void geoPolarPointFromCentre(const geoEllipse* ellipse, double d, double t, geoPoint* out);

// Where the infinite line through s meets the circle; two points come in order of increasing x
// (increasing y for a vertical line).
int geoLineCircleIntersect(const geoLine* s, const geoCircle* circle, geoPoint out[2]);
int geoLineArcIntersect(const geoLine* s, const geoArc* arc, geoPoint out[2]);
// The two ends of the diameter through p; 0 when p is the centre.
int geoRadialPoints(const geoCircle* circle, const geoPoint* p, geoPoint out[2]);
int geoArcRadialPoints(const geoArc* arc, const geoPoint* p, geoPoint out[2]);
// The points where tangents from p touch the circle: p itself when it lies on the circle, none
// from inside.
int geoTangentPoints(const geoCircle* circle, const geoPoint* p, geoPoint out[2]);
int geoArcTangentPoints(const geoArc* arc, const geoPoint* p, geoPoint out[2]);

// Answer the squared distance from p to the point written.
double geoNearestPointOnCircle(const geoCircle* circle, const geoPoint* p, geoPoint* out);
double geoNearestPointOnArc(const geoArc* arc, const geoPoint* p, geoPoint* out);
