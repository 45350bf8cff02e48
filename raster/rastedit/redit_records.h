// Handle records that callers pass to the raster editing engine with a command code.
#pragma once

#include <cstdint>

// A point in image pixels: x is the column, y the row.
struct reditPoint {
  double x;
  double y;
};

// Command 103, the control-point warp. The caller owns the point arrays; the warp divides their
// values in place by the working image's width and height.
struct reditWarp {
  std::int32_t method;  // 1 forward mapping with gap filling, 2 forward mapping only
  std::int32_t numberOfPoints;
  reditPoint* sourcePoints;
  reditPoint* destPoints;
};
