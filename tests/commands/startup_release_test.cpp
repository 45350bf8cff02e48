// Releasing every image and the raster side's start of a drawing: nothing stays active or open,
// the start-up's first part runs once per process (the start-up units remembered, the dialog
// file loaded).
#include "frame/dcl_dialogs.h"
#include "image/ism_state.h"
#include "image/drawing_startup.h"
#include "image/release_startup.h"
#include "platform/host/editor/file_search.h"
#include "tests/commands/edit_fixture.h"

namespace commands_startup_release_test {

namespace {

class StartupReleaseTest : public EditCommandTest {
 protected:
  void SetUp() override {
    EditCommandTest::SetUp();
    if (IsSkipped()) return;
    savedUnits_ = DefaultUnitsPerInch;
    savedDone_ = RasterStartupDone;
    savedAttach_ = DefaultImageRecord.attachDrawingFolderImages;
  }
  void TearDown() override {
    if (!IsSkipped()) {
      DefaultUnitsPerInch = savedUnits_;
      RasterStartupDone = savedDone_;
      DefaultImageRecord.attachDrawingFolderImages = savedAttach_;
    }
    EditCommandTest::TearDown();
  }

  static bool EngineHasNoPicture() {
    reditStatus status{};
    RasterEdit(REDIT_STATUS, &status);
    return status.WIDTH == 0 && status.HEIGHT == 0;
  }

 private:
  double savedUnits_ = 0;
  int savedDone_ = 0;
  std::int32_t savedAttach_ = 0;
};

TEST_F(StartupReleaseTest, ReleaseLeavesNoImageActiveAndTheEngineEmpty) {
  ASSERT_EQ(SlotCount, 1);
  ASSERT_FALSE(GetIsmState().imageId().isNull());
  EXPECT_EQ(ReleaseAllImages(), 1);
  EXPECT_EQ(SlotCount, 0);
  EXPECT_EQ(CurrentImageRecord, &DefaultImageRecord);
  EXPECT_TRUE(GetIsmState().imageId().isNull());
  EXPECT_TRUE(GetIsmState().imageDefId().isNull());
  EXPECT_TRUE(EngineHasNoPicture());
  // Releasing again changes nothing; the next image command activates an image anew.
  EXPECT_EQ(ReleaseAllImages(), 1);
  Reactivate();
  EXPECT_EQ(SlotCount, 1);
  EXPECT_TRUE(SamePixels(EnginePixels(), original));
}

TEST_F(StartupReleaseTest, TheFirstPartRunsOncePerProcess) {
  jovhost::SetSupportPath({JOV_SUPPORT_DIR});
  DefaultImageRecord.attachDrawingFolderImages = 0;
  // The process's first drawing finds no image open.
  ReleaseAllImages();
  RasterStartupDone = 0;
  DclFileId = -1;
  const double units = DefaultImageRecord.unitsPerInch;
  DefaultImageRecord.unitsPerInch = 25.4;
  EXPECT_EQ(InitDrawingRasterState(1), 1);
  EXPECT_EQ(RasterStartupDone, 1);
  EXPECT_GE(DclFileId, 0) << "the dialog file is loaded at the first start";
  EXPECT_DOUBLE_EQ(DefaultUnitsPerInch, 25.4);
  // Every start closes the images; the start-up units are not taken again.
  Reactivate();
  DclFileId = -1;
  DefaultImageRecord.unitsPerInch = 1;
  EXPECT_EQ(InitDrawingRasterState(0), 1);
  EXPECT_EQ(DclFileId, -1);
  EXPECT_DOUBLE_EQ(DefaultUnitsPerInch, 25.4);
  EXPECT_EQ(SlotCount, 0);
  EXPECT_TRUE(GetIsmState().imageId().isNull());
  EXPECT_TRUE(EngineHasNoPicture());
  // Closing images gives the default record its start-up units back.
  EXPECT_DOUBLE_EQ(DefaultImageRecord.unitsPerInch, 25.4);
  DefaultImageRecord.unitsPerInch = units;
}

}  // namespace

}  // namespace commands_startup_release_test
