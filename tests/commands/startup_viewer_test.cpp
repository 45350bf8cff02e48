// A drawing starts with the images a sibling image viewer left in the registry, and with nothing
// more when the viewer left none and the drawing-folder switch is off.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "frame/image_record.h"
#include "image/definition_entities.h"
#include "image/drawing_startup.h"
#include "image/release_startup.h"
#include "platform/host/editor/registry.h"
#include "tests/image/image_fixtures.h"

namespace commands_startup_viewer_test {

namespace {

class StartupViewerTest : public ImageDrawingTest {
 protected:
  void SetUp() override {
    ImageDrawingTest::SetUp();
    savedDone_ = RasterStartupDone;
    savedAttach_ = DefaultImageRecord.attachDrawingFolderImages;
    const char* state = std::getenv("JOV_STATE_DIR");
    hadState_ = state != nullptr;
    if (hadState_) savedState_ = state;
    std::filesystem::create_directories(stateDir_);
    setenv("JOV_STATE_DIR", stateDir_.c_str(), 1);
  }
  void TearDown() override {
    RasterStartupDone = savedDone_;
    DefaultImageRecord.attachDrawingFolderImages = savedAttach_;
    if (hadState_) setenv("JOV_STATE_DIR", savedState_.c_str(), 1);
    else unsetenv("JOV_STATE_DIR");
    std::filesystem::remove_all(stateDir_);
    ImageDrawingTest::TearDown();
  }

  static int BitonalDefinitions() {
    int bitonal = 0, other = 0;
    ZcDbObjectId first, second;
    IsmCountImageDefs(first, second, bitonal, other);
    return bitonal;
  }

 private:
  int savedDone_ = 0;
  std::int32_t savedAttach_ = 0;
  bool hadState_ = false;
  std::string savedState_;
  std::string stateDir_ = std::filesystem::temp_directory_path() / ("startup_state_" + std::to_string(getpid()));
};

TEST_F(StartupViewerTest, ADrawingStartsWithTheViewersImages) {
  RasterStartupDone = 1;
  DefaultImageRecord.attachDrawingFolderImages = 0;
  const int before = BitonalDefinitions();
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, L"Software\\JOV\\JOVFileViewer\\Images", 0, nullptr, 0, KEY_WRITE,
                            nullptr, &key, nullptr),
            ERROR_SUCCESS);
  const std::wstring file = ImageFixturePath("plan_a.tif");
  ASSERT_EQ(RegSetValueExW(key, L"Image1", 0, REG_SZ, reinterpret_cast<const BYTE*>(file.c_str()),
                           static_cast<DWORD>((file.size() + 1) * sizeof(wchar_t))),
            ERROR_SUCCESS);
  RegCloseKey(key);
  EXPECT_EQ(InitDrawingRasterState(0), 1);
  EXPECT_EQ(BitonalDefinitions(), before + 1);
  // Without a hand-over and with the drawing-folder switch off nothing more is attached.
  EXPECT_EQ(InitDrawingRasterState(0), 1);
  EXPECT_EQ(BitonalDefinitions(), before + 1);
}

}  // namespace

}  // namespace commands_startup_viewer_test
