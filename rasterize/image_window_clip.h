// Whether a line, arc or circle in pixels of the active image can touch the image at all. The
// drawing calls skip a figure that lies wholly outside the image grown by the pen width on every
// side; everything else is drawn whole and the engine cuts it at the picture's edges.
#pragma once

#include "raster/picture/geometry/geo_records.h"

// Figure kinds and the records ClipToImageWindow reads (pixel coordinates, y downwards):
// point {x, y}, segment {x1, y1, x2, y2}, circle {cx, cy, radius}, arc {cx, cy, radius, start
// angle, end angle} (radians, counter-clockwise from start to end).
enum : int { kClipPoint = 0, kClipSegment = 1, kClipCircle = 2, kClipArc = 8 };
// Answers of the classification.
enum : int { kClipInside = 1, kClipOutside = 2, kClipCrossing = 3 };

// A window with y growing upwards.
struct ClipWindow {
  double xmin, ymin, xmax, ymax;
};

// Classifies the figure against the current image record's pixel extent grown by w on every side:
// 1 inside, 2 outside, 3 crossing; 0 for a kind that is not a figure (the caller draws it).
int ClipToImageWindow(const double* figure, int kind, double w);

// Bit 8 above, else 4 below; bit 2 right, else 1 left; within 1e-8 of a side counts as on it.
int WindowOutcode(const geoPoint& point, const ClipWindow& window);
int PointInWindow(const geoPoint& point, const ClipWindow& window);
int ClipSegmentToWindow(const geoLine& segment, const ClipWindow& window);
int ClipCircleToWindow(const geoCircle& circle, const ClipWindow& window);
int ClipArcToWindow(const geoArc& arc, const ClipWindow& window);
