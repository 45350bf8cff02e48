// The pixels whose centres lie within a reach of a centre-line (a segment, a circle),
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

// Blackens the pixels within `reach` of the circle (cx, cy, r).
int PutCircleReach(TPicture* picture, double cx, double cy, double r, double reach);

// An arc of the circle (cx, cy, r) from the angle a0 anticlockwise (with rows counting up) over
// `sweep`, ending at (sx, sy) and (ex, ey).
struct ReachArc {
  double cx, cy, r, a0, sweep, sx, sy, ex, ey;
};

// Blackens the pixels within `reach` of the arc, and of its ends.
int PutArcReach(TPicture* picture, const ReachArc& arc, double reach);
