#include "raster/rastedit/rast_segment_reach.h"

#include <cmath>

#include "raster/picture/geometry/geo_lines.h"

namespace {

bool FitsInt32(double v) { return std::fabs(v) < 2147483647.0; }

}  // namespace

bool RastCutSegmentToReach(const TPicture* image, double margin, geoLine* segment) {
  const geoLine& s = *segment;
  if (FitsInt32(s.x1) && FitsInt32(s.y1) && FitsInt32(s.x2) && FitsInt32(s.y2)) return true;
  const geoBox reach{-margin, -margin, double(image->columns) + margin,
                     double(image->rows) + margin};
  return geoCutSegmentToBox(&reach, segment) != 0;
}
