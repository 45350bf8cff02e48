#include "raster/r2vtool/round_heads.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// The least share of the circle through its farthest corner that a round polygon fills: a
// regular pentagon fills 0.76 of it, a square 0.64, an equilateral triangle 0.41.
constexpr double kRoundShare = 0.7;

}  // namespace

std::optional<R2vPoint> r2vRoundHeadCentre(const std::vector<R2vPoint>& corners) {
  if (corners.size() < 5) return std::nullopt;
  // The area's centroid, summed over the fan of triangles from the first corner.
  double area = 0;
  R2vPoint sum{0, 0};
  const R2vPoint o = corners[0];
  for (std::size_t i = 1; i + 1 < corners.size(); ++i) {
    const R2vPoint a = corners[i] - o, b = corners[i + 1] - o;
    const double half = (a.x * b.y - a.y * b.x) / 2;
    area += half;
    sum = sum + (a + b) * (half / 3);
  }
  if (!(std::fabs(area) > 0)) return std::nullopt;
  const R2vPoint centre = o + sum * (1 / area);
  double farthest = 0;
  for (const R2vPoint& c : corners)
    farthest = std::max(farthest, std::hypot(c.x - centre.x, c.y - centre.y));
  if (std::fabs(area) < kRoundShare * std::numbers::pi * farthest * farthest) return std::nullopt;
  return centre;
}
