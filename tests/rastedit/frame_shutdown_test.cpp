#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "raster/rastedit/raster_edit.h"
#include "raster/rastedit/redit_state.h"
#include "tests/support/temp_file.h"

namespace rastedit_frame_shutdown_test {

namespace {

// After the shut-down the engine keeps what it has and still reports and saves it, but makes
// nothing new.
TEST(FrameShutDown, SaveAndStatusStillServeTheImageLeftWhileCreateIsRefused) {
  reditCreate create{300, 200, 200, 200};
  ASSERT_EQ(RasterEdit(REDIT_CREATE, &create), 0);
  ASSERT_EQ(RasterEdit(kReditShutDown, nullptr), 1);

  reditCreate other{50, 40, 100, 100};
  EXPECT_EQ(RasterEdit(REDIT_CREATE, &other), 1) << "a refused create reports the shut-down";
  reditStatus status{};
  EXPECT_EQ(RasterEdit(REDIT_STATUS, &status), 0);
  EXPECT_EQ(status.WIDTH, 300.0) << "the first image is still the working image";
  EXPECT_EQ(status.HEIGHT, 200.0);

  TempFile file(".tif");
  reditSave save{};
  std::strcpy(save.FN, file.path().c_str());
  save.FMT = 10;
  EXPECT_EQ(RasterEdit(REDIT_SAVE, &save), 0);
  std::vector<std::uint8_t> bytes = ReadFileBytes(file.path());
  ASSERT_GT(bytes.size(), 8u);
  EXPECT_TRUE((bytes[0] == 'I' && bytes[1] == 'I' && bytes[2] == 42) ||
              (bytes[0] == 'M' && bytes[1] == 'M' && bytes[3] == 42))
      << "a TIFF file";

  EXPECT_EQ(RasterEdit(REDIT_CLOSE, nullptr), 0) << "closing is still served";
  EXPECT_EQ(Engine().workImage, nullptr);
  Engine() = RasterEditState{};
}

}  // namespace

}  // namespace rastedit_frame_shutdown_test
