#include "rasterize/rasterize_entities.h"

#include <cmath>
#include <string>

#include "frame/command_input.h"
#include "frame/command_output.h"
#include "frame/compound_input.h"
#include "frame/dcl_dialogs.h"
#include "frame/dialog_mode.h"
#include "frame/image_record.h"
#include "frame/image_slots.h"
#include "frame/input_status.h"
#include "frame/keyword_table.h"
#include "frame/life_cycle.h"
#include "frame/main_prompts.h"
#include "frame/prompt_tables.h"
#include "image/engine_wrappers.h"
#include "image/image_change_entities.h"
#include "image/pen_width.h"
#include "platform/host/database/entity_lists.h"
#include "platform/host/database/selection_set.h"
#include "platform/host/editor/command_line.h"
#include "platform/host/editor/input.h"
#include "platform/host/editor/progress_meter.h"
#include "platform/host/editor/sysvars.h"
#include "rasterize/entity_walk.h"
#include "rasterize/pen_width_table.h"
#include "rasterize/snap_system_variable.h"
#include "rasterize/walk_state.h"

int BurnAllEntities = 0;

namespace {

// Statuses of the pen-width question.
constexpr int kWidthMeasuredByBox = 0;
constexpr int kWidthFromPenTable = 1;
constexpr int kWidthTyped = 3;
constexpr int kWidthMeasuredOnRaster = 4;
// Answers of the rasterize dialog besides OK and cancel.
constexpr int kDialogMeasureBox = 16;
constexpr int kDialogMeasureRaster = 48;

// The set of the command, freed on every way out.
class CommandSelection {
 public:
  ~CommandSelection() {
    if (held_) zcedSSFree(WalkState.selection);
    WalkState.selection[0] = WalkState.selection[1] = 0;
  }
  void hold() { held_ = true; }

 private:
  bool held_ = false;
};

double MeasuredWidth() {
  const ImageRecord& record = *CurrentImageRecord;
  return CurrentMeasuredWidth / record.resolution * record.unitsPerInch;
}


// The width and the keep-vectors switch asked on the command line; false when the user gave up.
bool AskWidthOnCommandLine(double& width) {
  ImageRecord& record = *CurrentImageRecord;
  const std::wstring prompt = FormatPrompt(
      record.lineWidthIsDefault ? prompt::kPenWidthDefaultOffered : prompt::kPenWidthOffered,
      {width});
  int status = kWidthTyped;
  double length = width;
  if (InputLengthOrMeasure(RasterizeKeywords, PromptText(prompt::kPenWidthKeywords), prompt.c_str(),
                           false, 10000.0, &length) != 0) {
    width = length;
    status = InputStatus;
  } else if (InputStatus == kInputEmpty) {
    status = record.lineWidthIsDefault ? kWidthFromPenTable : kWidthTyped;
  } else if (InputStatus == kWidthFromPenTable || InputStatus == kWidthMeasuredOnRaster) {
    status = InputStatus;
  } else {
    return false;
  }
  record.lineWidthIsDefault = 0;
  if (status == kWidthFromPenTable) {
    if (EditPenWidthTable() == 0) return false;
    record.lineWidthIsDefault = 1;
  } else if (status == kWidthMeasuredOnRaster) {
    // A measurement the user gave up ends the command rather than burning with a stale width.
    if (MeasureRasterWidth() == 0) return false;
    width = MeasuredWidth();
  }
  const std::wstring question =
      std::wstring(PromptText(prompt::kKeepVectors)) + L" " + PromptText(prompt::kYesNoDefaultNo);
  int keep = 0;
  if (InputKeyword(YesNoKeywords, PromptText(prompt::kYesNoKeywords), question.c_str(), &keep) ==
      0) {
    if (InputStatus != kInputEmpty) return false;
    keep = 0;
  }
  RasterizeSettings.saveVectors = keep == 1 ? 1 : 0;
  return true;
}

// The smaller side of a box the user picks (its width on a tie); false when a corner is missing.
bool MeasureBox(double& width) {
  zcutPrintf(L"\n");
  zds_point first = {0, 0, 0}, second = {0, 0, 0};
  zcedInitGet(7, nullptr);
  if (zcedGetPoint(nullptr, PromptText(prompt::kFirstCornerMeasure), first) != RTNORM) return false;
  zcutPrintf(L"\n");
  zcedInitGet(7, nullptr);
  if (zcedGetCorner(first, PromptText(prompt::kOppositeCornerToMeasure), second) != RTNORM)
    return false;
  const double w = std::fabs(second[0] - first[0]), h = std::fabs(second[1] - first[1]);
  width = h < w ? h : w;
  return true;
}

bool AskWidthInDialog(double& width) {
  ImageRecord& record = *CurrentImageRecord;
  if (record.lineWidthIsDefault == 1) RasterizeSettings.widthMode = 1;
  for (;;) {
    switch (RunRasterizeDialog(&width)) {
      case 0: return false;
      case kDialogMeasureBox:
        if (!MeasureBox(width)) return false;
        break;
      case kDialogMeasureRaster:
        if (MeasureRasterWidth() == 0) return false;
        width = MeasuredWidth();
        break;
      case 1:
        record.lineWidthIsDefault = RasterizeSettings.widthMode == 1 ? 1 : 0;
        return true;
      default: return false;
    }
  }
}

int PenWidthPixels(double width) {
  const ImageRecord& record = *CurrentImageRecord;
  const double pixels = record.resolution * width / record.unitsPerInch;
  if (pixels > 32767) return 32767;
  const long rounded = std::lround(pixels);
  return rounded < 1 ? 1 : int(rounded);
}

}  // namespace

int RasterizeEntities(int mode) {
  const int imageMode = mode == 0 ? 1 : 0;
  ImageRecord* record = CurrentImageRecord;
  double width = imageMode ? record->lineWidth : record->secondLineWidth;
  if (record->errorLock != 0 || EnsureActiveImage(record) == 0) return 0;
  record = CurrentImageRecord;
  WalkState = RasterizeWalkState();
  CommandSelection selection;
  if (BurnAllEntities != 0) {
    BurnAllEntities = 0;
    const int status = zcedSSGet(L"X", nullptr, nullptr, nullptr, WalkState.selection);
    if (status == RTCAN) return 0;
    if (status == RTNORM) selection.hold();
  } else {
    if (zcedSSGet(nullptr, nullptr, nullptr, nullptr, WalkState.selection) != RTNORM) return 0;
    selection.hold();
  }
  std::int32_t length = 0;
  if (zcedSSLength(WalkState.selection, &length) != RTNORM) {
    // A drawing with nothing to burn gives no set at all.
    if (WalkState.selection[0] == 0 && imageMode) {
      zcutPrintf(L"%s", PromptText(prompt::kNothingWasSelected));
      return 0;
    }
    if (!imageMode && IntegerSystemVariable(PromptText(prompt::kCmdActiveVariable)) == 4) return 1;
    zcutPrintf(L"%s", PromptText(prompt::kSelectionSetUnreadable));
    return 0;
  }
  if (length == 0) {
    if (imageMode) zcutPrintf(L"%s", PromptText(prompt::kNothingWasSelected));
    return 0;
  }
  const double previousLineWidth = record->lineWidth;
  if (imageMode) {
    const bool asked = HostVersion > 11 && (DialogModeFlags() & 1) != 0 ? AskWidthInDialog(width)
                                                                          : AskWidthOnCommandLine(width);
    if (!asked) return 0;
    BeginImageChangeEntities(ImageChangeKind::kBurn);
    ReditBeginRasterize();
  }
  record->penWidthPixels = PenWidthPixels(width);

  zcutPrintf(L"\n%s", PromptText(imageMode ? prompt::kRasterizingSelection : prompt::kConverting));
  WalkState.total = 0;
  WalkState.limitReported = false;
  WalkState.limitRefusals = 0;
  for (std::int32_t i = 0; i < length; ++i) {
    zds_name member = {0, 0};
    if (zcedSSName(WalkState.selection, i, member) != RTNORM) continue;
    const int refusals = WalkState.limitRefusals;
    if (CountRasterizeEntities(member) == 2) {
      if (WalkState.limitRefusals == refusals) ShowMessage(PromptText(prompt::kMemoryShortToDraw));
      break;
    }
  }
  if (WalkState.total == 0) WalkState.total = 1;
  zcutPrintf(L" %lld %s\n", static_cast<long long>(WalkState.total),
             PromptText(prompt::kEntitiesToDraw));
  WalkState.remaining = WalkState.total;
  WalkState.depth = 0;
  zcedSetStatusBarProgressMeter(PromptText(prompt::kRasterizingMeter), 0, 100);

  const bool keepVectors = !imageMode || RasterizeSettings.saveVectors != 0;
  bool failed = false, unexplained = false;
  for (std::int32_t i = 0; i < length; ++i) {
    zds_name member = {0, 0};
    if (zcedSSName(WalkState.selection, i, member) != RTNORM) continue;
    record->lineWidth = width;
    const int refusals = WalkState.limitRefusals;
    const int result = DrawEntityToRaster(member, nullptr, imageMode, 0, L"", 1);
    ZcDbObjectId id;
    const bool erased = zcdbGetObjectId(id, member) == Zcad::eOk && id.isErased();
    bool wantErased = erased;
    if (result == kWalkFailed) {
      failed = true;
      // A refusal at a limit has said why; anything else that failed was short of memory.
      unexplained = unexplained || WalkState.limitRefusals == refusals;
      wantErased = false;
    } else if (result == kWalkExploded) {
      wantErased = !keepVectors;
    } else if (result != kWalkSkipped) {
      wantErased = !keepVectors;
    }
    // The host toggles an entity's erased state; only a change is asked for.
    if (wantErased != erased) zcdbEntDel(member);
    // An entity the burn took out of the drawing comes back when JUNDO takes the strokes out.
    if (imageMode && wantErased) NoteEntityErasedByImageChange(member);
  }

  zcedRestoreStatusBar();
  zcutPrintf(L"\r%s%d", PromptText(prompt::kRasterizedPercentDone), 100);
  if (imageMode) {
    record->lineWidth = width;
    zcedGraphScr();
    ReditEndRasterize();
    const int keptEntities = EndImageChangeEntities();
    if (keptEntities != 0)
      zcutPrintf(L"\nNothing was drawn into the image: the %d entities stay in the drawing.\n",
                 keptEntities);
  } else {
    record->secondLineWidth = width;
    record->lineWidth = previousLineWidth;
  }
  if (unexplained) ShowMessage(PromptText(prompt::kMemoryShortToDraw));
  // A burn that had to leave entities unburnt (they stay in the drawing) did not do all it was
  // asked: it answers 0 so that its command reports the failure; what was burnt stays burnt.
  // A selection keeps what it found.
  return failed && imageMode ? 0 : 1;
}
