// Solids and traces: quadrilaterals (or triangles) filled or outlined as the host's fill setting
// says; a quadrilateral whose corner order crosses itself is drawn as the two triangles meeting
// at the crossing.
#include <cmath>

#include "frame/main_prompts.h"
#include "frame/pixel_coordinates.h"
#include "frame/prompt_tables.h"
#include "platform/host/editor/sysvars.h"
#include "raster/picture/geometry/geo_lines.h"
#include "raster/rastedit/raster_edit.h"
#include "raster/rastedit/redit_codes.h"
#include "raster/rastedit/redit_records.h"
#include "rasterize/entity_geometry.h"
#include "rasterize/entity_geometry_groups.h"
#include "rasterize/raster_strokes.h"
#include "rasterize/snap_system_variable.h"

namespace {

// The host's fill setting; without it solids are filled, as the host draws them by default.
int SolidFillFlag() { return IntegerSystemVariable(PromptText(prompt::kFillModeVariable), 1); }

// Where the edge a-b crosses the edge c-d, both ends of each included.
bool EdgesCross(const geoPoint& a, const geoPoint& b, const geoPoint& c, const geoPoint& d, geoPoint& crossing) {
  const geoLine first{a.x, a.y, b.x, b.y};
  const geoLine second{c.x, c.y, d.x, d.y};
  if (geoLineLineIntersect(&first, &second, &crossing) == 0) return false;
  return geoPointOnSegment(&first, &crossing) != 0 && geoPointOnSegment(&second, &crossing) != 0;
}

int DrawTriangle(geoPoint a, geoPoint b, geoPoint c, int filled, int w) {
  geoPoint points[4] = {a, b, c, a};
  return DrawRasterPolygon(points, 4, filled, w);
}

}  // namespace

int CompactPointList(geoPoint* points, int count) {
  int kept = 0;
  for (int i = 0; i < count; ++i) {
    const bool repeat = i > 0 && std::fabs(points[i].x - points[i - 1].x) < 1e-8 &&
                        std::fabs(points[i].y - points[i - 1].y) < 1e-8;
    if (!repeat) points[kept++] = points[i];
  }
  return kept;
}

int DrawSolidEntity(const EntityDrawInput& input) {
  const int filled = SolidFillFlag();
  const int w = input.penWidth;
  // Corners in the order 10, 11, 13, 12: the host's solids zigzag from side to side.
  geoPoint p[5];
  const int groups[4] = {10, 11, 13, 12};
  for (int i = 0; i < 4; ++i) {
    const geoPoint corner = GroupPoint(input.definition, groups[i], geoPoint{0, 0});
    double point[2] = {corner.x, corner.y};
    TransformChainMapPoint(point, input.chain);
    WcsToPixel(point);
    p[i] = geoPoint{point[0], point[1]};
  }
  const int n = CompactPointList(p, 4);
  if (n == 2) {
    reditLine record{};
    const geoPoint a = EngineLinePoint(p[0], w), b = EngineLinePoint(p[1], w);
    record.SOURCE = {a.x, a.y, b.x, b.y};
    record.WIDTH = w;
    return RasterEditResult(RasterEdit(REDIT_LINE, &record));
  }
  if (n == 3) return DrawTriangle(p[0], p[1], p[2], filled, w);
  if (n != 4) return 0;
  p[4] = p[0];
  geoPoint x{};
  if (EdgesCross(p[0], p[1], p[2], p[3], x)) {
    if (DrawTriangle(x, p[1], p[2], filled, w) == 2) return 2;
    return DrawTriangle(p[0], p[3], x, filled, w);
  }
  if (EdgesCross(p[1], p[2], p[3], p[0], x)) {
    if (DrawTriangle(p[0], p[1], x, filled, w) == 2) return 2;
    return DrawTriangle(p[2], p[3], x, filled, w);
  }
  return DrawRasterPolygon(p, 5, filled, w);
}
