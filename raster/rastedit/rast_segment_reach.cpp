#include "raster/rastedit/rast_segment_reach.h"

#include <cmath>

namespace {

bool FitsInt32(double v) { return std::fabs(v) < 2147483647.0; }

// One side of the window (Liang-Barsky): p the segment's pace towards the outside, q the room
// inside at its start. Narrows [t0, t1]; false when nothing is left.
bool KeepInside(double p, double q, double* t0, double* t1) {
  if (p == 0) return q >= 0;
  const double r = q / p;
  if (p < 0) {
    if (r > *t1) return false;
    if (r > *t0) *t0 = r;
  } else {
    if (r < *t0) return false;
    if (r < *t1) *t1 = r;
  }
  return true;
}

}  // namespace

bool RastCutSegmentToReach(const TPicture* image, double margin, geoLine* segment) {
  geoLine& s = *segment;
  if (FitsInt32(s.x1) && FitsInt32(s.y1) && FitsInt32(s.x2) && FitsInt32(s.y2)) return true;
  if (!std::isfinite(s.x1) || !std::isfinite(s.y1) || !std::isfinite(s.x2) || !std::isfinite(s.y2))
    return false;
  const double xmin = -margin, ymin = -margin;
  const double xmax = double(image->columns) + margin, ymax = double(image->rows) + margin;
  const double dx = s.x2 - s.x1, dy = s.y2 - s.y1;
  double t0 = 0, t1 = 1;
  if (!KeepInside(-dx, s.x1 - xmin, &t0, &t1) || !KeepInside(dx, xmax - s.x1, &t0, &t1) ||
      !KeepInside(-dy, s.y1 - ymin, &t0, &t1) || !KeepInside(dy, ymax - s.y1, &t0, &t1))
    return false;
  s = geoLine{s.x1 + t0 * dx, s.y1 + t0 * dy, s.x1 + t1 * dx, s.y1 + t1 * dy};
  return true;
}
