#include "commands/change_commands.h"

#include <string>

#include "frame/command_input.h"
#include "frame/error_reporter.h"
#include "frame/image_record.h"
#include "frame/image_slots.h"
#include "frame/input_status.h"
#include "frame/main_prompts.h"
#include "frame/pixel_coordinates.h"
#include "frame/prompt_tables.h"
#include "frame/shape_input.h"
#include "image/pick_image.h"
#include "platform/host/editor/command_line.h"
#include "raster/rastedit/raster_edit.h"
#include "raster/rastedit/redit_codes.h"
#include "raster/rastedit/redit_records.h"
#include "rasterize/raster_selection.h"
#include "rasterize/raster_strokes.h"

std::int32_t LastChangeMode = kSelectLine;

namespace {

double SquaredDistance(const geoPoint& a, const double b[2]) {
  const double dx = a.x - b[0], dy = a.y - b[1];
  return dx * dx + dy * dy;
}

// A found pixel in the user coordinate system: its centre.
geoPoint FoundPixelToUcs(double x, double y) {
  double point[2] = {x, y};
  CentredPixelToUcs(point);
  return {point[0], point[1]};
}

geoLine UcsLineToPixel(const geoLine& line) {
  double a[2] = {line.x1, line.y1}, b[2] = {line.x2, line.y2};
  UcsToPixel(a);
  UcsToPixel(b);
  return {a[0], a[1], b[0], b[1]};
}

// The engine record of one figure: the user's shape in pixels on the way in, the found object
// and its stroke width on the way out, the new figure in pixels for the drawing. The user's
// positions are kept counted from pixel corners; the found object is counted from pixel centres
// (its pixels).
class FigureRecord {
 public:
  explicit FigureRecord(const PickShape& shape) : mode_(shape.mode) {
    if (mode_ == kSelectLine) {
      line_.SOURCE = UcsLineToPixel(shape.line);
    } else if (mode_ == kSelectArc) {
      arc_.SOURCE = shape.arc;
      UcsArcToPixel(arc_.SOURCE);
    } else {
      circle_.SOURCE = shape.circle;
      UcsCircleToPixel(circle_.SOURCE);
    }
  }

  // The pick of the user's shape.
  std::int32_t send() {
    if (mode_ == kSelectLine) return RasterEdit(REDIT_LINE, &line_);
    if (mode_ == kSelectArc) return RasterEdit(REDIT_ARC, &arc_);
    return RasterEdit(REDIT_CIRCLE, &circle_);
  }

  // The new figure with the width found, its positions as the engine draws them with that pen, so
  // that it lands where the drawing commands put the same figure.
  std::int32_t draw() const {
    if (mode_ == kSelectLine) {
      reditLine line = EngineFigure(line_);
      return RasterEdit(REDIT_LINE, &line);
    }
    if (mode_ == kSelectArc) {
      reditArc arc = EngineFigure(arc_);
      return RasterEdit(REDIT_ARC, &arc);
    }
    reditCircle circle = EngineFigure(circle_);
    return RasterEdit(REDIT_CIRCLE, &circle);
  }

  // Asks the new geometry while the found object is shown; false when the user gave none.
  bool askNewGeometry(const PickShape& shape) {
    if (mode_ == kSelectLine) return askLine(shape);
    if (mode_ == kSelectArc) return askArc(shape);
    return askCircle();
  }

 private:
  // The found end nearer to the first picked point stays; the other is asked.
  bool askLine(const PickShape& shape) {
    const geoLine& found = line_.RESULT;
    const geoPoint a = FoundPixelToUcs(found.x1, found.y1);
    const geoPoint b = FoundPixelToUcs(found.x2, found.y2);
    const double picked[2] = {shape.line.x1, shape.line.y1};
    const geoPoint fixed = SquaredDistance(b, picked) < SquaredDistance(a, picked) ? b : a;
    const double from[2] = {fixed.x, fixed.y};
    geoLine line{};
    if (InputLineWithKeywords(nullptr, nullptr, nullptr, PromptText(prompt::kOtherEnd), from,
                              line) == 0)
      return false;
    line_.SOURCE = UcsLineToPixel(line);
    return true;
  }

  // The found arc's end nearer to the first picked point stays; two more points give the arc.
  bool askArc(const PickShape& shape) {
    geoArc found = arc_.RESULT;
    CentredPixelArcToUcs(found);
    geoPoint start, middle, end;
    ArcPoints(found, start, middle, end);
    const geoPoint fixed = SquaredDistance(end, shape.first) < SquaredDistance(start, shape.first) ? end : start;
    const double from[2] = {fixed.x, fixed.y};
    geoArc arc{};
    if (InputArcBy3Points(nullptr, nullptr, nullptr, PromptText(prompt::kArcSecondPoint),
                          PromptText(prompt::kOtherEnd), from, arc, nullptr) == 0) {
      return false;
    }
    UcsArcToPixel(arc);
    arc_.SOURCE = arc;
    return true;
  }

  // The found circle keeps its centre; the radius is asked, Enter keeping the found one.
  bool askCircle() {
    geoCircle found = circle_.RESULT;
    CentredPixelCircleToUcs(found);
    zcutPrintf(L"\n");
    zcutPrintf(L"%s", FormatPrompt(prompt::kFoundRadius, {found.radius}).c_str());
    const double centre[2] = {found.cx, found.cy};
    double radius = found.radius;
    if (InputDistance(PromptText(prompt::kNewRadius), centre, &radius) == 0) return false;
    found.radius = radius;
    UcsCircleToPixel(found);
    circle_.SOURCE = found;
    return true;
  }

  std::int32_t mode_;
  reditLine line_{};
  reditArc arc_{};
  reditCircle circle_{};
};

// The single-kind commands: shapes of one mode without keywords until the input fails.
int RepeatChanges(std::int32_t mode, int firstPrompt) {
  if (EnsureActiveImage(CurrentImageRecord) == 0) return 0;
  for (;;) {
    PickShape shape;
    if (AskPickShape(mode, nullptr, nullptr, PromptText(firstPrompt), shape) == 0) return 1;
    if (ChangeRasterObject(shape) == ShapeOutcome::kAnswer0) return 0;
  }
}

}  // namespace

ShapeOutcome ChangeRasterObject(const PickShape& shape) {
  RasterEdit(REDIT_PICK_SHOW_ENT, nullptr);
  RasterEdit(REDIT_ADD, nullptr);
  if (IsmCreatePickImage(CurrentImageRecord->highlightColor) != 1) return ShapeOutcome::kAnswer0;
  FigureRecord record(shape);
  if (const std::int32_t status = record.send(); status != 0) {
    IsmRemovePickImage();
    ReportEditError(status);
    RasterEdit(REDIT_CANCEL, nullptr);
    return ShapeOutcome::kAskAgain;
  }
  const bool given = record.askNewGeometry(shape);
  IsmRemovePickImage();
  if (!given) {
    RasterEdit(REDIT_CANCEL, nullptr);
    return ShapeOutcome::kAskAgain;
  }
  if (const std::int32_t status = RasterEdit(REDIT_ERASE, nullptr); status != 0) {
    ReportEditError(status);
    RasterEdit(REDIT_CANCEL, nullptr);
    return ShapeOutcome::kAskAgain;
  }
  // The record, now holding the new geometry and the found width, draws the figure; when
  // the figure cannot be drawn or made part of the picture, the erase is undone.
  std::int32_t status = record.draw();
  if (status == 0) status = RasterEdit(REDIT_APPLY, nullptr);
  if (status != 0) {
    ReportEditError(status);
    RasterEdit(REDIT_UNDO, nullptr);
  }
  return ShapeOutcome::kAskAgain;
}

int CmdJCHANGE() {
  if (EnsureActiveImage(CurrentImageRecord) == 0) return 0;
  return RunPickShapeModes(LastChangeMode, 1, [](const PickShape& shape) {
    if (ChangeRasterObject(shape) == ShapeOutcome::kAnswer0) return ShapeOutcome::kAnswer0;
    // One object per run: the status ends the command with 1.
    SetInputStatus(kInputEmpty);
    return ShapeOutcome::kEndPass;
  });
}

int CmdJCLINE() { return RepeatChanges(kSelectLine, 99); }
int CmdJCARC() { return RepeatChanges(kSelectArc, 101); }
int CmdJCCIRCLE() { return RepeatChanges(kSelectCircle, 104); }
int CmdJCCIRCLE2P() { return RepeatChanges(kSelectCircleByCentre, 104); }
