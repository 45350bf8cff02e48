#include "commands/offset_command.h"

#include <cmath>
#include <string>

#include "commands/change_commands_shapes.h"
#include "frame/command_input.h"
#include "frame/command_output.h"
#include "frame/error_reporter.h"
#include "frame/image_record.h"
#include "frame/image_slots.h"
#include "frame/main_prompts.h"
#include "frame/pixel_coordinates.h"
#include "frame/prompt_tables.h"
#include "image/pick_image.h"
#include "platform/host/editor/input.h"
#include "raster/picture/geometry/geo_circles.h"
#include "raster/picture/geometry/geo_lines.h"
#include "raster/rastedit/raster_edit.h"
#include "raster/rastedit/redit_codes.h"
#include "raster/rastedit/redit_records.h"
#include "rasterize/raster_selection.h"
#include "rasterize/raster_strokes.h"

double LastOffsetDistance = -1;
std::int32_t LastOffsetMode = kSelectLine;

namespace {

// Lines closer than this to an axis (pixels) are offset along the other axis; a point closer
// than this to an arc's or circle's centre gives no circle through it.
constexpr double kNearAxis = 10.0;
constexpr double kSmallestThroughRadius = 10.0;

// The perpendicular displacement of length d from the line's first point, towards the side of
// the offset point. The side is judged on the image's own grid, so an image turned in the
// drawing, or a turned user system, puts the copy where the user pointed.
geoPoint GeneralOffset(const geoPoint& start, const geoLine& line, double d, const geoPoint& point) {
  const double a = std::atan(std::fabs(line.y1 - line.y2) / std::fabs(line.x1 - line.x2));
  double ox = d * std::sin(a);
  double oy = d * std::cos(a);
  const bool rises =
      (line.x2 > line.x1 && line.y2 > line.y1) || (line.x1 > line.x2 && line.y1 > line.y2);
  if (rises) oy = -oy;
  int side = geoSideOfLine(&line, &point);
  if (rises && side != 1) side = side == 2 ? 3 : 2;
  if (side == 1) ox = oy = 0;
  if (side == 3) ox = -ox, oy = -oy;
  return {start.x + ox, start.y + oy};
}

// The shape in pixels as the engine record of its kind.
struct OffsetRecords {
  reditLine line{};
  reditArc arc{};
  reditCircle circle{};
};

class OffsetRun {
 public:
  explicit OffsetRun(bool byDistance) : byDistance_(byDistance) {
    dp_ = LastOffsetDistance * CurrentImageRecord->resolution / CurrentImageRecord->unitsPerInch;
  }

  ShapeOutcome offset(const PickShape& shape) {
    RasterEdit(REDIT_PICK_SELECT, nullptr);
    RasterEdit(REDIT_ADD, nullptr);
    if (IsmCreatePickImage(CurrentImageRecord->highlightColor) != 1) return ShapeOutcome::kAnswer0;
    OffsetRecords records;
    const std::int32_t status = select(shape, records);
    if (status != 0) {
      IsmRemovePickImage();
      ReportEditError(status);
      RasterEdit(REDIT_CANCEL, nullptr);
      return ShapeOutcome::kAnswer0;
    }
    if (shape.mode == kSelectLine) return offsetLine(records.line);
    return offsetRound(shape, records);
  }

 private:
  static std::int32_t select(const PickShape& shape, OffsetRecords& records) {
    if (shape.mode == kSelectLine) {
      double a[2] = {shape.line.x1, shape.line.y1}, b[2] = {shape.line.x2, shape.line.y2};
      UcsToPixel(a);
      UcsToPixel(b);
      records.line.SOURCE = {a[0], a[1], b[0], b[1]};
      return RasterEdit(REDIT_LINE, &records.line);
    }
    if (shape.mode == kSelectArc) {
      records.arc.SOURCE = shape.arc;
      UcsArcToPixel(records.arc.SOURCE);
      return RasterEdit(REDIT_ARC, &records.arc);
    }
    records.circle.SOURCE = shape.circle;
    UcsCircleToPixel(records.circle.SOURCE);
    return RasterEdit(REDIT_CIRCLE, &records.circle);
  }

  // The side or through point, in pixels; false on Escape (the pick is then dropped).
  bool askPoint(geoPoint& pixels) {
    double point[2] = {0, 0};
    if (InputPointRequired(PromptText(byDistance_ ? prompt::kSidePoint : prompt::kThroughPoint),
                           point) == 0) {
      IsmRemovePickImage();
      RasterEdit(REDIT_CANCEL, nullptr);
      return false;
    }
    UcsToPixel(point);
    pixels = {point[0], point[1]};
    return true;
  }

  ShapeOutcome offsetLine(const reditLine& record) {
    geoPoint p;
    if (!askPoint(p)) return ShapeOutcome::kAnswer0;
    const LineOffset copy = byDistance_ ? LineOffsetByDistance(record.SOURCE, p, dp_)
                                        : LineOffsetThroughPoint(record.SOURCE, p);
    IsmRemovePickImage();
    reditCopy move{copy.from, copy.to};
    if (const std::int32_t status = RasterEdit(REDIT_COPY, &move); status != 0) {
      ReportEditError(status);
    } else {
      RasterEdit(REDIT_CLEAR, nullptr);
    }
    return ShapeOutcome::kAskAgain;
  }

  // The new radius for the point; 0 when the point is refused.
  double newRadius(const geoCircle& shape, const geoPoint& p) const {
    if (byDistance_) {
      if (geoPointInCircle(&shape, &p) != 2) return shape.radius + dp_;
      return dp_ >= shape.radius ? 0 : shape.radius - dp_;
    }
    const double t = std::hypot(p.x - shape.cx, p.y - shape.cy);
    return t < kSmallestThroughRadius ? 0 : t;
  }

  ShapeOutcome offsetRound(const PickShape& shape, OffsetRecords& records) {
    const bool arc = shape.mode == kSelectArc;
    const geoCircle given = arc ? geoCircle{records.arc.SOURCE.cx, records.arc.SOURCE.cy,
                                            records.arc.SOURCE.radius}
                                : records.circle.SOURCE;
    double radius = 0;
    for (;;) {
      geoPoint p;
      if (!askPoint(p)) return ShapeOutcome::kAnswer0;
      radius = newRadius(given, p);
      if (radius > 0) break;
      PromptLine(PromptText(prompt::kTooClose));
    }
    if (arc) {
      records.arc.SOURCE.radius = radius;
    } else {
      records.circle.SOURCE.radius = radius;
      // Through a point, the circle keeps the centre the engine found on the raster: that pixel,
      // whose centre the record takes counted from corners like the user's points.
      if (!byDistance_) {
        const geoPoint found = CentredToCornerPixel(geoPoint{records.circle.RESULT.cx, records.circle.RESULT.cy});
        records.circle.SOURCE.cx = found.x;
        records.circle.SOURCE.cy = found.y;
      }
    }
    IsmRemovePickImage();
    RasterEdit(REDIT_UNPICK, nullptr);
    reditRasterizeColor black{};
    black.COLOR = 1;
    RasterEdit(REDIT_BEGIN_RASTERIZE, &black);
    // Drawn with the width found, the centre as the engine takes it with that pen, so that the
    // figure lands where the drawing commands put the same one.
    reditArc drawnArc = EngineFigure(records.arc);
    reditCircle drawnCircle = EngineFigure(records.circle);
    const std::int32_t status =
        arc ? RasterEdit(REDIT_ARC, &drawnArc) : RasterEdit(REDIT_CIRCLE, &drawnCircle);
    if (status != 0) {
      ReportEditError(status);
    } else {
      RasterEdit(REDIT_END_RASTERIZE, nullptr);
      RasterEdit(REDIT_CLEAR, nullptr);
    }
    return ShapeOutcome::kAskAgain;
  }

  bool byDistance_;
  double dp_ = 0;
};

// The distance or the through mode; 1 by distance, 0 through a point, -1 when the user gave up.
int AskOffsetMode() {
  std::wstring prompt = LastOffsetDistance == -1
                            ? std::wstring(PromptText(prompt::kDistanceOrThrough))
                            : FormatPrompt(prompt::kDistanceOffered, {LastOffsetDistance});
  const int answer = InputDistanceOrKeyword(prompt.c_str(), nullptr, &LastOffsetDistance,
                                            PromptText(prompt::kThroughKeyword));
  if (answer == 1 && LastOffsetDistance != -1) return 1;
  if (answer == 1 || answer == RTKWORD) return 0;
  return -1;
}

}  // namespace

LineOffset LineOffsetByDistance(const geoLine& pixels, const geoPoint& point, double dp) {
  const geoPoint start{pixels.x1, pixels.y1};
  if (std::fabs(pixels.x1 - pixels.x2) < kNearAxis) {
    const double d = std::fmax(pixels.x1, pixels.x2) > point.x ? -dp : dp;
    return {start, {pixels.x1 + d, pixels.y1}};
  }
  if (std::fabs(pixels.y1 - pixels.y2) < kNearAxis) {
    const double d = std::fmax(pixels.y1, pixels.y2) > point.y ? -dp : dp;
    return {start, {pixels.x1, pixels.y1 + d}};
  }
  return {start, GeneralOffset(start, pixels, dp, point)};
}

LineOffset LineOffsetThroughPoint(const geoLine& pixels, const geoPoint& point) {
  geoPoint foot{};
  double d = std::sqrt(geoNearestPointOnLine(&pixels, &point, &foot));
  // The copy starts at the foot; the line's direction is still read from the user's two points,
  // which the foot may coincide with.
  if (pixels.x1 == pixels.x2) {
    if (std::fmax(pixels.x1, pixels.x2) > point.x) d = -d;
    return {foot, {foot.x + d, foot.y}};
  }
  if (pixels.y1 == pixels.y2) {
    if (point.y > std::fmax(pixels.y1, pixels.y2)) d = -d;
    return {foot, {foot.x, foot.y - d}};
  }
  return {foot, GeneralOffset(foot, pixels, d, point)};
}

int CmdJOFFSET() {
  if (EnsureActiveImage(CurrentImageRecord) == 0) return 0;
  const int mode = AskOffsetMode();
  if (mode < 0) return 0;
  OffsetRun run(mode == 1);
  return RunPickShapeModes(LastOffsetMode, 0, [&run](const PickShape& shape) { return run.offset(shape); });
}
