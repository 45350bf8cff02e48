#include "raster/rastedit/rast_points_buffer.h"

#include <cstdlib>

#include "raster/picture/rast_error.h"

std::int32_t* RastPointsBuffer = nullptr;
std::int32_t RastPointsCapacity = 0;

int getRastPointsBuffer(int count) {
  std::int64_t needed = std::int64_t(count) + 1;
  if (needed <= RastPointsCapacity) return 1;
  std::free(RastPointsBuffer);
  RastPointsBuffer = nullptr;
  RastPointsCapacity = 0;
  auto* pairs = static_cast<std::int32_t*>(std::malloc(std::size_t(needed) * 2 * sizeof(std::int32_t)));
  if (pairs == nullptr) return RastFail(1, "getRastPointsBuffer");
  RastPointsBuffer = pairs;
  RastPointsCapacity = std::int32_t(needed);
  return 1;
}
