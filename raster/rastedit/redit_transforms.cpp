#include "raster/rastedit/redit_transforms.h"

#include <cmath>
#include <functional>
#include <numbers>
#include <utility>

#include "raster/rastedit/redit_answers.h"
#include "raster/rastedit/redit_display.h"
#include "raster/rastedit/redit_handler_steps.h"
#include "raster/rastedit/redit_selection.h"

namespace {

using ContentTransform = std::function<TPicture*(TPicture*)>;

bool OutOfMemory() { return rastTestLastError(1) == 1; }

// Applies an in-place transform to A. A failed transform leaves A as it was.
bool TransformScratchA(const ContentTransform& transform) {
  RasterEditState& e = Engine();
  TPicture* result = transform(e.scratchImageA);
  if (result == nullptr) return false;
  e.scratchImageA = result;
  return true;
}

// The transformed pixels become the selection and part of the picture; A keeps those that
// landed on black pixels.
bool PlaceTransformedSelection() {
  RasterEditState& e = Engine();
  rastUndoEnableImage(e.selectImage);
  rastClearImage(e.selectImage);
  if (rastOrImage(e.selectImage, e.scratchImageA, 0) == 0) return false;
  if (rastAndImage(e.scratchImageA, e.workImage, 0) == 0) return false;
  if (rastOrImage(e.workImage, e.selectImage, 0) == 0) return false;
  rastPackWhiteImage(e.scratchImageA);
  ShowWith(e.selectImage, e.fgColor, e.fgColor);
  return true;
}

// The failure path of the selection edits: every pixel goes back into W, the journals start
// afresh and the scratch images are empty.
int AbandonSelectionEdit(bool workToggled) {
  RasterEditState& e = Engine();
  if (workToggled) rastUndoToggleImage(e.workImage);
  rastUndoDisableImage(e.selectImage);
  rastOrImage(e.workImage, e.selectImage, 0);
  rastUndoResetImage(e.workImage);
  rastUndoResetImage(e.selectImage);
  rastClearImage(e.selectImage);
  rastClearImage(e.scratchImageA);
  rastClearImage(e.scratchImageB);
  Redraw();
  return kReditOutOfMemory;
}

// The whole picture was selected: the moved content replaces W, recorded for undo.
int ReplaceWholePicture(const ContentTransform& transform) {
  RasterEditState& e = Engine();
  e.imagesExchanged = 1;
  ExchangeWorkAndSelection();
  ShowWith(e.workImage, e.bgColor, e.fgColor);
  if (rastOrImage(e.scratchImageA, e.workImage, 0) == 0 || !TransformScratchA(transform)) {
    ExchangeWorkAndSelection();
    e.imagesExchanged = 0;
    return AbandonSelectionEdit(false);
  }
  rastUndoResetImage(e.workImage);
  rastUndoEnableImage(e.workImage);
  rastClearImage(e.workImage);
  if (rastOrImage(e.workImage, e.scratchImageA, 1) == 0) return AbandonSelectionEdit(true);
  ShowWith(e.workImage, e.fgColor, e.fgColor);
  return 0;
}

int TransformSelection(const ContentTransform& transform, int preserve) {
  RasterEditState& e = Engine();
  if (!BeginSelectionEdit()) return 0;
  TPicture*& w = e.workImage;
  rastClearImage(e.scratchImageA);
  rastClearImage(e.scratchImageB);
  rastUndoDisableImage(w);
  rastUndoDisableImage(e.selectImage);
  if (rastImageIsAllWhite(w) == 1 && preserve == 0) return ReplaceWholePicture(transform);

  e.imagesExchanged = 0;
  bool toggled = false;
  if (preserve == 1) {
    if (rastOrImage(w, e.selectImage, 0) == 0) return AbandonSelectionEdit(false);
    rastUndoEnableImage(w);
    ShowWith(e.selectImage, e.fgColor, e.fgColor);
  } else {
    rastUndoResetImage(w);
    rastUndoEnableImage(w);
    if (rastOrImage(w, e.selectImage, 0) == 0 || rastUndoInquireImage(w, e.scratchImageA) == 0) {
      return AbandonSelectionEdit(false);
    }
    ShowWith(e.scratchImageA, e.bgColor, e.fgColor);
    rastClearImage(e.scratchImageA);
    rastUndoToggleImage(w);
    toggled = true;
    rastPackWhiteImage(w);
    if (rastImageAndImage(e.scratchImageB, e.selectImage, w) == 0) {
      return AbandonSelectionEdit(toggled);
    }
    rastPackWhiteImage(e.scratchImageB);
  }
  if (rastOrImage(e.scratchImageA, e.selectImage, 0) == 0) return AbandonSelectionEdit(toggled);
  if (!TransformScratchA(transform)) return AbandonSelectionEdit(toggled);
  if (!PlaceTransformedSelection()) return AbandonSelectionEdit(toggled);
  return 0;
}

}  // namespace

int ReditErase(void*) {
  RasterEditState& e = Engine();
  if (!BeginSelectionEdit()) {
    e.entityPick = 0;
    return 0;
  }
  TPicture*& w = e.workImage;
  if (e.entityPick == 1) {
    ShowWith(e.scratchImageA, e.bgColor, e.fgColor);
    rastUndoEnableImage(w);
    rastOrImage(w, e.scratchImageA, 1);
    rastUndoToggleImage(w);
    rastUndoDisableImage(e.selectImage);
    rastClearImage(e.selectImage);
    rastClearImage(e.scratchImageB);
  } else {
    EraseSelection();
  }
  e.entityPick = 0;
  SetDisplayColors(e.fgColor, e.fgColor);
  return 0;
}

void EraseSelection() {
  RasterEditState& e = Engine();
  TPicture*& w = e.workImage;
  rastClearImage(e.scratchImageB);
  rastPackWhiteImage(w);
  rastUndoEnableImage(w);
  rastUndoDisableImage(e.selectImage);
  rastClearImage(e.scratchImageA);
  if (rastImageIsAllWhite(w) == 1) {
    ShowWith(e.selectImage, e.bgColor, e.fgColor);
    ExchangeWorkAndSelection();
    rastUndoEnableImage(w);
    rastClearImage(w);
    return;
  }
  rastOrImage(w, e.selectImage, 1);
  const int inquired = rastUndoInquireImage(w, e.scratchImageB);
  rastUndoToggleImage(w);
  if (inquired != 0) {
    ShowWith(e.scratchImageB, e.bgColor, e.fgColor);
    rastClearImage(e.scratchImageB);
  } else {
    rastClearImage(e.scratchImageB);
    Redraw();
  }
}

int ReditMove(void* handle) {
  const auto* record = static_cast<const reditMove*>(handle);
  if (record == nullptr) return 0;
  if (!Finite({record->POINT1.x, record->POINT1.y, record->POINT2.x, record->POINT2.y}))
    return kReditOutOfMemory;
  const double dx = std::trunc(record->POINT2.x) - std::trunc(record->POINT1.x);
  const double dy = std::trunc(record->POINT2.y) - std::trunc(record->POINT1.y);
  return TransformSelection([dx, dy](TPicture* a) { return rastTranslateImageData(a, dx, dy, 0); },
                            record->PRESERVE);
}

int ReditRotate(void* handle) {
  const auto* record = static_cast<const reditRotate*>(handle);
  if (record == nullptr) return 0;
  if (!Finite({record->ANGLE, record->POINT.x, record->POINT.y})) return kReditOutOfMemory;
  const geoPoint centre = record->POINT;
  const double angle = record->ANGLE;
  return TransformSelection(
      [centre, angle](TPicture* a) { return rastRotateImageData(a, &centre, angle, 0); },
      record->PRESERVE);
}

int ReditScale(void* handle) {
  const auto* record = static_cast<const reditScale*>(handle);
  if (record == nullptr) return 0;
  if (!Finite({record->SCANLINE, record->PIXEL, record->POINT.x, record->POINT.y}))
    return kReditOutOfMemory;
  const geoPoint centre = record->POINT;
  const double rows = record->SCANLINE;
  const double columns = record->PIXEL;
  return TransformSelection(
      [centre, rows, columns](TPicture* a) {
        return rastScaleImageData(a, &centre, rows, columns, 0);
      },
      record->PRESERVE);
}

int ReditMirror(void* handle) {
  const auto* record = static_cast<const reditMirror*>(handle);
  if (record == nullptr) return 0;
  if (!Finite({record->ANGLE, record->POINT.x, record->POINT.y})) return kReditOutOfMemory;
  const geoPoint point = record->POINT;
  const double angle = record->ANGLE;
  return TransformSelection(
      [point, angle](TPicture* a) { return rastMirrorImageData(a, &point, angle, 0); },
      record->PRESERVE);
}

int ReditCopy(void* handle) {
  RasterEditState& e = Engine();
  const auto* record = static_cast<const reditCopy*>(handle);
  if (record == nullptr) return 0;
  if (!Finite({record->POINT1.x, record->POINT1.y, record->POINT2.x, record->POINT2.y}))
    return kReditOutOfMemory;
  if (!BeginSelectionEdit()) return 0;
  TPicture*& w = e.workImage;
  rastClearImage(e.scratchImageA);
  rastClearImage(e.scratchImageB);
  ShowWith(e.selectImage, e.fgColor, e.fgColor);
  rastUndoDisableImage(w);
  rastUndoDisableImage(e.selectImage);
  if (rastImageAndImage(e.scratchImageB, e.selectImage, w) == 0 ||
      rastOrImage(w, e.selectImage, 0) == 0) {
    rastClearImage(e.scratchImageB);
    rastOrImage(w, e.selectImage, 1);
    return kReditOutOfMemory;
  }
  rastPackWhiteImage(e.scratchImageB);
  rastUndoEnableImage(w);
  const double dx = std::trunc(record->POINT2.x) - std::trunc(record->POINT1.x);
  const double dy = std::trunc(record->POINT2.y) - std::trunc(record->POINT1.y);
  if (rastOrImage(e.scratchImageA, e.selectImage, 0) == 0 ||
      !TransformScratchA([dx, dy](TPicture* a) { return rastTranslateImageData(a, dx, dy, 0); }) ||
      !PlaceTransformedSelection()) {
    return AbandonSelectionEdit(false);
  }
  return 0;
}

namespace {

// A copy of the arrayed item, moved to its place; null when it cannot be made.
TPicture* PolarItem(TPicture* item, const reditPolarArray& record, int i) {
  const double d = i * record.ANGLE;
  if (record.ROTATE == 1) return rastRotateImageData(item, &record.BASE_POINT, d, 1);
  const double x = record.BASE_POINT.x - record.DATA_POINT.x;
  const double y = record.BASE_POINT.y - record.DATA_POINT.y;
  const double r = std::sqrt(x * x + y * y);
  const double a0 = std::atan2(-y, x);
  return rastTranslateImageData(item, x - r * std::cos(a0 + d), y + r * std::sin(a0 + d), 1);
}

bool BuildRectArray(TPicture*& item, const reditRectArray& record) {
  TPicture*& a = Engine().scratchImageA;
  if (rastOrImage(a, item, 0) == 0) return false;
  for (int row = 1; row < record.NROWS; ++row) {
    TPicture* moved = rastTranslateImageData(item, 0.0, record.YTRAN, 0);
    if (moved == nullptr) return false;
    item = moved;
    if (rastOrImage(a, item, 0) == 0) return false;
  }
  if (rastOrImage(item, a, 0) == 0) return false;
  for (int column = 1; column < record.NCOLS; ++column) {
    TPicture* moved = rastTranslateImageData(item, record.XTRAN, 0.0, 0);
    if (moved == nullptr) return false;
    item = moved;
    if (rastOrImage(a, item, column == record.NCOLS - 1 ? 1 : 0) == 0) return false;
  }
  return true;
}

bool BuildPolarArray(TPicture* item, const reditPolarArray& record) {
  TPicture*& a = Engine().scratchImageA;
  if (rastOrImage(a, item, 0) == 0) return false;
  for (int i = 1; i < record.NITEMS; ++i) {
    TPicture* copy = PolarItem(item, record, i);
    if (copy == nullptr) return false;
    const int ored = rastOrImage(a, copy, 1);
    rastFreeImage(copy);
    if (ored == 0) return false;
  }
  return true;
}

int RunArray(const reditRectArray* rect, const reditPolarArray* polar) {
  RasterEditState& e = Engine();
  TPicture*& w = e.workImage;
  rastClearImage(e.scratchImageA);
  rastClearImage(e.scratchImageB);
  rastUndoDisableImage(w);
  rastUndoDisableImage(e.selectImage);
  ShowWith(e.selectImage, e.fgColor, e.fgColor);
  if (rastImageIsAllWhite(w) == 1) {
    e.imagesExchanged = 1;
  } else {
    e.imagesExchanged = 0;
    if (rastOrImage(w, e.selectImage, 0) == 0) {
      rastOrImage(w, e.selectImage, 1);
      return kReditOutOfMemory;
    }
    rastUndoEnableImage(w);
    rastImageAndImage(e.scratchImageB, e.selectImage, w);
    rastPackWhiteImage(e.scratchImageB);
  }
  TPicture* item = rastAllocRegisterImage(w);
  bool built = item != nullptr && rastOrImage(item, e.selectImage, 0) != 0;
  if (built) built = rect != nullptr ? BuildRectArray(item, *rect) : BuildPolarArray(item, *polar);
  if (item != nullptr) rastFreeImage(item);
  if (!built) {
    rastClearImage(e.scratchImageA);
    if (e.imagesExchanged == 1) {
      ExchangeWorkAndSelection();
    } else {
      rastClearImage(e.selectImage);
      rastClearImage(e.scratchImageB);
    }
    return kReditOutOfMemory;
  }
  if (e.imagesExchanged == 1) {
    ExchangeWorkAndSelection();
    rastUndoResetImage(w);
    rastUndoEnableImage(w);
    rastClearImage(w);
    rastOrImage(w, e.scratchImageA, 1);
    ShowWith(w, e.fgColor, e.fgColor);
    return 0;
  }
  if (!PlaceTransformedSelection()) return AbandonSelectionEdit(false);
  return 0;
}

}  // namespace

int ReditRectArray(void* handle) {
  const auto* record = static_cast<const reditRectArray*>(handle);
  if (record == nullptr) return 0;
  if (!Finite({record->XTRAN, record->YTRAN})) return kReditOutOfMemory;
  if (!BeginSelectionEdit()) return 0;
  return RunArray(record, nullptr);
}

int ReditPolarArray(void* handle) {
  const auto* record = static_cast<const reditPolarArray*>(handle);
  if (record == nullptr) return 0;
  if (!Finite({record->ANGLE, record->BASE_POINT.x, record->BASE_POINT.y, record->DATA_POINT.x,
               record->DATA_POINT.y})) {
    return kReditOutOfMemory;
  }
  if (!BeginSelectionEdit()) return 0;
  return RunArray(nullptr, record);
}

double DeskewRotation(double angle) {
  double a = angle;
  while (a >= std::numbers::pi) a -= std::numbers::pi;
  if (a <= std::numbers::pi / 4.0) return -a;
  if (a >= 3.0 * std::numbers::pi / 4.0) return std::numbers::pi - a;
  return std::numbers::pi / 2.0 - a;
}

int ReditDeskew(void* handle) {
  RasterEditState& e = Engine();
  const auto* record = static_cast<const reditDeskew*>(handle);
  if (record == nullptr) return 0;
  if (!Finite({record->ANGLE, record->POINT.x, record->POINT.y})) return kReditOutOfMemory;
  if (!BeginSelectionEdit()) return 0;
  const double r = DeskewRotation(record->ANGLE);
  TPicture* x = e.selectImage;
  TPicture* y = e.workImage;
  rastFreeImage(e.scratchImageA);
  rastFreeImage(e.scratchImageB);
  e.scratchImageA = nullptr;
  e.scratchImageB = nullptr;
  rastUndoAbandonImage(x);
  rastPackWhiteImage(x);
  rastPackBlackImage(x);
  TPicture* before = rastCopyImage(x);
  int result = 27;
  if (before != nullptr) {
    TPicture* rotated = rastRotateImageData(x, &record->POINT, r, 0);
    if (rotated != nullptr) {
      e.workImage = y;
      e.selectImage = rotated;
      ShowWith(before, e.bgColor, e.fgColor);
      ShowWith(rotated, e.hlColor, e.fgColor);
      SetModeColors();
      result = 0;
    }
    rastFreeImage(before);
  }
  if (rastUndoProtectImage(e.workImage) == 0 || rastUndoProtectImage(e.selectImage) == 0 ||
      !RemakeScratchImageA() || !RemakeScratchImageB()) {
    return RasterEdit(kReditShutDown, nullptr);
  }
  rastUndoDisableImage(e.workImage);
  rastUndoDisableImage(e.selectImage);
  SetDisplayColors(e.fgColor, e.fgColor);
  return result;
}

int ReditCrop(void* handle) {
  RasterEditState& e = Engine();
  const auto* record = static_cast<const reditCrop*>(handle);
  if (record == nullptr || e.workImage == nullptr) return 0;
  TPicture*& w = e.workImage;
  geoBox window = record->WINDOW;
  ClipExtentsToImage(&window, w);
  rastUndoResetImage(e.selectImage);
  rastUndoDisableImage(e.selectImage);
  rastClearImage(e.selectImage);
  rastClearImage(e.scratchImageA);
  rastClearImage(e.scratchImageB);
  rastUndoResetImage(w);
  rastUndoEnableImage(w);
  rastSetGCColor(&e.engineContext, 1);
  if (rastDrawFilledRectangle(e.scratchImageB, &window, &e.engineContext) == 0) {
    rastClearImage(e.scratchImageB);
    return kReditOutOfMemory;
  }
  rastAndImage(w, e.scratchImageB, 1);
  rastClearImage(e.scratchImageB);
  if (rastUndoInquireImage(w, e.scratchImageB) == 0) {
    rastClearImage(e.scratchImageB);
    Redraw();
    return kReditOutOfMemory;
  }
  ShowWith(e.scratchImageB, e.bgColor, e.fgColor);
  rastClearImage(e.scratchImageB);
  SetDisplayColors(e.fgColor, e.fgColor);
  return 0;
}

namespace {

// Starts a whole-image command: the selection is dropped and both journals begin afresh.
void ClearSelectionForWholeImage() {
  RasterEditState& e = Engine();
  rastUndoResetImage(e.workImage);
  rastUndoResetImage(e.selectImage);
  rastUndoDisableImage(e.workImage);
  rastUndoDisableImage(e.selectImage);
  rastClearImage(e.selectImage);
  rastClearImage(e.scratchImageA);
  rastClearImage(e.scratchImageB);
}

}  // namespace

int ReditFlip(void* handle) {
  RasterEditState& e = Engine();
  const auto* record = static_cast<const reditFlip*>(handle);
  if (record == nullptr || e.workImage == nullptr) return 0;
  ClearSelectionForWholeImage();
  e.imagesExchanged = 1;
  using Mirror = TPicture* (*)(TPicture*, const void*, int);
  Mirror mirror = nullptr;
  if (record->TYPE == 1) mirror = rastHorizontalMirrorImage;
  if (record->TYPE == 2) mirror = rastVerticalMirrorImage;
  if (mirror == nullptr) return 0;
  for (TPicture** image : {&e.workImage, &e.selectImage, &e.scratchImageA, &e.scratchImageB}) {
    TPicture* mirrored = mirror(*image, nullptr, 0);
    if (mirrored != nullptr) *image = mirrored;
  }
  return 0;
}

int ReditTurn(void* handle) {
  RasterEditState& e = Engine();
  const auto* record = static_cast<const reditTurn*>(handle);
  if (record == nullptr || e.workImage == nullptr || record->ANGLE == 0.0) return 0;
  if (!Finite({record->ANGLE})) return kReditOutOfMemory;
  ClearSelectionForWholeImage();
  rastUndoAbandonImage(e.workImage);
  rastUndoAbandonImage(e.selectImage);
  e.imagesExchanged = 1;
  // The cleared scratch images are made afresh after the turn whatever happens; let go of them
  // first so that they do not add to the turn's peak (the old and the turned picture at once).
  FreeScratchImages();
  TPicture* turned = rastRotateImage(e.workImage, record->ANGLE, nullptr, 0);
  const int status = turned != nullptr ? 0 : 27;
  if (turned != nullptr) e.workImage = turned;
  if (rastUndoProtectImage(e.workImage) == 0) return RasterEdit(kReditShutDown, nullptr);
  rastUndoDisableImage(e.workImage);
  if (MakeScratchImages() == 0) return RasterEdit(kReditShutDown, nullptr);
  return status;
}

int ReditInvert(void*) {
  RasterEditState& e = Engine();
  if (e.workImage == nullptr) return 0;
  rastUndoResetImage(e.workImage);
  rastUndoResetImage(e.selectImage);
  rastUndoEnableImage(e.workImage);
  ShowWith(e.workImage, e.bgColor, e.fgColor);
  rastUndoDisableImage(e.selectImage);
  rastClearImage(e.selectImage);
  rastClearImage(e.scratchImageA);
  rastClearImage(e.scratchImageB);
  rastNotImage(e.workImage);
  e.imagesExchanged = 1;
  ShowWith(e.workImage, e.fgColor, e.fgColor);
  return 0;
}

namespace {

// What an enlarged picture shows beyond its old size is white: a picture cut down earlier keeps
// its old pixels in the padding of its last tiles.
void WhitenBeyond(TPicture* image, double oldRows, double oldColumns) {
  GraphicsContext white{0, 0, 1};
  const double lastColumn = double(image->columns) - 1.0;
  const double lastRow = double(image->rows) - 1.0;
  if (lastColumn >= oldColumns) {
    const geoBox right{oldColumns, 0.0, lastColumn, lastRow};
    rastDrawFilledRectangle(image, &right, &white);
  }
  if (lastRow >= oldRows) {
    const geoBox below{0.0, oldRows, lastColumn, lastRow};
    rastDrawFilledRectangle(image, &below, &white);
  }
}

int EnlargeFailure() {
  if (OutOfMemory()) return kReditOutOfMemory;
  if (rastTestLastError(9) == 1) return kReditTooLarge;
  return kReditStepFailed;
}

// New size and content shift of the working image. A failing step leaves the working image at
// its old size and content, with scratch images to match.
int ReshapeWorkImage(double rows, double columns, double dx, double dy) {
  RasterEditState& e = Engine();
  TPicture*& w = e.workImage;
  const double oldRows = double(w->rows);
  const double oldColumns = double(w->columns);
  rastUndoDisableImage(w);
  const bool enlarge = rows > oldRows || columns > oldColumns;
  if (enlarge) {
    TPicture* larger = rastResizeImage(w, std::max(rows, oldRows), std::max(columns, oldColumns));
    if (larger == nullptr) return EnlargeFailure();
    w = larger;
    WhitenBeyond(w, oldRows, oldColumns);
  }
  if (dx != 0.0 || dy != 0.0) {
    TPicture* moved = rastTranslateImageData(w, dx, dy, 0);
    if (moved == nullptr) {
      const int status =
          rastTestLastError(19) == 1 || OutOfMemory() ? kReditOutOfMemory : kReditStepFailed;
      if (enlarge) {
        TPicture* back = rastResizeImage(w, oldRows, oldColumns);
        if (back != nullptr) w = back;
      }
      FreeScratchImages();
      if (MakeScratchImages() == 0) return RasterEdit(kReditShutDown, nullptr);
      return status;
    }
    w = moved;
  }
  FreeScratchImages();
  if (rows < double(w->rows) || columns < double(w->columns)) {
    TPicture* smaller = rastResizeImage(w, rows, columns);
    if (smaller == nullptr) {
      if (MakeScratchImages() == 0) return RasterEdit(kReditShutDown, nullptr);
      return kReditOutOfMemory;
    }
    w = smaller;
  }
  if (MakeScratchImages() == 0) return RasterEdit(kReditShutDown, nullptr);
  return 0;
}

}  // namespace

int ReditResize(void* handle) {
  RasterEditState& e = Engine();
  const auto* record = static_cast<const reditResize*>(handle);
  if (record == nullptr || e.workImage == nullptr) return 0;
  if (!(record->WIDTH > 0.0) || !(record->HEIGHT > 0.0)) return kReditInvalidSize;
  if (!Finite({record->ORIGIN.x, record->ORIGIN.y})) return kReditOutOfMemory;
  e.imagesExchanged = 1;
  return ReshapeWorkImage(record->HEIGHT, record->WIDTH, record->ORIGIN.x, record->ORIGIN.y);
}

int ReditCenter(void* handle) {
  RasterEditState& e = Engine();
  const auto* record = static_cast<const reditPoint*>(handle);
  if (record == nullptr || e.workImage == nullptr) return 0;
  if (!PointWithinReach(record->SOURCE)) return kReditOutOfMemory;
  const double rows = double(e.workImage->rows);
  const double columns = double(e.workImage->columns);
  const geoPoint p = record->SOURCE;
  const double h = std::max(p.y, rows - p.y);
  const double w = std::max(p.x, columns - p.x);
  const double dx = p.x >= columns / 2.0 ? 0.0 : 2.0 * w - columns;
  const double dy = p.y >= rows / 2.0 ? 0.0 : 2.0 * h - rows;
  e.imagesExchanged = 1;
  return ReshapeWorkImage(2.0 * h, 2.0 * w, dx, dy);
}

int ReditUndo(void*) {
  RasterEditState& e = Engine();
  if (e.workImage == nullptr) return 0;
  rastUndoToggleImage(e.workImage);
  rastUndoToggleImage(e.selectImage);
  std::swap(e.scratchImageA, e.scratchImageB);
  return 0;
}
