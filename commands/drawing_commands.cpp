#include "commands/drawing_commands.h"

#include <cmath>
#include <cstdint>

#include "frame/command_input.h"
#include "frame/command_outcome.h"
#include "frame/entity_makers.h"
#include "frame/error_reporter.h"
#include "frame/image_record.h"
#include "frame/image_slots.h"
#include "frame/main_prompts.h"
#include "frame/pixel_coordinates.h"
#include "frame/prompt_tables.h"
#include "frame/shape_input.h"
#include "image/pen_width.h"
#include "platform/host/editor/command_line.h"
#include "platform/host/editor/input.h"
#include "raster/rastedit/raster_edit.h"
#include "raster/rastedit/redit_codes.h"
#include "raster/rastedit/redit_records.h"
#include "rasterize/raster_strokes.h"

namespace {

// The input functions answer points of the user coordinate system; the drawers and the entities
// take world points.
geoPoint ToWorld(geoPoint point, int displacement = 0) {
  resbuf from{};
  from.restype = RTSHORT;
  from.resval.rint = 1;
  resbuf to{};
  to.restype = RTSHORT;
  to.resval.rint = 0;
  const zds_point in = {point.x, point.y, 0};
  zds_point out = {point.x, point.y, 0};
  if (zcedTrans(in, &from, &to, displacement, out) == RTNORM) point = {out[0], out[1]};
  return point;
}

// The angle of a user direction in the world system.
double AngleToWorld(double angle) {
  const geoPoint axis = ToWorld(geoPoint{1, 0}, 1);
  return angle + std::atan2(axis.y, axis.x);
}

bool HybridMode() { return CurrentImageRecord->hybridMode != 0; }

// One figure between the engine's rasterize bracket; 1 when the figure and the bracket's end
// succeeded (the drawers show their own failures, the bracket's end is reported here). A figure
// the engine refused fails the command, also where a command goes on to draw more.
template <typename Draw>
int DrawBlack(Draw draw) {
  reditRasterizeColor black{};
  black.COLOR = 1;
  RasterEdit(REDIT_BEGIN_RASTERIZE, &black);
  const int drawn = draw();
  const int status = RasterEdit(REDIT_END_RASTERIZE, nullptr);
  if (status != 0) ReportEditError(status);
  if (status != 0 || drawn != 0) {
    NoteCommandFailure();
    return 0;
  }
  return 1;
}

int DrawSegment(const geoPoint& from, const geoPoint& to, double width) {
  const geoPoint a = ToWorld(from);
  const geoPoint b = ToWorld(to);
  const int drawn = DrawBlack([&] { return DrawRasterSegment(a, b, width, nullptr, 0); });
  if (HybridMode()) MakeLineEntity(geoLine{a.x, a.y, b.x, b.y}, 0, -1, nullptr);
  return drawn;
}

// The closed polyline of the four corners (pixels) with the engine's pen; 1 when drawn, else 0
// after the engine's answer was shown.
int DrawEnginePolyline(const geoPoint pixels[4], double width) {
  const auto pen = static_cast<std::int32_t>(width);
  geoPoint vertices[4];
  for (int i = 0; i < 4; ++i) vertices[i] = EngineLinePoint(pixels[i], pen);
  reditPLine record{};
  record.SOURCE.count = 4;
  record.SOURCE.flags = 1;
  record.SOURCE.vertices = vertices;
  record.SOURCE.xmin = record.SOURCE.xmax = vertices[0].x;
  record.SOURCE.ymin = record.SOURCE.ymax = vertices[0].y;
  for (const geoPoint& v : vertices) {
    record.SOURCE.xmin = std::fmin(record.SOURCE.xmin, v.x);
    record.SOURCE.xmax = std::fmax(record.SOURCE.xmax, v.x);
    record.SOURCE.ymin = std::fmin(record.SOURCE.ymin, v.y);
    record.SOURCE.ymax = std::fmax(record.SOURCE.ymax, v.y);
  }
  record.WIDTH = pen;
  reditRasterizeColor black{};
  black.COLOR = 1;
  RasterEdit(REDIT_BEGIN_RASTERIZE, &black);
  int status = RasterEdit(REDIT_PLINE, &record);
  const int ended = RasterEdit(REDIT_END_RASTERIZE, nullptr);
  if (status == 0) status = ended;
  if (status != 0) {
    zcutPrintf(L"\n");
    ReportEditError(status);
    return 0;
  }
  return 1;
}

// The four sides as lines: on pixels that are not square the engine's pen, a pixel count, would
// be two widths, and the lines keep the pen's width in drawing units.
int DrawSides(const geoPoint pixels[4], double width) {
  return DrawBlack([&] {
    for (int i = 0; i < 4; ++i)
      if (DrawRasterLine(pixels[i], pixels[(i + 1) % 4], width) != 0) return 2;
    return 0;
  });
}

// The closed polyline of the four corners (pixels) with the pen; in hybrid mode also an
// old-style polyline through the corners (user points) and the first again.
int DrawRectangle(const geoPoint pixels[4], const geoPoint corners[4], double width) {
  const int drawn = IsmPixelsAreSquare() != 0 ? DrawEnginePolyline(pixels, width) : DrawSides(pixels, width);
  if (drawn == 0) return 0;
  RememberPenWidth(width);
  if (HybridMode()) {
    geoPoint outline[5];
    for (int i = 0; i < 5; ++i) outline[i] = ToWorld(corners[i % 4]);
    MakePolylineEntity(5, outline, 0, -1, nullptr);
  }
  return 1;
}

int StartDrawing(double* width) {
  if (EnsureActiveImage(CurrentImageRecord) == 0) return 0;
  return AskPenWidth(width);
}

}  // namespace

int CmdJLINE() {
  double width = 0;
  if (StartDrawing(&width) == 0) return 0;
  double first[2] = {0, 0};
  if (InputPointWithKeywords(nullptr, nullptr, PromptText(prompt::kLineFirstPoint), first) == 0)
    return 0;
  double previous[2] = {first[0], first[1]};
  for (;;) {
    double next[2] = {0, 0};
    int keyword = 0;
    if (InputFromBasePoint(0, PromptText(prompt::kLineNextPoint), zcedGetPoint, false, &keyword,
                           previous, next) == 0)
      break;
    if (keyword != 0) continue;
    DrawSegment(geoPoint{previous[0], previous[1]}, geoPoint{next[0], next[1]}, width);
    previous[0] = next[0];
    previous[1] = next[1];
  }
  RememberPenWidth(width);
  return 1;
}

int CmdJLINE2() {
  double width = 0;
  if (StartDrawing(&width) == 0) return 0;
  geoLine line{};
  while (InputLine(PromptText(prompt::kLineFirstPoint), PromptText(prompt::kLineNextPoint), line) != 0) {
    DrawSegment(geoPoint{line.x1, line.y1}, geoPoint{line.x2, line.y2}, width);
    zcutPrintf(L"\n");
    zcutPrintf(L"\n");
  }
  RememberPenWidth(width);
  zcutPrintf(L"\n");
  return 1;
}

int CmdJARC() {
  double width = 0;
  if (StartDrawing(&width) == 0) return 0;
  zcutPrintf(L"\n");
  geoArc arc{};
  const int given = InputArc(PromptText(prompt::kArcStart), PromptText(prompt::kArcSecondOfThree),
                             PromptText(prompt::kArcEnd), arc);
  zcutPrintf(L"\n");
  if (given == 0) return 0;
  RememberPenWidth(width);
  const geoPoint centre = ToWorld(geoPoint{arc.cx, arc.cy});
  geoArc world = arc;
  world.cx = centre.x;
  world.cy = centre.y;
  world.startAngle = AngleToWorld(arc.startAngle);
  world.endAngle = AngleToWorld(arc.endAngle);
  const ArcRecord record{world.cx, world.cy, world.radius, world.radius, world.startAngle, world.endAngle, 0};
  if (DrawBlack([&] { return DrawRasterArc(record, width); }) == 0) return 0;
  zcutPrintf(L"\n");
  if (HybridMode()) MakeArcEntity(world, 0, -1, nullptr);
  return 1;
}

int CmdJCIRCLE() {
  double width = 0;
  if (StartDrawing(&width) == 0) return 0;
  zcutPrintf(L"\n");
  geoCircle circle{};
  const int given =
      InputCircle(PromptText(prompt::kCircleCentre), PromptText(prompt::kCircleRadius), circle);
  zcutPrintf(L"\n");
  if (given == 0) return 0;
  RememberPenWidth(width);
  const geoPoint centre = ToWorld(geoPoint{circle.cx, circle.cy});
  const geoCircle world{centre.x, centre.y, circle.radius};
  ArcRecord record{world.cx, world.cy, world.radius, world.radius, 0, 0, 0};
  if (DrawBlack([&] { return DrawRasterCircle(record, width); }) == 0) return 0;
  zcutPrintf(L"\n");
  if (HybridMode()) MakeCircleEntity(world, 0, -1, nullptr);
  return 1;
}

int CmdJRECTANGLE() {
  double width = 0;
  if (StartDrawing(&width) == 0) return 0;
  geoBox window{};
  if (InputWindow(nullptr, nullptr, PromptText(prompt::kFirstCorner),
                  PromptText(prompt::kOppositeCorner), nullptr, window) == 0)
    return 0;
  const geoPoint corners[4] = {{window.xmin, window.ymin}, {window.xmin, window.ymax},
                               {window.xmax, window.ymax}, {window.xmax, window.ymin}};
  geoBox box = window;
  UcsBoxToPixelSwapY(box);
  const geoPoint pixels[4] = {{box.xmin, box.ymin}, {box.xmin, box.ymax}, {box.xmax, box.ymax}, {box.xmax, box.ymin}};
  return DrawRectangle(pixels, corners, width);
}

int CmdJROTRECTANGLE() {
  double width = 0;
  if (StartDrawing(&width) == 0) return 0;
  geoPoint corners[4] = {};
  if (InputRotatedRectangle(PromptText(prompt::kBoxFirst), PromptText(prompt::kBoxSecond),
                            PromptText(prompt::kBoxWidth), corners) == 0)
    return 0;
  geoPoint pixels[4] = {corners[0], corners[1], corners[2], corners[3]};
  for (geoPoint& p : pixels) UcsPointToPixel(p);
  return DrawRectangle(pixels, corners, width);
}
