#include "raster/rastedit/rast_segment_reach.h"

#include <algorithm>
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

bool RastCutPolygonToReach(const TPicture* image, double margin, std::vector<double>* pairs) {
  std::vector<double>& p = *pairs;
  if (std::all_of(p.begin(), p.end(), FitsInt32)) return true;
  if (!std::all_of(p.begin(), p.end(), [](double v) { return std::isfinite(v); })) return false;
  // One side at a time: offset 0 works on y, 1 on x; keep the values at most (sign 1) or at
  // least (sign -1) the limit.
  auto cut = [](const std::vector<double>& in, int offset, double sign, double limit) {
    std::vector<double> out;
    const std::size_t n = in.size() / 2;
    for (std::size_t i = 0; i < n; ++i) {
      const double* a = &in[2 * ((i + n - 1) % n)];
      const double* b = &in[2 * i];
      const double da = sign * (a[offset] - limit), db = sign * (b[offset] - limit);
      if ((da <= 0) != (db <= 0)) {
        const double t = da / (da - db);
        out.push_back(a[0] + t * (b[0] - a[0]));
        out.push_back(a[1] + t * (b[1] - a[1]));
        out[out.size() - 2 + std::size_t(offset)] = limit;
      }
      if (db <= 0) {
        out.push_back(b[0]);
        out.push_back(b[1]);
      }
    }
    return out;
  };
  const double rows = double(image->rows), columns = double(image->columns);
  p = cut(p, 0, -1, -margin);
  p = cut(p, 0, 1, rows + margin);
  p = cut(p, 1, -1, -margin);
  p = cut(p, 1, 1, columns + margin);
  if (p.size() < 6) return false;
  // Closed again on its first vertex, as the fill takes polygons of four pairs or more.
  p.push_back(p[0]);
  p.push_back(p[1]);
  return true;
}
