#include "rasterize/raster_strokes.h"

#include <cmath>
#include <cstdint>
#include <limits>

#include "frame/command_output.h"
#include "frame/main_prompts.h"
#include "frame/pixel_coordinates.h"
#include "frame/prompt_tables.h"
#include "raster/rastedit/raster_edit.h"
#include "raster/rastedit/redit_codes.h"
#include "raster/rastedit/redit_records.h"
#include "rasterize/image_window_clip.h"
#include "rasterize/segment_collector.h"
#include "rasterize/walk_state.h"

namespace {

// The engine's pen: the width rounded half up, held inside the record's int32.
std::int32_t EnginePenWidth(double width) {
  const double rounded = std::trunc(width + 0.5);
  if (!(rounded < static_cast<double>(std::numeric_limits<std::int32_t>::max()))) {
    return std::numeric_limits<std::int32_t>::max();
  }
  return rounded > 0 ? static_cast<std::int32_t>(rounded) : 0;
}

}  // namespace

int RasterEditResult(int status) {
  // Nothing selected (7) counts as done: the figure missed every pixel.
  if (status == kReditDone || status == kReditNothingToWorkOn) return 0;
  ShowMessage(PromptText(status));
  // A figure refused as too large has said why: a burn does not take it for a shortage of memory.
  if (status == kReditTooLarge) ++WalkState.limitRefusals;
  return 2;
}

geoPoint EngineLinePoint(const geoPoint& pixel, std::int32_t penWidth) {
  return penWidth >= 3 && penWidth % 2 == 1 ? CornerToCentredPixel(pixel) : pixel;
}

reditLine EngineFigure(reditLine record) {
  const geoPoint a = EngineLinePoint(geoPoint{record.SOURCE.x1, record.SOURCE.y1}, record.WIDTH);
  const geoPoint b = EngineLinePoint(geoPoint{record.SOURCE.x2, record.SOURCE.y2}, record.WIDTH);
  record.SOURCE = {a.x, a.y, b.x, b.y};
  return record;
}

reditArc EngineFigure(reditArc record) {
  const geoPoint centre = CornerToCentredPixel(geoPoint{record.SOURCE.cx, record.SOURCE.cy});
  record.SOURCE.cx = centre.x;
  record.SOURCE.cy = centre.y;
  return record;
}

// A thin pen truncates a circle's centre (the pixel holding it); a wider one rounds it and draws
// its ring about that pixel's centre.
reditCircle EngineFigure(reditCircle record) {
  if (record.WIDTH < 2) return record;
  const geoPoint centre = CornerToCentredPixel(geoPoint{record.SOURCE.cx, record.SOURCE.cy});
  record.SOURCE.cx = centre.x;
  record.SOURCE.cy = centre.y;
  return record;
}

int DrawRasterLine(const geoPoint& p1, const geoPoint& p2, double width) {
  reditLine record{};
  record.SOURCE = {p1.x, p1.y, p2.x, p2.y};
  record.WIDTH = EnginePenWidth(width);
  record = EngineFigure(record);
  const double figure[4] = {record.SOURCE.x1, record.SOURCE.y1, record.SOURCE.x2, record.SOURCE.y2};
  if (ClipToImageWindow(figure, kClipSegment, width) == kClipOutside) return 0;
  return RasterEditResult(RasterEdit(REDIT_LINE, &record));
}

// Arcs round their centre whatever the pen.
int DrawRasterArc(const ArcRecord& arc, double width) {
  double centre[2] = {arc.centreX, arc.centreY};
  WcsToCentredPixel(centre);
  reditArc record{};
  record.SOURCE.cx = centre[0];
  record.SOURCE.cy = centre[1];
  record.SOURCE.radius = UcsLengthToPixel(arc.radiusX);
  record.SOURCE.startAngle = arc.startAngle - IsmImageRotation();
  record.SOURCE.endAngle = arc.endAngle - IsmImageRotation();
  record.WIDTH = EnginePenWidth(width);
  const double figure[5] = {record.SOURCE.cx, record.SOURCE.cy, record.SOURCE.radius,
                            record.SOURCE.startAngle, record.SOURCE.endAngle};
  if (ClipToImageWindow(figure, kClipArc, width) == kClipOutside) return 0;
  return RasterEditResult(RasterEdit(REDIT_ARC, &record));
}

int DrawRasterCircle(ArcRecord& circle, double width) {
  double centre[2] = {circle.centreX, circle.centreY};
  WcsToPixel(centre);
  circle.centreX = centre[0];
  circle.centreY = centre[1];
  reditCircle record{};
  record.SOURCE = {circle.centreX, circle.centreY, UcsLengthToPixel(circle.radiusX)};
  record.WIDTH = EnginePenWidth(width);
  record = EngineFigure(record);
  const double figure[3] = {record.SOURCE.cx, record.SOURCE.cy, record.SOURCE.radius};
  if (ClipToImageWindow(figure, kClipCircle, width) == kClipOutside) return 0;
  return RasterEditResult(RasterEdit(REDIT_CIRCLE, &record));
}

int DrawRasterSegment(const geoPoint& p1, const geoPoint& p2, double width, const TransformChain* chain,
                      int alreadyPixels) {
  double a[2] = {p1.x, p1.y};
  double b[2] = {p2.x, p2.y};
  if (chain != nullptr) {
    TransformChainMapPoint(a, chain);
    TransformChainMapPoint(b, chain);
  }
  if (alreadyPixels == 0) {
    WcsToPixel(a);
    WcsToPixel(b);
  }
  if (TextSegmentCollector.mode == 1) {
    if (AppendSegmentPair(geoPoint{a[0], a[1]}, geoPoint{b[0], b[1]}, TextSegmentCollector) == 0) return 0;
    // A text missing some of its strokes is not drawn.
    ShowMessage(PromptText(prompt::kMemoryShortToDraw));
    return 2;
  }
  return DrawRasterLine(geoPoint{a[0], a[1]}, geoPoint{b[0], b[1]}, width);
}

int DrawRasterPolygon(geoPoint* points, std::int32_t count, int filled, std::int32_t width) {
  if (filled != 0) {
    reditPolygon record{};
    record.POLY.count = count;
    record.POLY.flags = 1;
    record.POLY.vertices = points;
    return RasterEditResult(RasterEdit(REDIT_POLYGON, &record));
  }
  for (std::int32_t i = 0; i < count; ++i) points[i] = EngineLinePoint(points[i], width);
  reditPLine record{};
  record.SOURCE.count = count;
  record.SOURCE.flags = 1;
  record.SOURCE.vertices = points;
  record.WIDTH = width;
  return RasterEditResult(RasterEdit(REDIT_PLINE, &record));
}
