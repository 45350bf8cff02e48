#include "rasterize/dashed_segments.h"

#include <cmath>
#include <cstddef>

#include "image/pixel_coordinates.h"
#include "rasterize/raster_strokes.h"

bool PatternDrawsAsDashes(const LinetypePattern* pattern) {
  // A pattern shorter than a pixel could not show its gaps and would cost engine calls for every
  // pixel or less.
  return pattern != nullptr && !pattern->elements.empty() && pattern->length > 0 &&
         UcsLengthToPixel(pattern->length) >= 1;
}

int DrawDashedSegment(const LinetypePattern* pattern, geoPoint& p, geoPoint& q, double w,
                      const TransformChain* chain) {
  double a[2] = {p.x, p.y};
  double b[2] = {q.x, q.y};
  TransformChainMapPoint(a, chain);
  TransformChainMapPoint(b, chain);
  p = geoPoint{a[0], a[1]};
  q = geoPoint{b[0], b[1]};
  const geoPoint end = q;
  if (w < 1) w = 1;
  if (PatternDrawsAsDashes(pattern)) {
    const std::vector<double>& elements = pattern->elements;
    const double dx = q.x - p.x;
    const double dy = q.y - p.y;
    const double length = std::hypot(dx, dy);
    const double whole = std::trunc(length / pattern->length);
    if (whole > 0) {
      // Half of what the whole patterns leave over lengthens the first element; the other half
      // is the solid final piece.
      const double rest = length - whole * pattern->length;
      double t = (std::fabs(elements[0]) + rest) / (2 * length);
      for (double round = 0; round < whole; ++round) {
        for (std::size_t k = 0; k < elements.size(); ++k) {
          q = geoPoint{p.x + t * dx, p.y + t * dy};
          if (elements[k] >= 0) {
            const geoPoint& to = elements[k] == 0 ? p : q;
            if (DrawRasterSegment(p, to, w, nullptr, 0) == 2) return 2;
          }
          p = q;
          t = std::fabs(elements[(k + 1) % elements.size()]) / length;
        }
      }
      // A pattern that starts with a dot ends with a dot.
      if (elements[0] == 0) p = end;
    }
  }
  return DrawRasterSegment(p, end, w, nullptr, 0);
}

int DrawDashedSegmentCopy(const LinetypePattern* pattern, const geoPoint& p, const geoPoint& q, double w,
                          const TransformChain* chain) {
  geoPoint from = p;
  geoPoint to = q;
  return DrawDashedSegment(pattern, from, to, w, chain);
}
