// A point or a direction in pixels, as the conversion's post-passes measure the page.
#pragma once

struct R2vPoint {
  double x, y;
};

inline R2vPoint operator+(R2vPoint a, R2vPoint b) { return {a.x + b.x, a.y + b.y}; }
inline R2vPoint operator-(R2vPoint a, R2vPoint b) { return {a.x - b.x, a.y - b.y}; }
inline R2vPoint operator*(R2vPoint a, double k) { return {a.x * k, a.y * k}; }
