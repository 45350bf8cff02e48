/*
 * Keeps the pixels accounted for while they are divided between the working and selection images
 * of the shared engine state. In remove mode the two references stand exchanged, so the steps that
 * open or end a selection exchange them back and reset the mode together, or a later step would
 * exchange them a second time. The remaining helpers split a selection, check coordinates and copy
 * or remake images.
 */
#include "raster/rastedit/redit_handler_steps.h"

#include <cmath>
#include <utility>

namespace {

// The new image is made before the old one is freed, so a failure leaves the scratch image as it
// was.
bool RemakeScratchImage(TPicture*& image) {
  RasterEditState& e = Engine();
  TPicture* made = rastAllocRegisterImage(e.workImage);
  if (made == nullptr) return false;
  if (image != nullptr) rastFreeImage(image);
  image = made;
  return true;
}

}  // namespace

void ExchangeWorkAndSelection() {
  RasterEditState& e = Engine();
  std::swap(e.workImage, e.selectImage);
}

bool BeginSelectionEdit() {
  RasterEditState& e = Engine();
  e.selecting = 0;
  if (e.selectCount <= 0 || e.workImage == nullptr) return false;
  MaterialiseAllSelection();
  if (e.selectMode == kSelectRemove) {
    ExchangeWorkAndSelection();
    e.selectMode = kSelectNone;
  }
  return true;
}

void MergePendingSelection() {
  RasterEditState& e = Engine();
  if (e.workImage == nullptr || e.selectImage == nullptr) return;
  // A white selection image that neither the whole-picture selection fills nor the exchange
  // below makes the working image has nothing to give back.
  const bool nothingSelected =
      e.scratchImagesWhite && e.lastSelectCode != REDIT_ALL && e.selectMode != kSelectRemove;
  // This step and the exchange below come after the test above, because the exchange resets the
  // mode that the test reads.
  MaterialiseAllSelection();
  if (e.selectMode == kSelectRemove) {
    ExchangeWorkAndSelection();
    e.selectMode = kSelectNone;
  }
  rastUndoDisableImage(e.workImage);
  rastUndoDisableImage(e.selectImage);
  if (nothingSelected) return;
  // With 1 the pixels move and leave the selection image; should that fail, the plain union with 0
  // still brings them into the working image.
  if (rastOrImage(e.workImage, e.selectImage, 1) == 0) rastOrImage(e.workImage, e.selectImage, 0);
}

void ReturnSelectedPixels() {
  RasterEditState& e = Engine();
  if (e.workImage == nullptr || e.selectImage == nullptr) return;
  if (e.selectMode == kSelectRemove) {
    ExchangeWorkAndSelection();
    e.selectMode = kSelectNone;
  }
  rastOrImage(e.workImage, e.selectImage, 0);
  if (e.entityPick == 1) rastOrImage(e.workImage, e.scratchImageA, 0);
}

int ReturnSelectedOutside(TPicture* selection, TPicture* work, TPicture* kept) {
  TPicture* outside = rastCopyImage(selection);
  if (outside == nullptr) return 0;
  // The work picture gains the pixels before the selection loses them, so a failure between the
  // steps leaves them in both. With selected pixels 1, 2, 3 and kept 2, outside becomes 1, 3, the
  // work picture gains those and the selection is left with 2.
  const bool done = rastAndNotImage(outside, kept, 0) != 0 && rastOrImage(work, outside, 0) != 0 &&
                    rastAndNotImage(selection, outside, 0) != 0;
  rastFreeImage(outside);
  return done ? 1 : 0;
}

bool Finite(std::initializer_list<double> values) {
  for (const double value : values) {
    if (!std::isfinite(value)) return false;
  }
  return true;
}

bool PointWithinReach(const geoPoint& point) {
  constexpr double kReach = 1e9;
  // A NaN coordinate fails these comparisons, so it is refused without a separate test.
  return point.x >= -kReach && point.x <= kReach && point.y >= -kReach && point.y <= kReach;
}

bool RemakeScratchImageA() { return RemakeScratchImage(Engine().scratchImageA); }

bool RemakeScratchImageB() { return RemakeScratchImage(Engine().scratchImageB); }

TPicture* CopyImageWindow(TPicture* image, const geoBox& window) {
  // Columns 10 to 19 give a width of 10 and an exclusive far edge of 20, so the scale stays one to
  // one.
  const geoBox exclusive{window.xmin, window.ymin, window.xmax + 1.0, window.ymax + 1.0};
  return rastScaleImageWindow(image, window.xmax - window.xmin + 1.0,
                              window.ymax - window.ymin + 1.0, &exclusive);
}
