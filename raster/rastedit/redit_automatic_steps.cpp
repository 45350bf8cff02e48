#include "raster/rastedit/redit_automatic_steps.h"

#include <cstdio>
#include <cstring>

#include "raster/draw/edge_image.h"
#include "raster/picture/ppicture.h"
#include "raster/picture/row_access.h"
#include "raster/rastedit/command_undo.h"
#include "raster/rastedit/conversion_footprint.h"
#include "raster/rastedit/redit_answers.h"
#include "raster/rastedit/redit_backends.h"
#include "raster/rastedit/redit_dispatch.h"
#include "raster/rastedit/redit_display.h"
#include "raster/rastedit/redit_handler_steps.h"
#include "raster/rastedit/redit_raster_files.h"
#include "raster/rastedit/redit_transforms.h"

void ReplaceWorkImage(TPicture* page) {
  RasterEditState& e = Engine();
  if (page != e.workImage) {
    rastUndoAbandonImage(e.workImage);
    rastFreeImage(e.workImage);
    e.workImage = page;
  }
}

namespace {

enum AutomaticStep { kDeskewStep = 0, kCleanAndSelectStep = 1, kCleanStep = 2, kTextStep = 4 };

const char* const kBeforeLabels[] = {"Before AutoDeskew", "Before AutoCleanIOP",
                                     "Before AutoDespeckle", "", "Before TextExtract"};
const char* const kAfterLabels[] = {"After AutoDeskew", "After AutoCleanIOP", "After AutoDespeckle",
                                    "", "After TextExtract"};

// A page that came back at another size is given the selection image's size again.
bool FitToSelectionSize(TPicture*& page) {
  RasterEditState& e = Engine();
  const TPicture* s = e.selectImage;
  if (page->rows == s->rows && page->columns == s->columns) return true;
  TPicture* resized = rastResizeImage(page, double(s->rows), double(s->columns));
  if (resized == nullptr) return false;
  // A page cleaned in place is the working image, which the resizing has just replaced.
  if (page == e.workImage) e.workImage = resized;
  page = resized;
  return true;
}

int RunAutomaticStep(int mode, AutomaticStep kind) {
  RasterEditState& e = Engine();
  if (e.workImage == nullptr) return 0;
  rastClearImage(e.scratchImageA);
  rastClearImage(e.scratchImageB);
  TraceCheckpoint(kBeforeLabels[kind], 2);
  TPicture* page;
  if (kind == kDeskewStep) {
    page = ReditBackends().deskew(e.workImage, &e.lastDeskew);
  } else {
    // The cleaner answers its page also when it skipped a step for want of memory; it says so
    // only through the last error.
    rastClearLastError();
    page = ReditBackends().despeckle(e.workImage, e.selectImage, kind == kTextStep ? 16 : mode,
                                     &e.lastDeskew);
  }
  const bool skipped = kind != kDeskewStep && page != nullptr && rastGetLastError() == 1;
  bool ok = page != nullptr && FitToSelectionSize(page);
  if (ok) {
    ReplaceWorkImage(page);
    ReditGiveUpUndoAside();
    ok = rastUndoProtectImage(e.workImage) != 0 && rastUndoDisableImage(e.workImage) != 0 &&
         rastAndNotImage(e.selectImage, e.workImage, 0) != 0;
  } else if (page != nullptr && page != e.workImage) {
    rastFreeImage(page);
  }
  TraceCheckpoint(kAfterLabels[kind], 2);
  if (!ok) {
    // What the step had put aside goes back, so that the page loses nothing, and is shown again:
    // the deskew's clearing took it off the display.
    rastOrImage(e.workImage, e.selectImage, 0);
    rastClearImage(e.selectImage);
    ShowWith(e.workImage, e.fgColor, e.fgColor);
    return kReditOutOfMemory;
  }
  e.cutMode = 1;
  e.selectMode = kSelectAdd;
  e.lastShown = e.selectImage;
  e.selectCount = 1;
  e.speckleMode = 0;
  rastPackWhiteImage(e.workImage);
  ShowWith(e.workImage, e.fgColor, e.fgColor);
  if (kind == kCleanAndSelectStep || kind == kTextStep) {
    ShowWith(e.selectImage, e.hlColor, e.fgColor);
  } else {
    rastClearImage(e.selectImage);
  }
  return skipped ? 27 : 0;
}

int CleanMode(void* handle) {
  const auto* record = static_cast<const reditClean*>(handle);
  return record != nullptr ? record->MODE : 0;
}

}  // namespace

int ReditAutoDeskew(void* handle) {
  if (ReditBackends().deskew == nullptr) return reditHandlerNotBuilt(handle);
  return RunAutomaticStep(0, kDeskewStep);
}

DeskewVerdict ReditLastDeskew() { return Engine().lastDeskew; }

int ReditAutoClean(void* handle) {
  if (ReditBackends().despeckle == nullptr) return reditHandlerNotBuilt(handle);
  return RunAutomaticStep(CleanMode(handle), kCleanStep);
}

int ReditAutoCleanIop(void* handle) {
  if (ReditBackends().despeckle == nullptr) return reditHandlerNotBuilt(handle);
  return RunAutomaticStep(CleanMode(handle), kCleanAndSelectStep);
}

int ReditTextExtract(void* handle) {
  if (ReditBackends().despeckle == nullptr) return reditHandlerNotBuilt(handle);
  return RunAutomaticStep(16, kTextStep);
}
