#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

#include "image/engine_wrappers.h"
#include "raster/rastedit/raster_edit.h"
#include "raster/rastedit/redit_codes.h"
#include "raster/rastedit/redit_records.h"

namespace {

reditStatus EngineStatus() {
  reditStatus status{};
  EXPECT_EQ(RasterEdit(REDIT_STATUS, &status), 0);
  return status;
}

class EngineWrappers : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(ReditCreateLayer(0, 400, 200, 200, 200), 0); }
  void TearDown() override { ReditCloseLayer(); }
};

TEST_F(EngineWrappers, FitAspectKeepsTheLongerSide) {
  struct Case {
    double width, height, fittedWidth, fittedHeight;
  } cases[] = {{100, 100, 100, 50}, {100, 10, 20, 10}, {300, 150, 300, 150}};
  for (const Case& c : cases) {
    double width = c.width, height = c.height;
    ReditFitAspect(0, width, height);
    EXPECT_EQ(width, c.fittedWidth) << c.width << " x " << c.height;
    EXPECT_EQ(height, c.fittedHeight) << c.width << " x " << c.height;
  }
}

TEST_F(EngineWrappers, LowResolutionBecomes300) {
  EXPECT_EQ(ReditFixLowResolution(), 0);
  EXPECT_EQ(EngineStatus().ROW_DPI, 200);
  ASSERT_EQ(ReditResetDpi(8, 8), 0);
  EXPECT_EQ(ReditFixLowResolution(), 0);
  EXPECT_EQ(EngineStatus().ROW_DPI, 300);
  EXPECT_EQ(EngineStatus().COLUMN_DPI, 300);
}

TEST_F(EngineWrappers, SavedTiffLoadsBackIntoLayerZero) {
  ASSERT_EQ(ReditDrawLine(10, 20, 100, 20, 1), 0);
  EXPECT_EQ(ReditBoundsNonEmpty(), 0) << "drawing selects nothing";
  char folder[] = "/tmp/wrappersXXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  const std::string path = std::string(folder) + "/line.tif";
  ASSERT_EQ(ReditSaveFormat10(path.c_str()), 0);
  if (std::system("command -v tiffinfo > /dev/null") == 0) {
    EXPECT_EQ(std::system(("tiffinfo " + path + " > /dev/null 2>&1").c_str()), 0);
  }
  ReditCloseLayer();
  ASSERT_EQ(ReditLoadLayerZero(path.c_str()), 0);
  const reditStatus status = EngineStatus();
  EXPECT_EQ(status.WIDTH, 400);
  EXPECT_EQ(status.HEIGHT, 200);
  std::vector<std::uint32_t> words(13);
  reditRowWords row{20, words.data()};
  ASSERT_EQ(RasterEdit(kReditReadRowWords, &row), 0);
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(words.data());
  for (int c : {10, 55, 100}) EXPECT_TRUE((bytes[c / 8] >> (7 - c % 8)) & 1) << c;
  EXPECT_FALSE((bytes[0] >> 7) & 1);
  std::remove(path.c_str());
  rmdir(folder);
}

}  // namespace
