#include "raster/rastedit/rast_ring_reach.h"

#include <algorithm>
#include <cmath>

RingReach RastRingReach(const TPicture* image, double cx, double cy, double radius, double margin,
                        bool filled) {
  if (!std::isfinite(cx) || !std::isfinite(cy) || !std::isfinite(radius))
    return RingReach::kMissesPicture;
  const double columns = double(image->columns), rows = double(image->rows);
  // The nearest and the farthest point of the picture from the centre.
  const double nearX = std::max({0.0, -cx, cx - columns});
  const double nearY = std::max({0.0, -cy, cy - rows});
  const double farX = std::max(std::fabs(cx), std::fabs(cx - columns));
  const double farY = std::max(std::fabs(cy), std::fabs(cy - rows));
  const double nearest = std::hypot(nearX, nearY), farthest = std::hypot(farX, farY);
  if (radius + margin < nearest) return RingReach::kMissesPicture;
  if (!filled && radius - margin > farthest) return RingReach::kMissesPicture;
  return radius > kMaxRingRadius ? RingReach::kTooLarge : RingReach::kDrawn;
}
