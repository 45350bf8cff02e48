// The outline a pen leaves when swept along a segment, and the pixels such an outline covers: the
// strokes of images whose pixels are not square, where the pen is an ellipse in pixels.
#pragma once

#include <vector>

#include "raster/picture/geometry/geo_records.h"

// The closed outline (first point repeated, counter-clockwise) of the convex pen swept from a to
// b: the hull of the pen about both ends. The pen's points are offsets from its centre.
std::vector<geoPoint> SweptPenOutline(const geoPoint& a, const geoPoint& b, const std::vector<geoPoint>& pen);

// One row's run of pixels, first to last column.
struct PixelSpan {
  int row, first, last;
};

// The pixels whose centres a convex outline (in pixels counted from pixel corners, first point
// repeated) covers, its top and left edges included, its bottom and right ones not, row by row,
// within a picture of the given columns and rows.
std::vector<PixelSpan> PixelCentreSpans(const std::vector<geoPoint>& outline, int columns, int rows);
