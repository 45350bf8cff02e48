#include "frame/image_layer_calls.h"

#include "platform/host/editor/command_line.h"

namespace {

// Constant-initialised, so they are null before any registering constant runs.
SaveImagesOnCloseCall saveImagesOnClose = nullptr;
RemoveImageDefCall removeImageDef = nullptr;
StageModifiedImagesCall stageModifiedImages = nullptr;
CommitStagedImagesCall commitStagedImages = nullptr;
DropStagedImagesCall dropStagedImages = nullptr;
constexpr int kImageLayerSteps = static_cast<int>(ImageLayerStep::kLast) + 1;
ImageLayerStepCall imageLayerSteps[kImageLayerSteps] = {};

int ReportMissing(const wchar_t* notDone) {
  zcutPrintf(L"\nInternal error: the image layer has not registered this step with the frame; %ls.\n", notDone);
  return 0;
}

}  // namespace

bool RegisterSaveImagesOnClose(SaveImagesOnCloseCall call) {
  saveImagesOnClose = call;
  return true;
}

bool RegisterRemoveImageDef(RemoveImageDefCall call) {
  removeImageDef = call;
  return true;
}

int SaveImagesOnClose(int ask) {
  if (saveImagesOnClose == nullptr) return ReportMissing(L"modified images were not saved");
  return saveImagesOnClose(ask);
}

int RemoveImageDefByName(const wchar_t* key) {
  if (removeImageDef == nullptr) return ReportMissing(L"the image definition was not removed");
  return removeImageDef(key);
}

bool RegisterStagedImageSaves(StageModifiedImagesCall stage, CommitStagedImagesCall commit,
                              DropStagedImagesCall drop) {
  stageModifiedImages = stage;
  commitStagedImages = commit;
  dropStagedImages = drop;
  return true;
}

int StageModifiedImages() {
  if (stageModifiedImages == nullptr) return ReportMissing(L"modified images were not saved");
  return stageModifiedImages();
}

int CommitStagedImages() {
  if (commitStagedImages == nullptr) return ReportMissing(L"modified images were not saved");
  return commitStagedImages();
}

// Nothing was staged without the image layer, so there is nothing to remove.
void DropStagedImages() {
  if (dropStagedImages != nullptr) dropStagedImages();
}

bool RegisterImageLayerSteps(std::initializer_list<ImageLayerStepRegistration> steps) {
  for (const ImageLayerStepRegistration& registration : steps) {
    imageLayerSteps[static_cast<int>(registration.step)] = registration.call;
  }
  return true;
}

int RunImageLayerStep(ImageLayerStep step) {
  const ImageLayerStepCall call = imageLayerSteps[static_cast<int>(step)];
  if (call == nullptr) return ReportMissing(L"an image step was not run");
  return call();
}
