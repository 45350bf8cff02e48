// The frame's calls into the image layer: a call the image layer never registered says what was
// not done, instead of the save or removal silently not happening.
#include <gtest/gtest.h>

#include <string>

#include "frame/image_layer_calls.h"
#include "image/detach_image.h"
#include "image/modified_image_save.h"
#include "tests/frame/frame_fixtures.h"

namespace frame_image_layer_calls_test {

namespace {

// Takes the image layer's registrations away for one test and puts them back after it.
class UnregisteredImageLayer {
 public:
  UnregisteredImageLayer() {
    RegisterStagedImageSaves(nullptr, nullptr, nullptr);
    RegisterSaveImagesOnClose(nullptr);
    RegisterRemoveImageDef(nullptr);
  }
  ~UnregisteredImageLayer() {
    RegisterStagedImageSaves(IsmStageModifiedImages, IsmCommitStagedImages, IsmDropStagedImages);
    RegisterSaveImagesOnClose(IsmSaveImagesOnClose);
    RegisterRemoveImageDef(IsmRemoveImageDefByName);
  }
};

TEST(ImageLayerCalls, AnUnregisteredCallPrintsAnInternalErrorAndAnswersZero) {
  TranscriptCapture transcript;
  UnregisteredImageLayer unregistered;
  const std::string notSaved =
      "\nInternal error: the image layer has not registered this step with the frame; modified "
      "images were not saved.\n";
  EXPECT_EQ(StageModifiedImages(), 0);
  EXPECT_EQ(transcript.take(), notSaved);
  EXPECT_EQ(CommitStagedImages(), 0);
  EXPECT_EQ(transcript.take(), notSaved);
  EXPECT_EQ(SaveImagesOnClose(1), 0);
  EXPECT_EQ(transcript.take(), notSaved);
  EXPECT_EQ(RemoveImageDefByName(L"plan"), 0);
  EXPECT_EQ(transcript.take(),
            "\nInternal error: the image layer has not registered this step with the frame; the "
            "image definition was not removed.\n");
}

}  // namespace

}  // namespace frame_image_layer_calls_test
