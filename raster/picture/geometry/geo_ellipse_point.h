// The point of an ellipse at a parameter given by its cosine and sine, shared by the ellipse
// operations and the tessellators.
#pragma once

#include <cmath>

#include "raster/picture/geometry/geo_records.h"

namespace geo_detail {

inline geoPoint EllipsePoint(const geoEllipse* e, double cosT, double sinT) {
  double cr = std::cos(e->rotation), sr = std::sin(e->rotation);
  return {e->cx + (e->axisA * cosT * cr - e->axisB * sinT * sr),
          e->cy + (e->axisA * cosT * sr + e->axisB * sinT * cr)};
}

}  // namespace geo_detail
