#include "raster/rastedit/redit_selection.h"

#include <algorithm>
#include <utility>

#include "raster/rastedit/redit_answers.h"
#include "raster/rastedit/redit_display.h"
#include "raster/rastedit/redit_handler_steps.h"
#include "raster/rastedit/redit_selection_backends.h"
#include "raster/picture/scratch_heap.h"

namespace {

bool SelectionExists() { return Engine().selectCount > 0; }

// The selection state every pick code starts from.
void ResetSelectionState(int cutMode, int entityPick) {
  RasterEditState& e = Engine();
  // A new selection starts from the whole picture.
  ReturnSelectedPixels();
  e.selectCount = 0;
  e.selectMode = kSelectNone;
  e.lastSelectMode = kSelectNone;
  e.lastSelectCode = 1;
  e.lastUndone = 0;
  e.cutMode = cutMode;
  e.entityPick = entityPick;
}

void CountSelectionCommand(int code) {
  RasterEditState& e = Engine();
  e.imagesExchanged = 0;
  e.selectCount += 1;
  e.lastUndone = 0;
  e.lastSelectCode = code;
  e.lastSelectMode = e.selectMode;
}

bool IsGeometricSelectCode(int code) {
  switch (code) {
    case 3:
    case 6:
    case 9:
    case 12:
    case 14:
    case 19:
    case 38:
    case 69:
    case 70:
    case 75:
    case 76:
    case 77:
    case 78:
    case 80:
    case 81:
    case 97:
      return true;
    default:
      return false;
  }
}

// The pair an unpicked command's pixels are shown with: the foreground when the pixels left the
// selection, the highlight when they entered it.
void ShowUnpicked(bool redo, int erasedColour) {
  RasterEditState& e = Engine();
  const bool leavesSelection =
      (e.lastSelectMode == kSelectRemove && redo) || (e.lastSelectMode == kSelectAdd && !redo);
  ShowWith(e.lastShown, leavesSelection ? erasedColour : e.hlColor, e.fgColor);
}

int UnpickGeometric(bool redo) {
  RasterEditState& e = Engine();
  TPicture* w = e.workImage;
  TPicture* s = e.selectImage;
  TPicture* a = e.scratchImageA;
  TPicture* b = e.scratchImageB;
  int ok = 1;
  if (e.speckleMode == 1 && e.speckleColor == 0) {
    if (e.selectMode == kSelectAdd) {
      ok = redo ? rastOrImage(s, a, 0) : rastAndNotImage(s, a, 0);
    } else {
      ok = redo ? rastAndNotImage(w, a, 0) : rastOrImage(w, a, 0);
    }
    if (ok == 0) return kReditOutOfMemory;
    ShowUnpicked(redo, e.bgColor);
    return 0;
  }
  if (e.selectMode == e.lastSelectMode) {
    ok = redo ? (rastAndNotImage(w, a, 0) && rastOrImage(s, b, 0))
              : (rastAndNotImage(s, b, 0) && rastOrImage(w, a, 0));
  } else {
    ok = redo ? (rastAndNotImage(s, a, 0) && rastOrImage(w, b, 0))
              : (rastAndNotImage(w, b, 0) && rastOrImage(s, a, 0));
  }
  if (ok == 0) {
    // Whatever left the picture goes back into the unselected pixels.
    rastOrImage(w, a, 0);
    rastOrImage(w, b, 0);
    rastAndNotImage(s, w, 0);
    Redraw();
    return kReditOutOfMemory;
  }
  ShowUnpicked(redo, e.fgColor);
  return 0;
}

int UnpickPrevious(bool redo) {
  RasterEditState& e = Engine();
  if (e.imagesExchanged == 1) {
    ExchangeWorkAndSelection();
    if (redo) {
      ShowWith(e.selectImage, e.hlColor, e.fgColor);
    } else {
      ShowWith(e.workImage, e.fgColor, e.fgColor);
    }
    return 0;
  }
  // In remove mode the roles of the two images are exchanged for this step.
  TPicture* w = e.workImage;
  TPicture* s = e.selectImage;
  if (e.selectMode == kSelectRemove) std::swap(w, s);
  rastUndoToggleImage(w);
  if (redo) {
    rastUndoToggleImage(s);
    ShowWith(e.cutMode == 1 ? e.scratchImageA : s, e.hlColor, e.fgColor);
  } else {
    ShowWith(s, e.fgColor, e.fgColor);
    rastUndoToggleImage(s);
  }
  return 0;
}

}  // namespace

int ClipExtentsToImage(geoBox* extents, TPicture* image) {
  if (extents->xmin > extents->xmax) std::swap(extents->xmin, extents->xmax);
  if (extents->ymin > extents->ymax) std::swap(extents->ymin, extents->ymax);
  const double lastColumn = std::max(double(image->columns) - 1.0, 0.0);
  const double lastRow = std::max(double(image->rows) - 1.0, 0.0);
  // Written so that a value that is not a number lands on 0 too.
  auto clamp = [](double v, double last) { return v >= 0.0 ? std::min(v, last) : 0.0; };
  extents->xmin = clamp(extents->xmin, lastColumn);
  extents->xmax = clamp(extents->xmax, lastColumn);
  extents->ymin = clamp(extents->ymin, lastRow);
  extents->ymax = clamp(extents->ymax, lastRow);
  return 1;
}

int ReditPickSelect(void*) {
  ResetSelectionState(0, 0);
  return 0;
}

int ReditPickCut(void*) {
  ResetSelectionState(1, 0);
  return 0;
}

int ReditPickEntity(void*) {
  ResetSelectionState(1, 1);
  Engine().entityShow = 0;
  return 0;
}

int ReditPickShowEntity(void*) {
  ResetSelectionState(1, 1);
  Engine().entityShow = 1;
  return 0;
}

int ReditAdd(void*) {
  RasterEditState& e = Engine();
  if (e.selecting == 1 && e.selectMode == kSelectRemove) ExchangeWorkAndSelection();
  e.selectMode = kSelectAdd;
  e.selecting = 1;
  SetModeColors();
  return 0;
}

int ReditRemove(void*) {
  RasterEditState& e = Engine();
  if (e.selectCount == 0) return kReditNothingToRemoveFrom;
  if (e.selectMode == kSelectAdd) ExchangeWorkAndSelection();
  e.selectMode = kSelectRemove;
  SetModeColors();
  return 0;
}

int ReditSpeckle(void* handle) {
  RasterEditState& e = Engine();
  const auto* record = static_cast<const reditSpeckle*>(handle);
  if (record == nullptr) return 0;
  e.speckleMode = 1;
  const double rows = e.workImage != nullptr ? double(e.workImage->rows) : 0.0;
  const double columns = e.workImage != nullptr ? double(e.workImage->columns) : 0.0;
  e.speckleMaxHeight = std::min(record->HEIGHT, rows);
  e.speckleMaxWidth = std::min(record->WIDTH, columns);
  e.speckleColor = record->MODE;
  RasterEdit(REDIT_PICK_CUT, nullptr);
  return RasterEdit(REDIT_ADD, nullptr);
}

int RunSelectionCommand(int code, void* handle) {
  RasterEditState& e = Engine();
  if (e.workImage == nullptr) return kReditNoImage;
  e.searchWindow = e.viewport;
  rastUndoDisableImage(e.selectImage);
  rastUndoDisableImage(e.workImage);
  rastClearImage(e.scratchImageA);
  rastClearImage(e.scratchImageB);
  if (e.selectCount == 0) rastClearImage(e.selectImage);
  MaterialiseAllSelection();

  const int status = RunSelectionBackend(code, handle);
  if (e.entityPick == 1) {
    // A picked entity counts as a selection, so that the erase or cancel that follows the pick
    // takes it out of the picture or puts it back.
    if (status == 0) CountSelectionCommand(code);
    return status;
  }

  const bool showsMoved = (e.cutMode == 1 && e.selectMode == kSelectAdd) ||
                          (e.cutMode == 0 && e.selectMode == kSelectRemove);
  e.lastShown = (showsMoved || e.speckleMode == 1) ? e.scratchImageA : e.scratchImageB;
  if (status == kReditOutOfMemory) {
    Redraw();
  } else {
    ShowImage(e.lastShown);
  }
  if (status == 0) CountSelectionCommand(code);
  return status;
}

int ReditPrevious(void*) {
  RasterEditState& e = Engine();
  if (e.selectCount != 0) return kReditPreviousWhileSelecting;
  if (e.workImage == nullptr) return kReditNoPreviousSelection;
  if (e.imagesExchanged == 1) {
    ExchangeWorkAndSelection();
    ShowWith(e.selectImage, e.hlColor, e.fgColor);
    CountSelectionCommand(16);
    return 0;
  }
  TPicture* w = e.workImage;
  TPicture* s = e.selectImage;
  rastClearImage(e.scratchImageB);
  rastUndoResetImage(s);
  rastUndoResetImage(w);
  rastUndoEnableImage(s);
  rastUndoEnableImage(w);
  if (rastImageIsAllWhite(s) == 1) {
    rastUndoDisableImage(s);
    rastUndoDisableImage(w);
    return kReditNoPreviousSelection;
  }
  bool ok = rastAndNotImage(w, s, 0) && rastOrImage(w, e.scratchImageA, 1);
  if (ok) {
    rastPackWhiteImage(w);
    if (e.cutMode == 0) {
      ShowWith(s, e.hlColor, e.fgColor);
    } else {
      ok = rastUndoInquireImage(w, e.scratchImageB) != 0;
      if (ok) ShowWith(e.scratchImageB, e.hlColor, e.fgColor);
    }
  }
  if (ok) {
    rastClearImage(s);
    rastUndoToggleImage(s);
    CountSelectionCommand(16);
    return 0;
  }
  rastUndoToggleImage(w);
  rastUndoResetImage(w);
  rastClearImage(s);
  rastClearImage(e.scratchImageA);
  rastClearImage(e.scratchImageB);
  rastUndoResetImage(s);
  return kReditOutOfMemory;
}

int ReditAll(void*) {
  RasterEditState& e = Engine();
  if (e.selecting != 1 || e.workImage == nullptr) return 0;
  // Speckles are found by looking for them, which the lazy selection of everything never does:
  // all of them are the speckles of a window over the whole picture.
  if (e.speckleMode == 1 && e.selectMode == kSelectAdd) {
    reditWindow whole{geoBox{0.0, 0.0, double(e.workImage->columns) - 1.0,
                             double(e.workImage->rows) - 1.0}};
    return RunSelectionCommand(REDIT_WINDOW, &whole);
  }
  rastUndoDisableImage(e.selectImage);
  rastUndoDisableImage(e.workImage);
  rastClearImage(e.scratchImageA);
  rastClearImage(e.scratchImageB);
  if (SelectionExists()) {
    MaterialiseAllSelection();
  } else {
    rastClearImage(e.selectImage);
  }
  ShowImage(e.workImage);
  CountSelectionCommand(17);
  return 0;
}

int ReditUnpick(void*) {
  RasterEditState& e = Engine();
  if (e.selecting != 1 || e.selectCount <= 0) return 0;
  const bool redo = e.lastUndone == 1;
  int status;
  if (IsGeometricSelectCode(e.lastSelectCode)) {
    status = UnpickGeometric(redo);
  } else if (e.lastSelectCode == 16) {
    status = UnpickPrevious(redo);
  } else if (e.lastSelectCode == kReditCannotUnpick) {
    e.lastUndone = e.lastUndone == 1 ? 0 : 1;
    Redraw();
    return 0;
  } else {
    return kReditCannotUnpick;
  }
  if (status != 0) return status;
  SetModeColors();
  e.lastUndone = e.lastUndone == 1 ? 0 : 1;
  return 0;
}

int ReditCancel(void*) {
  RasterEditState& e = Engine();
  SetDisplayColors(e.fgColor, e.fgColor);
  int status = 0;
  if (e.selecting == 1 && SelectionExists() && e.workImage != nullptr) {
    MaterialiseAllSelection();
    if (e.selectMode == kSelectRemove) ExchangeWorkAndSelection();
    rastUndoDisableImage(e.workImage);
    rastUndoDisableImage(e.selectImage);
    if (e.entityPick == 1) {
      if (e.entityShow == 1) ShowWith(e.scratchImageA, e.fgColor, e.fgColor);
      rastOrImage(e.workImage, e.scratchImageA, 1);
    } else if (e.speckleMode != 1) {
      ShowWith(e.selectImage, e.fgColor, e.fgColor);
      if (rastImageIsAllWhite(e.workImage) == 1) {
        ExchangeWorkAndSelection();
        e.imagesExchanged = 1;
      } else {
        status = CommitSelection();
      }
    } else if (e.speckleColor != 0) {
      rastClearImage(e.scratchImageA);
      rastClearImage(e.scratchImageB);
      ShowWith(e.selectImage, e.fgColor, e.fgColor);
      rastOrImage(e.workImage, e.selectImage, 1);
    } else {
      rastClearImage(e.scratchImageA);
      rastClearImage(e.scratchImageB);
      ShowWith(e.selectImage, e.bgColor, e.fgColor);
      rastClearImage(e.selectImage);
    }
  } else if (e.scaledRaster == 1 && e.workImage != nullptr) {
    ShowWith(e.selectImage, e.fgColor, e.fgColor);
    if (!RemakeScratchImageA()) status = RasterEdit(kReditShutDown, nullptr);
  }
  e.scaledRaster = 0;
  e.selecting = 0;
  e.speckleMode = 0;
  e.entityPick = 0;
  e.selectMode = kSelectNone;
  return status;
}

int ReditApply(void*) {
  RasterEditState& e = Engine();
  if (e.workImage == nullptr) return 0;
  SetDisplayColors(e.fgColor, e.fgColor);
  ShowImage(e.selectImage);
  e.imagesExchanged = 0;
  rastClearImage(e.scratchImageA);
  rastClearImage(e.scratchImageB);
  if (rastImageAndImage(e.scratchImageA, e.selectImage, e.workImage) == 0 ||
      rastOrImage(e.workImage, e.selectImage, 0) == 0) {
    rastOrImage(e.workImage, e.selectImage, 1);
    rastClearImage(e.scratchImageA);
    return kReditOutOfMemory;
  }
  rastUndoEnableImage(e.selectImage);
  rastClearImage(e.selectImage);
  rastUndoToggleImage(e.selectImage);
  return 0;
}

int ReditClear(void*) {
  RasterEditState& e = Engine();
  if (e.workImage == nullptr) return 0;
  ReturnSelectedPixels();
  rastClearImage(e.scratchImageA);
  rastClearImage(e.scratchImageB);
  rastClearImage(e.selectImage);
  rastUndoResetImage(e.selectImage);
  return 0;
}

int ReditMerge(void*) {
  Engine().selecting = 0;
  return 0;
}

int ReditSpeckEnd(void*) {
  RasterEditState& e = Engine();
  const int colour = e.speckleColor;
  e.selecting = 0;
  e.speckleMode = 0;
  if (!SelectionExists() || e.workImage == nullptr) return 0;
  if (e.selectMode == kSelectRemove) {
    ExchangeWorkAndSelection();
    e.selectMode = kSelectNone;
  }
  rastClearImage(e.scratchImageA);
  rastClearImage(e.scratchImageB);
  rastUndoEnableImage(e.workImage);
  if (colour != 0) {
    ShowWith(e.selectImage, e.bgColor, e.fgColor);
    rastOrImage(e.workImage, e.selectImage, 1);
    rastUndoToggleImage(e.workImage);
    rastPackWhiteImage(e.workImage);
  } else {
    ShowWith(e.selectImage, e.fgColor, e.fgColor);
    rastOrImage(e.workImage, e.selectImage, 1);
    rastPackBlackImage(e.workImage);
  }
  SetDisplayColors(e.fgColor, e.fgColor);
  return 0;
}

namespace {

void ImageBounds(TPicture* image, geoBox* out) {
  *out = geoBox{};
  if (image == nullptr) return;
  rastPackWhiteImage(image);
  rastPackBlackImage(image);
  rastGetImageBounds(image, &out->xmin, &out->ymin, &out->xmax, &out->ymax);
  out->xmax = std::min(out->xmax, double(image->columns) - 1.0);
  out->ymax = std::min(out->ymax, double(image->rows) - 1.0);
}

bool BoundsEmpty(const geoBox& b) {
  return b.xmin == 0.0 && b.ymin == 0.0 && b.xmax == 0.0 && b.ymax == 0.0;
}

geoBox UnionOfBounds(const geoBox& first, const geoBox& second) {
  if (BoundsEmpty(first)) return second;
  if (BoundsEmpty(second)) return first;
  return geoBox{std::min(first.xmin, second.xmin), std::min(first.ymin, second.ymin),
                std::max(first.xmax, second.xmax), std::max(first.ymax, second.ymax)};
}

}  // namespace

int ReditBounds(void* handle) {
  RasterEditState& e = Engine();
  auto* record = static_cast<reditBounds*>(handle);
  if (record == nullptr) return 0;
  record->FIRST = geoBox{};
  record->SECOND = geoBox{};
  if (e.selecting == 1 && SelectionExists()) {
    TPicture* w = e.workImage;
    TPicture* s = e.selectImage;
    if (e.selectMode == kSelectRemove) std::swap(w, s);
    if (e.entityPick == 1) {
      ImageBounds(e.workImage, &record->FIRST);
      ImageBounds(e.scratchImageA, &record->SECOND);
    } else if (e.lastSelectCode == kReditCannotUnpick && e.lastUndone == 0) {
      geoBox first{};
      geoBox second{};
      ImageBounds(w, &first);
      ImageBounds(s, &second);
      record->SECOND = UnionOfBounds(first, second);
    } else {
      ImageBounds(w, &record->FIRST);
      ImageBounds(s, &record->SECOND);
    }
  } else {
    ImageBounds(e.workImage, &record->FIRST);
  }
  return 0;
}

void ClearSpeckleAndCutModes() {
  RasterEditState& e = Engine();
  e.speckleMode = 0;
  e.cutMode = 0;
}

void EndSelectionQuietly() {
  // Called outside RasterEdit: the scratch heap of a counted call is opened here, and the
  // current layer is made to follow the working image as RasterEdit does after each command.
  RastScratchScope scope;
  RasterEditState& e = Engine();
  SetDisplayColors(e.fgColor, e.fgColor);
  MaterialiseAllSelection();
  if (e.selectMode == kSelectRemove) ExchangeWorkAndSelection();
  e.selecting = 0;
  e.selectMode = kSelectNone;
  e.entityPick = 0;
  if (e.currentLayer != nullptr) e.currentLayer->image = e.workImage;
}

int NoSelectionCommandGiven() { return SelectionExists() ? 0 : 1; }
