/*
 * Manages the engine's working, selection and scratch images and the colour pair used to show
 * them. MakeScratchImages needs a working image as its model and gives the other three its size
 * and resolution. MaterialiseAllSelection carries out a pending select-all, and CommitSelection
 * joins the selection to the working image. CloseWorkImage frees the picture with its scratch
 * images, while ShutDownEngine keeps the working image and drops only its undo data.
 */
#include "raster/rastedit/redit_engine_steps.h"

#include <cstdlib>
#include <utility>

#include "raster/picture/booleans.h"
#include "raster/picture/undo_journal.h"
#include "raster/picture/uniformity.h"
#include "raster/rastedit/redit_answers.h"

namespace {

// Takes the pointer by reference and nulls it, so freeing twice does no harm.
void FreeImage(TPicture*& image) {
  if (image != nullptr) FreeTPicture(image);
  image = nullptr;
}

TPicture* MakeEmptyLike(TPicture* model) {
  return model != nullptr ? AllocRegisterTPicture(model) : nullptr;
}

void Clear(TPicture* image) {
  if (image != nullptr) ClearTPicture(image);
}

void SuspendRecording(TPicture* image) {
  if (image != nullptr) UndoDisableTPicture(image);
}

}  // namespace

void SetDisplayColors(std::int32_t first, std::int32_t second) {
  RasterEditState& e = Engine();
  e.colorPair[0] = first;
  e.colorPair[1] = second;
  // The pair is stored even while the display is off, ready for the next show; only the callback
  // is held back.
  if (e.displayOn == 1 && e.colorFunction != nullptr) e.colorFunction(first, second);
}

void SetModeColors() {
  const RasterEditState& e = Engine();
  if (e.selectMode == kSelectAdd) {
    SetDisplayColors(e.hlColor, e.fgColor);
  } else if (e.selectMode == kSelectRemove && e.speckleMode == 1 && e.speckleColor == 0) {
    SetDisplayColors(e.bgColor, e.fgColor);
  } else {
    SetDisplayColors(e.fgColor, e.fgColor);
  }
}

void FreeScratchImages() {
  RasterEditState& e = Engine();
  // The flag describes images that are about to go, so it falls with them.
  e.scratchImagesWhite = false;
  FreeImage(e.selectImage);
  FreeImage(e.scratchImageA);
  FreeImage(e.scratchImageB);
}

namespace {

bool FitsWorkImage(const TPicture* scratch, const TPicture* work) {
  return scratch != nullptr && scratch->rows == work->rows && scratch->columns == work->columns &&
         scratch->rowDpi == work->rowDpi && scratch->columnDpi == work->columnDpi;
}

// Scratch images that already have the working image's size and resolution are emptied rather
// than made again: making a page's three pictures costs as much as copying the page in.
bool EmptyFittingScratchImages() {
  RasterEditState& e = Engine();
  if (e.workImage == nullptr || !FitsWorkImage(e.selectImage, e.workImage) ||
      !FitsWorkImage(e.scratchImageA, e.workImage) || !FitsWorkImage(e.scratchImageB, e.workImage))
    return false;
  // As new: the selection image protected with recording suspended, the others unprotected.
  if (UndoProtectTPicture(e.selectImage) == 0) return false;
  UndoDisableTPicture(e.selectImage);
  UndoAbandonTPicture(e.scratchImageA);
  UndoAbandonTPicture(e.scratchImageB);
  // Clearing is skipped while the flag says the images are still empty. A flag left true over a
  // drawn image would let old pixels through.
  if (!e.scratchImagesWhite) {
    ClearTPicture(e.selectImage);
    ClearTPicture(e.scratchImageA);
    ClearTPicture(e.scratchImageB);
  }
  return true;
}

}  // namespace

int MakeScratchImages() {
  RasterEditState& e = Engine();
  if (EmptyFittingScratchImages()) {
    e.scratchImagesWhite = true;
    return 1;
  }
  // The old images are freed before the new ones are allocated, so both sets need not fit in
  // memory together.
  FreeScratchImages();
  e.selectImage = MakeEmptyLike(e.workImage);
  e.scratchImageA = MakeEmptyLike(e.workImage);
  e.scratchImageB = MakeEmptyLike(e.workImage);
  bool made = e.selectImage != nullptr && e.scratchImageA != nullptr &&
              e.scratchImageB != nullptr && UndoProtectTPicture(e.selectImage) != 0;
  if (made) UndoDisableTPicture(e.selectImage);
  // All three or none: one failed allocation frees the others as well.
  if (!made) FreeScratchImages();
  e.scratchImagesWhite = made;
  return made ? 1 : 0;
}

void CloseWorkImage() {
  RasterEditState& e = Engine();
  FreeScratchImages();
  FreeImage(e.workImage);
  std::free(e.fileAnnotation);
  e.fileAnnotation = nullptr;
  if (e.currentLayer != nullptr) {
    e.currentLayer->image = nullptr;
    e.currentLayer->annotation = nullptr;
  }
  e.fileFormat = 0;
}

int MaterialiseAllSelection() {
  RasterEditState& e = Engine();
  // Recording is suspended on both images even when no select-all is pending and the function
  // returns at once.
  SuspendRecording(e.workImage);
  SuspendRecording(e.selectImage);
  if (e.lastSelectCode != REDIT_ALL || e.lastUndone != 0) return 1;
  if (e.workImage == nullptr || e.selectImage == nullptr) return 1;
  // Remove mode keeps the true working image under selectImage.
  bool exchanged = e.selectMode == kSelectRemove;
  TPicture* trueWork = exchanged ? e.selectImage : e.workImage;
  TPicture* trueSelection = exchanged ? e.workImage : e.selectImage;
  // The first image receives the pixels: adding everything fills the selection from the working
  // image, removing everything returns the selection to it.
  if (e.lastSelectMode == kSelectAdd) return TPictureOrTPicture(trueSelection, trueWork, 1);
  if (e.lastSelectMode == kSelectRemove) return TPictureOrTPicture(trueWork, trueSelection, 1);
  return 1;
}

int CommitSelection() {
  RasterEditState& e = Engine();
  Clear(e.scratchImageA);
  Clear(e.scratchImageB);
  if (e.workImage == nullptr || e.selectImage == nullptr) return kReditOutOfMemory;
  // Joining with a white image would only copy the selection, so the pointers are swapped instead.
  // imagesExchanged tells ReditEndRasterize where the pixels went.
  if (IsAllWhiteTPicture(e.workImage)) {
    std::swap(e.workImage, e.selectImage);
    e.imagesExchanged = 1;
    return 0;
  }
  e.imagesExchanged = 0;
  if (e.scratchImageA != nullptr && e.scratchImageB != nullptr &&
      TPictureEqualsTPictureAndTPicture(e.scratchImageB, e.selectImage, e.workImage) != 0 &&
      TPictureOrTPicture(e.workImage, e.selectImage, 0) != 0 &&
      TPictureOrTPicture(e.scratchImageA, e.scratchImageB, 0) != 0)
    return 0;
  // The OR may already have been done; repeating it changes nothing, since 1 OR 1 is 1. The
  // scratch images are emptied so that no partial overlap remains.
  TPictureOrTPicture(e.workImage, e.selectImage, 1);
  Clear(e.scratchImageA);
  Clear(e.scratchImageB);
  return kReditOutOfMemory;
}

int ShutDownEngine() {
  RasterEditState& e = Engine();
  FreeImage(e.pasteImage);
  e.pasteInchesPerUnit = 1.0;
  FreeScratchImages();
  if (e.workImage != nullptr) {
    UndoResetTPicture(e.workImage);
    UndoAbandonTPicture(e.workImage);
  }
  e.shutDown = 1;
  return 1;
}

int TraceCheckpoint(const char*, int) { return 0; }
