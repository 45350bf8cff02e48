#include "rasterize/pen_outline.h"

#include <algorithm>
#include <cmath>

namespace {

// Positive when o, a, b turn counter-clockwise.
double Turn(const geoPoint& o, const geoPoint& a, const geoPoint& b) {
  return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

}  // namespace

std::vector<geoPoint> SweptPenOutline(const geoPoint& a, const geoPoint& b, const std::vector<geoPoint>& pen) {
  std::vector<geoPoint> points;
  points.reserve(2 * pen.size());
  for (const geoPoint& offset : pen) {
    points.push_back({a.x + offset.x, a.y + offset.y});
    points.push_back({b.x + offset.x, b.y + offset.y});
  }
  std::sort(points.begin(), points.end(),
            [](const geoPoint& p, const geoPoint& q) { return p.x < q.x || (p.x == q.x && p.y < q.y); });
  // The convex hull, lower chain then upper (monotone chain); the first point closes it.
  std::vector<geoPoint> hull;
  for (int pass = 0; pass < 2; ++pass) {
    const std::size_t chainStart = hull.size();
    for (const geoPoint& p : points) {
      while (hull.size() >= chainStart + 2 && Turn(hull[hull.size() - 2], hull.back(), p) <= 0) hull.pop_back();
      hull.push_back(p);
    }
    hull.pop_back();
    std::reverse(points.begin(), points.end());
  }
  if (!hull.empty()) hull.push_back(hull.front());
  return hull;
}

std::vector<PixelSpan> PixelCentreSpans(const std::vector<geoPoint>& outline, int columns, int rows) {
  constexpr double kHalfPixel = 0.5;
  std::vector<PixelSpan> spans;
  if (outline.size() < 2) return spans;
  double top = outline.front().y, bottom = top;
  for (const geoPoint& p : outline) {
    top = std::fmin(top, p.y);
    bottom = std::fmax(bottom, p.y);
  }
  // Rows whose centres lie within the outline's height, cut to the picture. A centre on the
  // lower or right edge belongs to the next figure, so that a band n pixels across inks n.
  const int firstRow = static_cast<int>(std::fmax(0.0, std::ceil(top - kHalfPixel)));
  const int lastRow = static_cast<int>(std::fmin(rows - 1.0, std::ceil(bottom - kHalfPixel) - 1));
  for (int row = firstRow; row <= lastRow; ++row) {
    const double y = row + kHalfPixel;
    double left = 0, right = 0;
    bool met = false;
    for (std::size_t i = 0; i + 1 < outline.size(); ++i) {
      const geoPoint& p = outline[i];
      const geoPoint& q = outline[i + 1];
      if ((p.y > y && q.y > y) || (p.y < y && q.y < y)) continue;
      const double x = p.y == q.y ? p.x : p.x + (y - p.y) / (q.y - p.y) * (q.x - p.x);
      const double x2 = p.y == q.y ? q.x : x;
      left = met ? std::fmin(left, std::fmin(x, x2)) : std::fmin(x, x2);
      right = met ? std::fmax(right, std::fmax(x, x2)) : std::fmax(x, x2);
      met = true;
    }
    if (!met) continue;
    const double first = std::fmax(0.0, std::ceil(left - kHalfPixel));
    const double last = std::fmin(columns - 1.0, std::ceil(right - kHalfPixel) - 1);
    if (first <= last) spans.push_back({row, static_cast<int>(first), static_cast<int>(last)});
  }
  return spans;
}
