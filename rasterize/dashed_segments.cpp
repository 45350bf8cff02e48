#include "rasterize/dashed_segments.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "frame/image_record.h"
#include "frame/pixel_coordinates.h"
#include "rasterize/raster_strokes.h"
#include "rasterize/segment_collector.h"

bool PatternDrawsAsDashes(const LinetypePattern* pattern) {
  // A pattern shorter than a pixel could not show its gaps and would cost engine calls for every
  // pixel or less.
  return pattern != nullptr && !pattern->elements.empty() && pattern->length > 0 &&
         UcsLengthToPixel(pattern->length) >= 1;
}

namespace {

// The parameters (0 at `from`, 1 at `to`) between which the segment can touch the image grown by
// the pen and a pixel on every side; t0 > t1 when it cannot.
void VisibleParameters(const geoPoint& from, const geoPoint& to, double w, double& t0, double& t1) {
  double a[2] = {from.x, from.y};
  double b[2] = {to.x, to.y};
  WcsToPixel(a);
  WcsToPixel(b);
  const double margin = w + 1;
  const double low[2] = {-margin, -margin};
  const double high[2] = {CurrentImageRecord->pixelWidth + margin, CurrentImageRecord->pixelHeight + margin};
  t0 = 0;
  t1 = 1;
  for (int axis = 0; axis < 2; ++axis) {
    const double d = b[axis] - a[axis];
    if (d == 0) {
      if (a[axis] < low[axis] || a[axis] > high[axis]) t0 = 2;
      continue;
    }
    const double enter = (low[axis] - a[axis]) / d;
    const double leave = (high[axis] - a[axis]) / d;
    t0 = std::max(t0, std::min(enter, leave));
    t1 = std::min(t1, std::max(enter, leave));
  }
}

}  // namespace

int DrawDashedSegment(const LinetypePattern* pattern, geoPoint& p, geoPoint& q, double w,
                      const TransformChain* chain) {
  double a[2] = {p.x, p.y};
  double b[2] = {q.x, q.y};
  TransformChainMapPoint(a, chain);
  TransformChainMapPoint(b, chain);
  p = geoPoint{a[0], a[1]};
  q = geoPoint{b[0], b[1]};
  const geoPoint start = p;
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
      const double first = std::fabs(elements[0]);
      // Every pattern after the first starts at lead + i x sum along the segment.
      double sum = 0;
      for (double element : elements) sum += std::fabs(element);
      const double lead = (rest - first) / 2;
      auto at = [&](double distance) {
        return geoPoint{start.x + distance / length * dx, start.y + distance / length * dy};
      };
      // Patterns wholly off the image draw nothing: pass over them (a long segment would
      // otherwise cost engine calls by the million). Gathered strokes are all kept.
      double from = 0, to = whole - 1;
      if (TextSegmentCollector.mode != 1 && sum > 0) {
        double t0 = 0, t1 = 1;
        VisibleParameters(start, end, w, t0, t1);
        from = std::max(0.0, std::floor((t0 * length - lead) / sum) - 1);
        to = std::min(whole - 1, std::ceil((t1 * length - lead) / sum) + 1);
      }
      double t = (first + rest) / (2 * length);
      if (from > 0) {
        p = at(lead + from * sum);
        t = first / length;
      }
      for (double round = from; round <= to; ++round) {
        for (std::size_t k = 0; k < elements.size(); ++k) {
          q = geoPoint{p.x + t * dx, p.y + t * dy};
          if (elements[k] >= 0) {
            const geoPoint& stop = elements[k] == 0 ? p : q;
            if (DrawRasterSegment(p, stop, w, nullptr, 0) == 2) return 2;
          }
          p = q;
          t = std::fabs(elements[(k + 1) % elements.size()]) / length;
        }
      }
      if (!(from <= to && to == whole - 1)) p = at(lead + whole * sum);
    }
    // A pattern that starts with a dot ends with a dot, also on a segment shorter than one
    // pattern.
    if (elements[0] == 0) p = end;
  }
  return DrawRasterSegment(p, end, w, nullptr, 0);
}

int DrawDashedSegmentCopy(const LinetypePattern* pattern, const geoPoint& p, const geoPoint& q, double w,
                          const TransformChain* chain) {
  geoPoint from = p;
  geoPoint to = q;
  return DrawDashedSegment(pattern, from, to, w, chain);
}
