#include "commands/image_commands.h"

#include <charconv>
#include <cmath>
#include <cwchar>
#include <exception>
#include <new>
#include <numbers>
#include <string>
#include <utility>

#include "frame/command_input.h"
#include "frame/command_output.h"
#include "frame/command_undo_scope.h"
#include "frame/compound_input.h"
#include "frame/error_reporter.h"
#include "frame/image_record.h"
#include "frame/image_slots.h"
#include "frame/input_status.h"
#include "frame/main_prompts.h"
#include "frame/pixel_coordinates.h"
#include "frame/prompt_format.h"
#include "frame/prompt_tables.h"
#include "frame/shape_input.h"
#include "frame/shared_buffers.h"
#include "image/activation_steps.h"
#include "image/definition_services.h"
#include "image/draw_callbacks.h"
#include "image/engine_wrappers.h"
#include "image/image_change_entities.h"
#include "image/image_placement.h"
#include "image/image_turn.h"
#include "image/ism_state.h"
#include "image/pick_image.h"
#include "platform/host/editor/command_line.h"
#include "raster/rastedit/command_undo.h"
#include "raster/rastedit/raster_edit.h"
#include "raster/rastedit/redit_automatic_steps.h"
#include "raster/rastedit/redit_codes.h"
#include "raster/rastedit/redit_records.h"
#include "raster/rastedit/undo_inquiry.h"
#include "rasterize/raster_selection.h"

const KeywordEntry TurnKeywords[] = {{L"90", 1}, {L"180", 2}, {L"270", 3}, {nullptr, -1}};
SpeckleSettings LastSpeckle;

namespace {

// The engine's journals as the last JUNDO left them, whether that JUNDO redid, and the user's
// step it was.
struct UndoState {
  bool done = false;
  ReditUndoMark mark;
  bool redone = false;
  unsigned long long step = 0;
};
UndoState LastUndo;

// The last command that changed the image and left nothing JUNDO could take back, and why:
// while its mark is the engine's (or, for a command that released the image, while no image is
// active), JUNDO names it rather than guessing.
struct UndoLoss {
  std::wstring why;
  ReditUndoMark mark;
  bool released = false;
  unsigned long long activations = 0;
};
UndoLoss LastUndoLoss;

void NoteUndoLoss(std::wstring why, bool released) {
  LastUndoLoss = {std::move(why), ReditCurrentUndoMark(), released, IsmActivationCount()};
}

// The last command whose undo gives back only part of what it took, and what stays: while its
// mark is the engine's, JUNDO says so as it takes the rest back.
struct PartialUndo {
  std::wstring stays;
  ReditUndoMark mark;
};
PartialUndo LastPartialUndo;

void NotePartialUndo(std::wstring stays) { LastPartialUndo = {std::move(stays), ReditCurrentUndoMark()}; }

void SayNothingToUndo(const std::wstring& why) {
  PromptLine((L"Nothing to undo: " + why).c_str());
  zcutPrintf(L"\n");
}

// What JUNDO says about the image change it took back (or brought back), with the entities
// that went with it.
void SayImageChangeUndone(bool redo, ImageChangeKind kind, const ImageChangeToggle& entities) {
  const wchar_t* format = nullptr;
  int count = entities.made;
  switch (kind) {
    case ImageChangeKind::kConversion:
      format = redo ? L"The conversion is redone: its pixels leave the image again and its %d "
                      L"entities are back (JUNDO again undoes it)."
                    : L"The conversion is undone: its pixels are back in the image and the %d "
                      L"entities it wrote are erased (JUNDO again redoes it).";
      break;
    case ImageChangeKind::kTextRecognition:
      format = redo ? L"The text recognition is redone: its characters leave the image again "
                      L"and its %d texts are back (JUNDO again undoes it)."
                    : L"The text recognition is undone: its characters are back in the image and "
                      L"the %d texts it wrote are erased (JUNDO again redoes it).";
      break;
    case ImageChangeKind::kBurn:
      count = entities.erased;
      format = redo ? L"The burn is redone: its strokes are back in the image and its %d "
                      L"entities are erased again (JUNDO again undoes it)."
                    : L"The burn is undone: its strokes leave the image and the %d entities it "
                      L"erased are back (JUNDO again redoes it).";
      break;
  }
  std::swprintf(SharedPromptBuffer, kSharedPromptCapacity, format, count);
  PromptLine(SharedPromptBuffer);
}

constexpr double kQuarterTurn = 1.5707963267948966;
constexpr double kDegreesPerRadian = 180.0 / std::numbers::pi;

// The line the automatic steps show while they work.
void AnnounceWork() {
  PromptLine(PromptText(prompt::kConverting));
  zcutPrintf(L"\n");
}

void FormatIntoSharedBuffer(int prompt, std::initializer_list<PromptArg> args) {
  std::swprintf(SharedPromptBuffer, kSharedPromptCapacity, L"%ls", FormatPrompt(prompt, args).c_str());
}

// An engine command that ends the handler: 1 when it succeeded, else the failure reported.
int RunOrReport(std::int32_t code, void* record) {
  const int status = RasterEdit(code, record);
  if (status == 0) return 1;
  ReportEditError(status);
  return 0;
}

// A keyword answer where Enter stands for the value 1; 0 for Escape or a failed input.
int KeywordOrFirst(const KeywordEntry* table, int keywordList, int prompt, int& value) {
  if (InputKeyword(table, PromptText(keywordList), PromptText(prompt), &value) == 1) return 1;
  if (InputStatus != kInputEmpty) return 0;
  value = 1;
  return 1;
}

// The way out of a command that began a selection and did not finish its edit.
int AbandonSelection() {
  IsmRemovePickImage();
  IsmResetDrawing();
  return 0;
}

geoPoint DrawingPointToPixel(double x, double y) {
  double point[2] = {x, y};
  UcsToPixel(point);
  return {point[0], point[1]};
}

// The speckle size: typed, measured as a box side, kept on Enter, or measured on a speckle the
// user points at. 0 when the user gave up or the measuring failed.
int AskSpeckleSize(double& size) {
  FormatIntoSharedBuffer(115, {LastSpeckle.size});
  const ImageRecord* record = CurrentImageRecord;
  const double limit = std::fmax(record->pixelWidth, record->pixelHeight);
  double length = LastSpeckle.size;
  if (InputLengthOrMeasure(PenKeywords, PromptText(prompt::kPointsMeasureKeywords),
                           SharedPromptBuffer, false, limit, &length) == 1) {
    size = length;
    return 1;
  }
  if (InputStatus == kInputEmpty) {
    size = LastSpeckle.size;
    return 1;
  }
  if (InputStatus != 4) return 0;
  double point[2] = {0, 0};
  if (InputRasterPoint(SelectionModeKeywords, nullptr, PromptText(prompt::kPointAtSpeckle),
                       point) == 0)
    return 0;
  UcsToPixel(point);
  reditPoint measure{};
  measure.SOURCE = {point[0], point[1]};
  if (RunOrReport(REDIT_SPECKLE_SIZE, &measure) == 0) return 0;
  size = PixelLengthToUcs(measure.WIDTH);
  return 1;
}

}  // namespace

int CmdJCROP() {
  if (EnsureActiveImage(CurrentImageRecord) == 0) return 0;
  geoBox window{};
  if (InputWindow(nullptr, nullptr, PromptText(prompt::kFirstCorner),
                  PromptText(prompt::kOppositeCorner), nullptr, window) == 0)
    return 1;
  UcsBoxToPixelSwapY(window);
  reditCrop crop{window};
  return RunOrReport(REDIT_CROP, &crop);
}

int CmdJREFLCT() {
  if (EnsureActiveImage(CurrentImageRecord) == 0) return 0;
  int type = 1;
  if (KeywordOrFirst(FlipKeywords, 154, 111, type) == 0) return 0;
  reditFlip flip{type};
  if (RunOrReport(REDIT_FLIP, &flip) == 0) return 0;
  const ImageRecord* record = CurrentImageRecord;
  PlaceImage(record->insertionPoint[0], record->insertionPoint[1]);
  if (IsmImageChangedSize(record->pixelHeight, record->pixelWidth) != 1) return 0;
  IsmRefreshAndRedraw();
  NoteUndoLoss(L"JREFLCT flips the whole image and keeps no undo; the same JREFLCT flips it back.",
               false);
  return 1;
}

int CmdJTURN() {
  if (EnsureActiveImage(CurrentImageRecord) == 0) return 0;
  int quarters = 1;
  if (KeywordOrFirst(TurnKeywords, 460, 461, quarters) == 0) return 0;
  if (TurnImage(quarters * kQuarterTurn) == 0) return 0;
  NoteUndoLoss(L"JTURN turned the image and released it, which ends its undo; JTURN " +
                   std::to_wstring((4 - quarters) * 90) + L" turns it back.",
               true);
  return 1;
}

int CmdJINVERT() {
  if (EnsureActiveImage(CurrentImageRecord) == 0) return 0;
  return RunOrReport(REDIT_INVERT, nullptr);
}

int CmdJUNDO() {
  // JUNDO works on the change before it: the journals set aside for the command come back first.
  ReditSettleUndoAside();
  // A command that released the image took its undo with it: say so rather than make an image
  // active only to find nothing in it.
  const bool wasActive = IsActiveImageReady(CurrentImageRecord) != 0;
  if (!wasActive && LastUndoLoss.released && LastUndoLoss.activations == IsmActivationCount()) {
    SayNothingToUndo(LastUndoLoss.why);
    return 0;
  }
  if (EnsureActiveImage(CurrentImageRecord) == 0) return 0;
  // The cancel starts the journals afresh: the mark the last command left is read before it.
  const ReditUndoMark leftByLastCommand = ReditCurrentUndoMark();
  const bool partOfCommand = ReditUndoIsPartOfCommand();
  RasterEdit(REDIT_CANCEL, nullptr);
  if (!ReditUndoRecorded()) {
    if (!wasActive) {
      SayNothingToUndo(L"no image was active, and an image keeps its changes for JUNDO only "
                       L"while it stays active.");
    } else if (!LastUndoLoss.released && LastUndoLoss.mark == leftByLastCommand) {
      SayNothingToUndo(LastUndoLoss.why);
    } else {
      SayNothingToUndo(L"the image holds no change JUNDO can take back.");
    }
    return 0;
  }
  // The engine's undo toggles: while the journals are as the last JUNDO left them after it took
  // a change back, toggling brings that change back. The user asks for that only with the JUNDO
  // right after it; after any other step (one that changed nothing, was cancelled or failed) the
  // change stays taken back for good, and the journals hold no change still standing.
  const ReditUndoMark mark = ReditCurrentUndoMark();
  const bool takenBack = LastUndo.done && LastUndo.mark == mark && !LastUndo.redone;
  const unsigned long long step = UserStepCount();
  if (takenBack && step - LastUndo.step > 1) {
    ReditForgetUndo();
    LastUndo = {};
    SayNothingToUndo(L"the last change was taken back by a JUNDO, and only the JUNDO right after "
                     L"that one brings it back.");
    return 0;
  }
  const bool redo = takenBack;
  ImageChangeKind kind{};
  const bool withEntities = ImageChangeIsLast(mark, kind);
  if (RunOrReport(REDIT_UNDO, nullptr) == 0) return 0;
  LastUndo = {true, mark, redo, step};
  IsmRefreshAndRedraw();
  if (withEntities) {
    SayImageChangeUndone(redo, kind, ToggleImageChangeEntities(!redo));
  } else {
    PromptLine(redo ? L"The change the last JUNDO took back is redone (JUNDO again undoes it)."
                    : L"The last change of the image is undone (JUNDO again redoes it).");
  }
  if (!redo && LastPartialUndo.mark == leftByLastCommand && !LastPartialUndo.stays.empty())
    PromptLine(LastPartialUndo.stays.c_str());
  else if (!redo && partOfCommand)
    PromptLine(L"Only the last step of the command before is undone: that command changed the "
               L"image in several steps, and the ones before its last stay in the image.");
  zcutPrintf(L"\n");
  return 1;
}

int CmdJDESKEW() {
  if (EnsureActiveImage(CurrentImageRecord) == 0) return 0;
  if (SelectRasterObjects(1, &CurrentImageRecord->selectionState,
                          PromptText(prompt::kSelectionKeywords), 0) == 0)
    return AbandonSelection();
  reditBounds bounds{};
  RasterEdit(REDIT_BOUNDS, &bounds);
  geoBox box = bounds.SECOND;
  PixelBoxToUcsSwapY(box);
  double skew = 0.0;
  if (InputSkewAngle(&skew) == 0) return AbandonSelection();
  FormatIntoSharedBuffer(114, {std::fabs(skew) * kDegreesPerRadian});
  PromptLine(SharedPromptBuffer);
  // The selection is turned as JROTATE turns it, which puts the turned pixels down in the image
  // and records the whole change, so that JUNDO gives the skewed pixels back.
  const geoPoint centre =
      DrawingPointToPixel(box.xmin + (box.xmax - box.xmin) / 2, box.ymin + (box.ymax - box.ymin) / 2);
  reditRotate turn{-skew, centre, 0};
  IsmRemovePickImage();
  const int status = RasterEdit(REDIT_ROTATE, &turn);
  if (status != 0) {
    ReportEditError(status);
    return AbandonSelection();
  }
  PlaceImageAndZoom(CurrentImageRecord->insertionPoint[0], CurrentImageRecord->insertionPoint[1]);
  return 1;
}

namespace {

// The engine's automatic deskew works on the whole image: pick cut, add, clear, then the deskew;
// answers the last status.
int AutoDeskewSequence() {
  RasterEdit(REDIT_PICK_CUT, nullptr);
  RasterEdit(REDIT_ADD, nullptr);
  RasterEdit(REDIT_CLEAR, nullptr);
  return RasterEdit(REDIT_AUTODESKEW, nullptr);
}

// Tells the user when the deskew left the skew as it was because its measures disagreed; answers
// whether it did.
bool ReportSkewLeftAsItIs(const DeskewVerdict& verdict) {
  if (verdict.halvesDisagreed) {
    PromptLine(L"The two halves of the image disagree on the skew: the image is left as it is.");
    return true;
  }
  if (verdict.measuresDisagreed) {
    PromptLine(L"The text rows and the lines disagree on the skew: the image is left as it is.");
    return true;
  }
  return false;
}

// Tells the user when the image was too small for the automatic step to analyse, which leaves
// it as it is; answers whether it was.
bool ReportTooSmall(const DeskewVerdict& verdict, const wchar_t* line) {
  if (!verdict.tooSmall) return false;
  PromptLine(line);
  return true;
}

constexpr const wchar_t* kTooSmallToClean = L"The image is too small to clean: it is left as it is.";

// Tells the user what the cleaning erased, by what it took it for, so that a page that lost more
// than dirt can be seen before it is saved.
void ReportErased(const CleaningTally& tally) {
  const std::uint64_t total = tally.borderPixels + tally.linePixels + tally.speckPixels;
  if (total == 0) {
    PromptLine(L"The cleaning erased nothing.");
    return;
  }
  const std::wstring line = L"The cleaning erased " + std::to_wstring(total) + L" black pixels: " +
                            std::to_wstring(tally.borderPixels) + L" of the scan's border, " +
                            std::to_wstring(tally.linePixels) + L" of dark border and crease lines, " +
                            std::to_wstring(tally.speckPixels) + L" of specks.";
  PromptLine(line.c_str());
}

// Tells the user what the deskew did: the turn it applied (rows of pixels count downwards, so a
// positive measured skew is undone by a counterclockwise turn on screen), or why it did none.
void ReportDeskewAngle(const DeskewVerdict& verdict) {
  if (ReportTooSmall(verdict, L"The image is too small to measure its skew: it is left as it is."))
    return;
  if (ReportSkewLeftAsItIs(verdict)) return;
  const double degrees = verdict.angle * 180.0 / std::numbers::pi;
  if (degrees == 0.0) {
    PromptLine(L"No skew found: the image is left as it is.");
    return;
  }
  // A point, whatever the locale: transcripts read the same everywhere.
  char number[32];
  const auto written = std::to_chars(number, number + sizeof number, std::fabs(degrees),
                                     std::chars_format::fixed, 2);
  const std::wstring line = L"The image was turned " + std::wstring(number, written.ptr) +
                            L" degrees " + (degrees > 0 ? L"counterclockwise" : L"clockwise") + L".";
  PromptLine(line.c_str());
}

}  // namespace

int CmdJADESKEW() {
  if (EnsureActiveImage(CurrentImageRecord) == 0) return 0;
  AnnounceWork();
  IsmRefreshActiveImageDef();
  const ZcDbObjectId definition = GetIsmState().imageDefId();
  int modified = 1;
  IsmDefIsModified(definition, modified);
  const int status = AutoDeskewSequence();
  if (status == 0) {
    // The engine shows the page again whether it turned it or not; a page left as it is holds
    // nothing new to save.
    const DeskewVerdict verdict = ReditLastDeskew();
    if (verdict.angle == 0.0 && modified == 0) IsmSetDefModified(definition, 0);
    ReportDeskewAngle(verdict);
    NoteUndoLoss(L"JADESKEW works on the whole image and keeps no undo, not even of the changes "
                 L"before it.", false);
    return 1;
  }
  ReportEditError(status);
  return 0;
}

int CmdJACLEAN() {
  if (EnsureActiveImage(CurrentImageRecord) == 0) return 0;
  AnnounceWork();
  // The cleaning allocates far more than any other command; whatever escapes it is reported as
  // the shortage it nearly always is.
  try {
    IsmRefreshActiveImageDef();
    reditClean clean{1};
    if (RunOrReport(REDIT_AUTOCLEAN, &clean) == 0) return 0;
    // The cleaning deskews first; a skew it left as it was is worth a word, as JADESKEW gives.
    const DeskewVerdict verdict = ReditLastDeskew();
    if (!ReportTooSmall(verdict, kTooSmallToClean)) {
      ReportSkewLeftAsItIs(verdict);
      ReportErased(ReditLastCleaning());
    }
    NoteUndoLoss(L"JACLEAN works on the whole image and keeps no undo, not even of the changes "
                 L"before it.", false);
    return 1;
  } catch (const std::exception&) {
    ReportEditError(kReditOutOfMemory);
    return 0;
  }
}

// A review of the noise found that did not end in its erasure leaves the image as it was before
// the cleaning: unturned, with its saved state and the undo of the change before it.
int AbandonReview(ZcDbObjectId definition, int modified) {
  IsmRemovePickImage();
  // Put back before the selection is cancelled, so that the cancel finds nothing to return.
  const bool restored = ReditRestorePageBeforeReview();
  IsmResetDrawing();
  if (restored) {
    IsmRefreshAndRedraw();
    IsmSetDefModified(definition, modified);
  }
  return 0;
}

int CmdJCLEANIOP() {
  if (EnsureActiveImage(CurrentImageRecord) == 0) return 0;
  AnnounceWork();
  IsmRefreshActiveImageDef();
  const ZcDbObjectId definition = GetIsmState().imageDefId();
  int modified = 1;
  IsmDefIsModified(definition, modified);
  reditSpeckle single{1.0, 1.0, 1};
  if (RunOrReport(REDIT_SPECKLE, &single) == 0) return 0;
  // The automatic step must not draw into the host image: the noise it finds is shown afterwards
  // in the highlight colour.
  ReditResetFunctions();
  RasterEdit(REDIT_PICK_CUT, nullptr);
  RasterEdit(REDIT_ADD, nullptr);
  reditClean clean{1};
  const int status = RasterEdit(REDIT_AUTOCLEANIOP, &clean);
  IsmInstallDrawCallbacks();
  if (status != 0) {
    ReportEditError(status);
    IsmResetDrawing();
    return 0;
  }
  // On a page too small to clean no noise is offered, and the user may still pick what to erase.
  const DeskewVerdict verdict = ReditLastDeskew();
  if (!ReportTooSmall(verdict, L"The image is too small to find noise on: pick what to erase."))
    ReportSkewLeftAsItIs(verdict);
  RasterEdit(REDIT_FOREGROUND_REDRAW, nullptr);
  RasterEdit(REDIT_HIGHLIGHT_REDRAW, nullptr);
  if (ContinueRasterSelection(1, &CurrentImageRecord->selectionState,
                              PromptText(prompt::kSelectionKeywords), 1) == 0 ||
      RunOrReport(REDIT_ERASE, nullptr) == 0)
    return AbandonReview(definition, modified);
  ReditForgetPageBeforeReview();
  if (verdict.angle != 0.0)
    NotePartialUndo(L"JCLEANIOP turned the image as it cleaned it, and the turn keeps no undo: "
                    L"the image stays turned.");
  return 1;
}

int CmdJEDGE() {
  if (EnsureActiveImage(CurrentImageRecord) == 0) return 0;
  if (SelectRasterObjects(1, &CurrentImageRecord->selectionState,
                          PromptText(prompt::kSelectionKeywords), 1) == 0)
    return AbandonSelection();
  AnnounceWork();
  reditEdge edge{1, nullptr};
  if (RunOrReport(REDIT_EDGE, &edge) == 1) return 1;
  IsmResetDrawing();
  return 0;
}

int CmdJSPECKL() {
  if (EnsureActiveImage(CurrentImageRecord) == 0) return 0;
  double size = LastSpeckle.size;
  if (AskSpeckleSize(size) == 0) return 0;
  const double pixels = UcsLengthToPixel(size);
  int mode = LastSpeckle.mode;
  if (InputKeyword(SpeckleKeywords, PromptText(prompt::kRemoveShowKeywords),
                   PromptText(LastSpeckle.mode != 0 ? prompt::kSpecklesDefaultRemove
                                                    : prompt::kSpecklesDefaultShow),
                   &mode) == 0) {
    if (InputStatus != kInputEmpty) return 0;
    mode = LastSpeckle.mode;
  }
  reditSpeckle speckle{pixels, pixels, mode};
  if (RunOrReport(REDIT_SPECKLE, &speckle) == 0) return 0;
  LastSpeckle.mode = mode;
  LastSpeckle.size = size;
  if (SelectRasterObjects(1, &SpeckleSelectionState, PromptText(prompt::kSpeckleSelectionKeywords),
                          1) == 0) {
    RasterEdit(REDIT_CANCEL, nullptr);
    return 0;
  }
  RasterEdit(REDIT_SPECK_END, nullptr);
  return 1;
}
