/*
 * Lets the user select pixels of the active image and has the engine change them. A handler first
 * makes sure an image is active, then runs the selection, asks its parameters in user coordinates,
 * converts points to pixels and passes a filled record to ApplyEdit. Once the selection has been
 * started, giving up or failing goes through AbandonEdit, so that no half-finished selection stays
 * behind. Copy and move share AskDisplacement, rotate and mirror share TurnSelection. The
 * remembered values are read as defaults and written back only after the engine has succeeded.
 */
#include "commands/edit_commands.h"

#include "frame/command_input.h"
#include "frame/compound_input.h"
#include "frame/dialog_mode.h"
#include "frame/error_reporter.h"
#include "frame/image_record.h"
#include "frame/image_slots.h"
#include "frame/input_status.h"
#include "frame/keyword_table.h"
#include "frame/life_cycle.h"
#include "frame/main_prompts.h"
#include "frame/pixel_coordinates.h"
#include "frame/prompt_tables.h"
#include "image/draw_callbacks.h"
#include "image/pick_image.h"
#include "raster/rastedit/raster_edit.h"
#include "raster/rastedit/redit_codes.h"
#include "raster/rastedit/redit_records.h"
#include "rasterize/raster_selection.h"

RememberedEditValues RememberedEdits;

namespace {

// How an edit that did not happen leaves the engine: the selection dropped with the display
// callbacks reinstalled, or (the mirror) only the selection dropped.
enum class Abandon { kResetDrawing, kCancelOnly };

// The answer is 0 in both cases, so a handler can return this call directly as its own failure.
int AbandonEdit(Abandon how) {
  IsmRemovePickImage();
  if (how == Abandon::kCancelOnly) {
    RasterEdit(REDIT_CANCEL, nullptr);
  } else {
    IsmResetDrawing();
  }
  return 0;
}

// JCOPY passes 0 for pickCut and the other five commands pass 1; only JERASE passes 1 for
// removeOverlay. The selection state belongs to the current image record, so EnsureActiveImage has
// to come first.
int SelectForEdit(int pickCut, int removeOverlay) {
  return SelectRasterObjects(pickCut, &CurrentImageRecord->selectionState,
                             PromptText(prompt::kSelectionKeywords), removeOverlay);
}

// The engine command on the selection; 1 when it succeeded, else the failure is reported and
// the edit abandoned.
int ApplyEdit(std::int32_t code, void* record, Abandon how) {
  IsmRemovePickImage();
  const int status = RasterEdit(code, record);
  if (status == 0) return 1;
  ReportEditError(status);
  return AbandonEdit(how);
}

// UcsToPixel converts in place, so it works on a copy and the caller's user point stays as it was.
geoPoint ToPixel(const double point[2]) {
  double p[2] = {point[0], point[1]};
  UcsToPixel(p);
  return {p[0], p[1]};
}

// The copy and the move: the selection and a displacement; 0 when the user gave up.
int AskDisplacement(int pickCut, geoPoint& from, geoPoint& to) {
  // A 0 from here leaves the selection standing: the caller has to call AbandonEdit.
  if (SelectForEdit(pickCut, 0) == 0) return 0;
  double base[2] = {0, 0};
  double second[2] = {0, 0};
  if (InputDisplacement(base, second) == 0) return 0;
  from = ToPixel(base);
  to = ToPixel(second);
  return 1;
}

// The rotation and the mirror: the selection, a point with an angle (the remembered one offered)
// and the keep-source question, then the engine command; the angle is remembered after success.
template <typename Record, typename AskPointAndAngle>
int TurnSelection(std::int32_t code, double& remembered, Abandon how, AskPointAndAngle ask) {
  // Nothing is selected yet, so this exit needs no AbandonEdit; the later ones do.
  if (EnsureActiveImage(CurrentImageRecord) == 0) return 0;
  if (SelectForEdit(1, 0) == 0) return AbandonEdit(how);
  // The question works on a copy, so an angle typed before a cancel or an engine failure never
  // becomes the next default.
  double angle = remembered;
  double point[2] = {0, 0};
  Record record{};
  // The keep-source question is asked only when the point and angle were given, because the ||
  // stops at the first 0.
  if (ask(&angle, point) == 0 || AskKeepSource(record.PRESERVE) == 0) return AbandonEdit(how);
  record.ANGLE = angle;
  record.POINT = ToPixel(point);
  if (ApplyEdit(code, &record, how) == 0) return 0;
  remembered = angle;
  return 1;
}

}  // namespace

int AskKeepSource(std::int32_t& preserve) {
  // Starting from 0 makes Enter on the command line keep the source: the empty input passes the
  // test below and 0 becomes PRESERVE 1.
  int replace = 0;
  if (HostVersion > 11 && (DialogModeFlags() & 1) != 0) {
    if (AskYesNoCancel(DialogPromptText(20), &replace) == 0) return 0;
  } else if (InputKeyword(YesNoKeywords, PromptText(prompt::kYesNoKeywords),
                          PromptText(prompt::kDeleteSourcePixels), &replace) == 0 &&
             InputStatus != kInputEmpty) {
    return 0;
  }
  // The sense is turned round: the user answers whether the source goes, the engine wants to know
  // whether it stays. Answer 1 gives PRESERVE 0, and any other value gives 1.
  preserve = replace == 1 ? 0 : 1;
  return 1;
}

int CmdJERASE() {
  if (EnsureActiveImage(CurrentImageRecord) == 0) return 0;
  if (SelectForEdit(1, 1) == 0) return AbandonEdit(Abandon::kResetDrawing);
  return ApplyEdit(REDIT_ERASE, nullptr, Abandon::kResetDrawing);
}

int CmdJCOPY() {
  if (EnsureActiveImage(CurrentImageRecord) == 0) return 0;
  reditCopy record{};
  if (AskDisplacement(0, record.POINT1, record.POINT2) == 0) {
    return AbandonEdit(Abandon::kResetDrawing);
  }
  return ApplyEdit(REDIT_COPY, &record, Abandon::kResetDrawing);
}

int CmdJMOVE() {
  if (EnsureActiveImage(CurrentImageRecord) == 0) return 0;
  reditMove record{};
  if (AskDisplacement(1, record.POINT1, record.POINT2) == 0) {
    return AbandonEdit(Abandon::kResetDrawing);
  }
  record.PRESERVE = 0;
  return ApplyEdit(REDIT_MOVE, &record, Abandon::kResetDrawing);
}

int CmdJSCALE() {
  if (EnsureActiveImage(CurrentImageRecord) == 0) return 0;
  if (SelectForEdit(1, 0) == 0) return AbandonEdit(Abandon::kResetDrawing);
  double base[2] = {0, 0};
  double x = RememberedEdits.scaleX;
  double y = RememberedEdits.scaleY;
  if (InputBasePointAndScale(base, &x, &y) == 0) return AbandonEdit(Abandon::kResetDrawing);
  reditScale record{};
  // The factors cross over by name: y, across the rows, goes to SCANLINE and x, along them, to
  // PIXEL.
  record.SCANLINE = y;
  record.PIXEL = x;
  record.POINT = ToPixel(base);
  record.PRESERVE = 0;
  if (ApplyEdit(REDIT_SCALE, &record, Abandon::kResetDrawing) == 0) return 0;
  RememberedEdits.scaleX = x;
  RememberedEdits.scaleY = y;
  return 1;
}

int CmdJROTATE() {
  return TurnSelection<reditRotate>(REDIT_ROTATE, RememberedEdits.rotation, Abandon::kResetDrawing,
                                    [](double* angle, double point[2]) {
                                      // The lambda fixes the third argument, since TurnSelection
                                      // calls its question with only an angle and a point.
                                      return InputPointAndRotation(angle, point, true);
                                    });
}

int CmdJMIRROR() {
  return TurnSelection<reditMirror>(REDIT_MIRROR, RememberedEdits.mirrorAngle, Abandon::kCancelOnly,
                                    InputPointAndAngle);
}
