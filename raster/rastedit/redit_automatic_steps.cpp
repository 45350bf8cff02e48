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

// The working image as it was before the cleaning with review, while the user reviews.
TPicture* PageBeforeReview = nullptr;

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

// The engine holds no selection any more.
void EndSelection() {
  RasterEditState& e = Engine();
  e.selectCount = 0;
  e.selecting = 0;
  e.selectMode = kSelectNone;
}

int RunAutomaticStep(int mode, AutomaticStep kind) {
  RasterEditState& e = Engine();
  if (e.workImage == nullptr) return 0;
  rastClearImage(e.scratchImageA);
  rastClearImage(e.scratchImageB);
  TraceCheckpoint(kBeforeLabels[kind], 2);
  const bool reviewed = kind == kCleanAndSelectStep;
  TPicture* input = e.workImage;
  if (reviewed) {
    ReditForgetPageBeforeReview();
    input = rastCopyImage(e.workImage);
    if (input == nullptr) return kReditOutOfMemory;
  }
  TPicture* page;
  if (kind == kDeskewStep) {
    page = ReditBackends().deskew(input, &e.lastDeskew);
  } else {
    // The cleaner answers its page also when it skipped a step for want of memory; it says so
    // only through the last error.
    rastClearLastError();
    page = ReditBackends().despeckle(input, e.selectImage, kind == kTextStep ? 16 : mode,
                                     &e.lastDeskew, &e.lastCleaning);
  }
  const bool skipped = kind != kDeskewStep && page != nullptr && rastGetLastError() == 1;
  // A copy the cleaner turned into a new page, or gave up, is ours to free.
  if (reviewed && page != input) rastFreeImage(input);
  bool ok = page != nullptr && FitToSelectionSize(page);
  if (ok && reviewed) {
    PageBeforeReview = e.workImage;
    e.workImage = page;
    ok = rastUndoProtectImage(e.workImage) != 0 && rastUndoDisableImage(e.workImage) != 0 &&
         rastAndNotImage(e.selectImage, e.workImage, 0) != 0;
    if (!ok) ReditRestorePageBeforeReview();
  } else if (reviewed) {
    // The page as it was is still the working image: what the cleaner put aside is a copy.
    if (page != nullptr) rastFreeImage(page);
    rastClearImage(e.selectImage);
  } else if (ok) {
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
    // Nothing is left selected: a selection still counted would make the next cancel, the one
    // that starts JUNDO too, throw away the undo of whatever change came after this step.
    rastClearImage(e.selectImage);
    EndSelection();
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

CleaningTally ReditLastCleaning() { return Engine().lastCleaning; }

int ReditAutoClean(void* handle) {
  if (ReditBackends().despeckle == nullptr) return reditHandlerNotBuilt(handle);
  return RunAutomaticStep(CleanMode(handle), kCleanStep);
}

int ReditAutoCleanIop(void* handle) {
  if (ReditBackends().despeckle == nullptr) return reditHandlerNotBuilt(handle);
  return RunAutomaticStep(CleanMode(handle), kCleanAndSelectStep);
}

bool ReditRestorePageBeforeReview() {
  if (PageBeforeReview == nullptr) return false;
  RasterEditState& e = Engine();
  rastFreeImage(e.workImage);
  e.workImage = PageBeforeReview;
  PageBeforeReview = nullptr;
  rastClearImage(e.selectImage);
  rastClearImage(e.scratchImageA);
  rastClearImage(e.scratchImageB);
  EndSelection();
  ShowWith(e.workImage, e.fgColor, e.fgColor);
  return true;
}

void ReditForgetPageBeforeReview() {
  if (PageBeforeReview == nullptr) return;
  rastFreeImage(PageBeforeReview);
  PageBeforeReview = nullptr;
}

int ReditTextExtract(void* handle) {
  if (ReditBackends().despeckle == nullptr) return reditHandlerNotBuilt(handle);
  return RunAutomaticStep(16, kTextStep);
}
