// Every command code with a null record, with and without an image and in selection mode: no
// crash, and the picture keeps its pixels.
#include <gtest/gtest.h>

#include "tests/rastedit/redit_scenario_support.h"

namespace {

using namespace scenario;

BitPicture Content() {
  BitPicture picture(48, 80);
  FillBox(picture, 5, 5, 30, 20);
  FillBox(picture, 50, 30, 70, 40);
  return picture;
}

TEST(RobustnessScenario, EveryCodeWithoutARecordLeavesThePictureWhole) {
  for (int code = 0; code <= 114; ++code) {
    if (code == kReditShutDown) continue;
    ResetEngine();
    EXPECT_GE(RasterEdit(code, nullptr), 0) << "no image, code " << code;

    ResetEngine();
    OpenLayer(0, Content());
    RasterEdit(code, nullptr);
    if (code != REDIT_CLOSE && code != REDIT_INVERT && code != REDIT_ERASE) {
      EXPECT_TRUE(Same(EnginePicture(), Content())) << "code " << code;
    }

    ResetEngine();
    OpenLayer(0, Content());
    ASSERT_EQ(SelectWindow(0, 0, 40, 25), 0);
    RasterEdit(code, nullptr);
    if (code != REDIT_CLOSE && code != REDIT_INVERT && code != REDIT_ERASE) {
      EXPECT_TRUE(Same(EnginePicture(), Content())) << "selecting, code " << code;
    }
  }
  ResetEngine();
}

}  // namespace
