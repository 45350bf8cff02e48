// The three ways the rast API turns its double coordinates, sizes and factors into integers.
#pragma once

#include <cmath>
#include <cstdint>

// Sizes: floor(v + 0.5). Callers bound v first, so the result fits an int64.
inline std::int64_t RastSizeRound(double v) { return std::int64_t(std::floor(v + 0.5)); }

// Coordinates of fat figures: halves go away from zero. Values beyond the int32 range are held at
// its ends, so that far-away figures stay far away instead of wrapping.
inline std::int32_t RastHalfAway(double v) {
  double r = std::trunc(v < 0 ? v - 0.5 : v + 0.5);
  if (!(r > -2147483648.0)) return INT32_MIN;
  if (r > 2147483647.0) return INT32_MAX;
  return std::int32_t(r);
}

// Coordinates of thin figures, windows and seed points: toward zero, held to the int32 range.
inline std::int32_t RastTruncate(double v) {
  double r = std::trunc(v);
  if (!(r > -2147483648.0)) return INT32_MIN;
  if (r > 2147483647.0) return INT32_MAX;
  return std::int32_t(r);
}
