// A point or a direction in pixels, as the conversion's post-passes measure the page.
#pragma once

#include <cmath>

struct R2vPoint {
  double x, y;
};

inline R2vPoint operator+(R2vPoint a, R2vPoint b) { return {a.x + b.x, a.y + b.y}; }
inline R2vPoint operator-(R2vPoint a, R2vPoint b) { return {a.x - b.x, a.y - b.y}; }
inline R2vPoint operator*(R2vPoint a, double k) { return {a.x * k, a.y * k}; }

// The angle of p about centre, counter-clockwise with y up (rows run down the page) from the
// x axis, in radians from -pi to pi.
inline double r2vUpAngle(R2vPoint centre, R2vPoint p) {
  return std::atan2(centre.y - p.y, p.x - centre.x);
}
