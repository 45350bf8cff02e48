#include "rasterize/raster_strokes.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>
#include <vector>

#include "frame/command_output.h"
#include "frame/image_record.h"
#include "frame/main_prompts.h"
#include "frame/pixel_coordinates.h"
#include "frame/prompt_tables.h"
#include "raster/rastedit/rast_ring_reach.h"
#include "raster/rastedit/raster_edit.h"
#include "raster/rastedit/redit_codes.h"
#include "raster/rastedit/redit_records.h"
#include "rasterize/image_window_clip.h"
#include "rasterize/pen_outline.h"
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

// The thin pen: one pixel whatever the axis.
constexpr double kThinPen = 1;
constexpr double kHalfPixel = 0.5;

// The engine's line with its pen, a pixel count the same on both axes.
int DrawEngineLine(const geoPoint& p1, const geoPoint& p2, double width) {
  reditLine record{};
  record.SOURCE = {p1.x, p1.y, p2.x, p2.y};
  record.WIDTH = EnginePenWidth(width);
  record = EngineFigure(record);
  const double figure[4] = {record.SOURCE.x1, record.SOURCE.y1, record.SOURCE.x2, record.SOURCE.y2};
  if (ClipToImageWindow(figure, kClipSegment, width) == kClipOutside) return 0;
  return RasterEditResult(RasterEdit(REDIT_LINE, &record));
}

// Sides of the pen's polygon: within a thousandth of the pen of a true ellipse.
constexpr int kPenSides = 64;

// The round pen `width` pixels across as offsets in the pixels of the image: the circle of that
// width in drawing units mapped through the image's transform, an ellipse where the pixels are not
// square. An axis on which the pen is under a pixel (a hairline has no width) is made one pixel,
// so that every column and row the stroke passes keeps one.
std::vector<geoPoint> PenInPixels(double width) {
  double origin[2] = {0, 0};
  WcsToPixel(origin);
  // The commands and the burn count a pen in pixels of the X resolution: the drawing length of
  // that many pixels along the image's u vector.
  const ZcGeMatrix3d& toDrawing = IsmTransforms().pixelToModel;
  const double radius = width * std::hypot(toDrawing.entry[0][0], toDrawing.entry[1][0]) / 2;
  std::vector<geoPoint> pen;
  double across = 0, down = 0;
  for (int i = 0; i < kPenSides; ++i) {
    const double angle = 2 * std::numbers::pi * i / kPenSides;
    double point[2] = {radius * std::cos(angle), radius * std::sin(angle)};
    WcsToPixel(point);
    pen.push_back({point[0] - origin[0], point[1] - origin[1]});
    across = std::fmax(across, 2 * std::fabs(pen.back().x));
    down = std::fmax(down, 2 * std::fabs(pen.back().y));
  }
  for (int i = 0; i < kPenSides; ++i) {
    const double angle = 2 * std::numbers::pi * i / kPenSides;
    geoPoint& offset = pen[i];
    if (across < kThinPen) offset.x = across > 0 ? offset.x * kThinPen / across : kHalfPixel * std::cos(angle);
    if (down < kThinPen) offset.y = down > 0 ? offset.y * kThinPen / down : kHalfPixel * std::sin(angle);
  }
  return pen;
}

// A line on pixels that are not square, where one pixel count is two lengths: the pen, round in
// drawing units, is swept along the line in pixels and every pixel whose centre the outline covers
// is inked, a row's run at a time with the thin pen. The window test takes the pen's widest reach.
int DrawSweptLine(const geoPoint& p1, const geoPoint& p2, double width) {
  const std::vector<geoPoint> pen = PenInPixels(width);
  double reach = 0;
  for (const geoPoint& offset : pen) reach = std::fmax(reach, std::hypot(offset.x, offset.y));
  const double figure[4] = {p1.x, p1.y, p2.x, p2.y};
  if (ClipToImageWindow(figure, kClipSegment, reach) == kClipOutside) return 0;
  const auto columns = static_cast<int>(CurrentImageRecord->pixelWidth);
  const auto rows = static_cast<int>(CurrentImageRecord->pixelHeight);
  for (const PixelSpan& span : PixelCentreSpans(SweptPenOutline(p1, p2, pen), columns, rows)) {
    const double y = span.row + kHalfPixel;
    const int drawn = DrawEngineLine({span.first + kHalfPixel, y}, {span.last + kHalfPixel, y}, kThinPen);
    if (drawn != 0) return drawn;
  }
  return 0;
}

geoPoint DrawingToPixel(const geoPoint& point) {
  double p[2] = {point.x, point.y};
  WcsToPixel(p);
  return {p[0], p[1]};
}

// How far a chord may stray from the curve it stands for, in pixels, and the fewest chords of a
// curve.
constexpr double kChordStray = 0.25;
constexpr int kFewestChords = 8;

// An arc on pixels that are not square, where a radius in pixels is two lengths: the arc of the
// drawing (centre and radius in drawing units, angles in the world system, counter-clockwise by
// `sweep` from `start`) as chords, each a line with the pen.
int DrawArcAsChords(const ArcRecord& arc, double start, double sweep, double width) {
  const double radiusPixels = DrawingLengthToPixel(arc.radiusX);
  const double step = 2 * std::acos(std::fmax(-1.0, 1 - kChordStray / radiusPixels));
  const int chords = std::max(kFewestChords, static_cast<int>(std::ceil(sweep / step)));
  auto at = [&](int i) {
    const double angle = start + sweep * i / chords;
    return DrawingToPixel({arc.centreX + arc.radiusX * std::cos(angle), arc.centreY + arc.radiusX * std::sin(angle)});
  };
  geoPoint previous = at(0);
  for (int i = 1; i <= chords; ++i) {
    const geoPoint next = at(i);
    const int drawn = DrawRasterLine(previous, next, width);
    if (drawn != 0) return drawn;
    previous = next;
  }
  return 0;
}

// Whether a curve of that radius (drawing units) is drawn as chords: on pixels that are not
// square, unless the radius is past what the engine draws, where the engine's ring refuses it.
bool CurveAsChords(double radius) {
  return IsmPixelsAreSquare() == 0 && DrawingLengthToPixel(radius) <= kMaxRingRadius;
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
  return IsmPixelsAreSquare() != 0 ? DrawEngineLine(p1, p2, width) : DrawSweptLine(p1, p2, width);
}

// Arcs round their centre whatever the pen.
int DrawRasterArc(const ArcRecord& arc, double width) {
  if (CurveAsChords(arc.radiusX)) {
    double sweep = std::fmod(arc.endAngle - arc.startAngle, 2 * std::numbers::pi);
    if (sweep <= 0) sweep += 2 * std::numbers::pi;
    return DrawArcAsChords(arc, arc.startAngle, sweep, width);
  }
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
  if (CurveAsChords(circle.radiusX)) {
    const ArcRecord drawing = circle;
    circle.centreX = centre[0];
    circle.centreY = centre[1];
    return DrawArcAsChords(drawing, 0, 2 * std::numbers::pi, width);
  }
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
  // On pixels that are not square the engine's pen would be two widths: each side is a line.
  if (IsmPixelsAreSquare() == 0) {
    for (std::int32_t i = 0; i + 1 < count; ++i) {
      const int drawn = DrawRasterLine(points[i], points[i + 1], width);
      if (drawn != 0) return drawn;
    }
    return 0;
  }
  for (std::int32_t i = 0; i < count; ++i) points[i] = EngineLinePoint(points[i], width);
  reditPLine record{};
  record.SOURCE.count = count;
  record.SOURCE.flags = 1;
  record.SOURCE.vertices = points;
  record.WIDTH = width;
  return RasterEditResult(RasterEdit(REDIT_PLINE, &record));
}
