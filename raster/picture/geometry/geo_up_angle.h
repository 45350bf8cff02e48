// The angle of a point about a centre on a page whose rows run down: counter-clockwise as the
// page is seen, from the +x axis towards -y, as the conversion's arcs and the erasing footprint
// that draws them both read their ends.
#pragma once

#include <cmath>
#include <numbers>

#include "raster/picture/geometry/geo_records.h"

// In radians from -pi to pi.
inline double geoUpAngle(geoPoint centre, geoPoint p) {
  return std::atan2(centre.y - p.y, p.x - centre.x);
}

// In radians from 0 to 2 pi.
inline double geoUpAngleFromZero(geoPoint centre, geoPoint p) {
  const double a = geoUpAngle(centre, p);
  return a < 0 ? a + 2 * std::numbers::pi : a;
}
