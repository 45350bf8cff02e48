// Points, segments and the lines through them, and angles.
#pragma once

#include "raster/picture/geometry/geo_records.h"

void geoMidPoint(const geoPoint* a, const geoPoint* b, geoPoint* out);
// The one of a and b nearer to p (farther from p); a when their distances are equal within
// tolerance.
const geoPoint* geoNearerPoint(const geoPoint* a, const geoPoint* b, const geoPoint* p);
const geoPoint* geoFartherPoint(const geoPoint* a, const geoPoint* b, const geoPoint* p);
// (r cos t, r sin t), relative to the origin.
void geoPolarPoint(double r, double t, geoPoint* out);
// The vector's length and normalised direction; answers the direction.
double geoToPolar(const geoPoint* v, double* length, double* angle);
// p relative to origin in axes turned by angle t.
void geoToRotatedFrame(const geoPoint* p, double t, const geoPoint* origin, geoPoint* out);
// Normalised direction from o to p; 0 when the two points coincide.
double geoDirectionAngle(const geoPoint* o, const geoPoint* p);

// 1 when p lies on the segment, ends included (by the sum of distances, within tolerance).
int geoPointOnSegment(const geoLine* s, const geoPoint* p);
// The foot of the perpendicular from p on the infinite line through s; answers the squared
// distance from p to it.
double geoNearestPointOnLine(const geoLine* s, const geoPoint* p, geoPoint* foot);
// The foot when it lies on the segment, else the nearer end (the first on a tie); answers the
// squared distance from p to the point written.
double geoNearestPointOnSegment(const geoLine* s, const geoPoint* p, geoPoint* out);
// 0 with p untouched when p lies on the segment; otherwise p becomes the nearer end and the
// answer is 1 for the first end, 2 for the second.
int geoNearestSegmentEnd(const geoLine* s, geoPoint* p);
// 1 on the line through s, 2 on its side of greater y, 3 on the other; exact comparison. The
// segment must not be vertical.
int geoSideOfLine(const geoLine* s, const geoPoint* p);
// 1 on the line (within tolerance), 2 to the right of the direction first end -> second end when
// y points up, 3 to the left.
int geoCrossSide(const geoLine* s, const geoPoint* p);
// The intersection of the infinite lines through s1 and s2; 0 with out unwritten when they are
// parallel (slopes equal within tolerance).
int geoLineLineIntersect(const geoLine* s1, const geoLine* s2, geoPoint* out);
// Cuts the segment, exactly in doubles, to the part inside the box (edges included), keeping its
// direction; an end inside is left as it is. Answers 0 with the segment untouched when no part of
// it lies in the box or an end is not finite.
int geoCutSegmentToBox(const geoBox* box, geoLine* s);

// The angle brought into [0, 2 pi).
double geoNormalizeAngle(double a);
// 1 when x lies in the span from a towards increasing angles up to b, ends included within
// tolerance; b not above a wraps through 0 (a = b is the whole circle).
int geoAngleBetween(double a, double b, double x);
// The same span with its ends excluded.
int geoAngleStrictlyBetween(double a, double b, double x);
// a mirrored about b, normalised.
double geoReflectAngle(double a, double b);
// Of a and b, the one whose normalised absolute difference from c is smaller (a on a tie).
double geoNearerAngle(double a, double b, double c);
