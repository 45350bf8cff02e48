// Distances between points, shared by the geometry sources.
#pragma once

#include <cfloat>
#include <cmath>

#include "raster/picture/geometry/geo_records.h"

namespace geo_detail {

inline double SquaredDistance(const geoPoint& a, const geoPoint& b) {
  double dx = a.x - b.x;
  double dy = a.y - b.y;
  return dx * dx + dy * dy;
}

inline double Distance(const geoPoint& a, const geoPoint& b) {
  return std::sqrt(SquaredDistance(a, b));
}

// Of two points in their order, the first when the second is strictly farther from p, else the
// second; writes it and answers its squared distance.
inline double PickOfTwo(const geoPoint& p, const geoPoint points[2], geoPoint* out) {
  double d1 = SquaredDistance(p, points[0]);
  double d2 = SquaredDistance(p, points[1]);
  *out = d2 > d1 ? points[0] : points[1];
  return d2 > d1 ? d1 : d2;
}

// The candidate nearest to p, the earlier one on equal distances; writes it and answers its
// squared distance (the largest finite double when there is none).
inline double NearestCandidate(const geoPoint& p, const geoPoint* candidates, int count,
                               geoPoint* out) {
  double best = DBL_MAX;
  for (int i = 0; i < count; ++i) {
    double d = SquaredDistance(p, candidates[i]);
    if (d < best) {
      best = d;
      *out = candidates[i];
    }
  }
  return best;
}

}  // namespace geo_detail
