// The pixels whose centres lie within a reach of a centre-line (a segment, an arc, a circle),
// alike on both sides. A pixel's centre stands on its whole coordinates, as everywhere in
// recognition.
#pragma once

#include "raster/picture/tpicture.h"

// Widens [left, right] to hold where the row crosses the convex polygon of `n` corners.
void WidenByPolygon(const double* x, const double* y, int n, double row, double& left,
                    double& right);

// Widens [left, right] to hold where the row crosses the points within `reach` of the segment
// (x0, y0)-(x1, y1), its round ends included.
void WidenBySegmentReach(double x0, double y0, double x1, double y1, double reach, double row,
                         double& left, double& right);

// Blackens the row's pixels within [left, right].
int PutRowBetween(TPicture* picture, double row, double left, double right);

// Each answers 1, or 0 when a row write fails. Positions are pixels; the caller keeps them within
// the drawing layer's 32-bit range.

// Blackens the pixels within `reach` of the segment, its round ends included.
int PutSegmentReach(TPicture* picture, double x0, double y0, double x1, double y1, double reach);

// An arc of the circle (cx, cy, r) that starts at angle `start` and turns `sweep` counter-clockwise
// with y up (radians), ending at (sx, sy) and (ex, ey): its ends as given, on or near the circle.
struct ArcCentreLine {
  double cx, cy, r, start, sweep, sx, sy, ex, ey;
};

// Blackens the pixels within `reach` of the arc, round discs about its ends included.
int PutArcReach(TPicture* picture, const ArcCentreLine& arc, double reach);

// Blackens the pixels within `reach` of the circle (cx, cy, r).
int PutCircleReach(TPicture* picture, double cx, double cy, double r, double reach);
