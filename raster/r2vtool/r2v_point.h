// A point or a direction in pixels, as the conversion's post-passes measure the page.
#pragma once

#include "raster/picture/geometry/geo_records.h"

struct R2vPoint {
  double x, y;
  // The same point as the plane geometry's record, for its functions.
  operator geoPoint() const { return {x, y}; }
};

inline R2vPoint operator+(R2vPoint a, R2vPoint b) { return {a.x + b.x, a.y + b.y}; }
inline R2vPoint operator-(R2vPoint a, R2vPoint b) { return {a.x - b.x, a.y - b.y}; }
inline R2vPoint operator*(R2vPoint a, double k) { return {a.x * k, a.y * k}; }
inline double Dot(R2vPoint a, R2vPoint b) { return a.x * b.x + a.y * b.y; }
