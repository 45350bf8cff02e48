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
#include "tests/frame/frame_fixtures.h"

namespace image_engine_wrappers_test {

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
  if (std::system("command -v tiffinfo > /dev/null") != 0)
    GTEST_SKIP() << "tiffinfo is not installed: the written file cannot be checked";
  ASSERT_EQ(ReditDrawLine(10, 20, 100, 20, 1), 0);
  EXPECT_EQ(ReditBoundsNonEmpty(), 0) << "drawing selects nothing";
  char folder[] = "/tmp/wrappersXXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  const std::string path = std::string(folder) + "/line.tif";
  ASSERT_EQ(ReditSaveFormat10(path.c_str()), 0);
  EXPECT_EQ(std::system(("tiffinfo " + path + " > /dev/null 2>&1").c_str()), 0);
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

std::vector<bool> ReadRow(std::int32_t row, int width) {
  std::vector<std::uint32_t> words((width + 31) / 32);
  reditRowWords record{row, words.data()};
  EXPECT_EQ(RasterEdit(kReditReadRowWords, &record), 0);
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(words.data());
  std::vector<bool> pixels(width);
  for (int c = 0; c < width; ++c) pixels[c] = (bytes[c / 8] >> (7 - c % 8)) & 1;
  return pixels;
}

TEST_F(EngineWrappers, BitRowDrawsEveryRunOfSetBits) {
  // Runs inside a byte, across a byte boundary, ended by a zero byte, and open at the end.
  const std::uint8_t bytes[] = {0b01100001, 0b11000000, 0xFF, 0x00, 0b00000011};
  ASSERT_EQ(ReditBeginRasterize(), 0);
  EXPECT_EQ(ReditDrawBitRow(30, 40, bytes), 1);
  ASSERT_EQ(ReditEndRasterize(), 0);
  const std::vector<bool> pixels = ReadRow(30, 400);
  for (int c = 0; c < 48; ++c) {
    const bool expected = (c >= 1 && c <= 2) || (c >= 7 && c <= 9) || (c >= 16 && c <= 23) ||
                          (c >= 38 && c <= 39);
    EXPECT_EQ(pixels[c], expected) << "column " << c;
  }
}

TEST_F(EngineWrappers, TracedRunsPrintOnlyTheFirst500) {
  TranscriptCapture transcript;
  ASSERT_EQ(ReditBeginRasterize(), 0);
  for (int i = 0; i < 501; ++i) EXPECT_EQ(ReditDrawRunTraced(5, 3, 9), 1);
  ASSERT_EQ(ReditEndRasterize(), 0);
  const std::string text = transcript.take();
  size_t count = 0;
  for (size_t at = text.find("Row: 5,  3 - 9  \n"); at != std::string::npos;
       at = text.find("Row: 5,  3 - 9  \n", at + 1))
    ++count;
  EXPECT_EQ(count, 500u);
  EXPECT_TRUE(ReadRow(5, 400)[9]);
  EXPECT_FALSE(ReadRow(5, 400)[10]);
}

TEST_F(EngineWrappers, WindowZoomsClipAndRedraw) {
  struct Rows {
    std::int32_t buffer[512] = {};
    int count = 0;
  } rows;
  ASSERT_EQ(ReditInstallDisplay(
                0, rows.buffer, &rows, [](std::int32_t, std::int32_t) {}, nullptr,
                [](void* context) -> std::int32_t* {
                  auto* seen = static_cast<Rows*>(context);
                  ++seen->count;
                  return seen->buffer;
                },
                nullptr),
            0);
  EXPECT_EQ(ReditZoomWindowRedraw(0, geoPoint{-10, -10}, geoPoint{1000, 1000}, 20, 40), 0);
  EXPECT_GT(rows.count, 0) << "a full redraw reaches the row callback";
  EXPECT_EQ(ReditZoomWindowForeground(0, 0, 0, 100, 100, 20, 20), 0);
  EXPECT_EQ(ReditZoomWindowHighlight(0, geoPoint{0, 0}, geoPoint{50, 50}, 20, 20), 0);
  EXPECT_EQ(ReditInstallLineDrawAndZoomWindow(0, geoBox{0, 0, 400, 200}, 10, 20), 0);
  ReditResetFunctions();
}

TEST_F(EngineWrappers, CalsGroup4SaveLoadsBack) {
  ASSERT_EQ(ReditDrawLine(10, 20, 100, 20, 1), 0);
  char folder[] = "/tmp/wrappersXXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  const std::string path = std::string(folder) + "/line.cg4";
  ASSERT_EQ(ReditSaveFormat6(path.c_str()), 0);
  ReditCloseLayer();
  ASSERT_EQ(ReditLoadLayerZero(path.c_str()), 0);
  EXPECT_EQ(EngineStatus().WIDTH, 400);
  EXPECT_TRUE(ReadRow(20, 400)[55]);
  std::remove(path.c_str());
  rmdir(folder);
}

}  // namespace

}  // namespace image_engine_wrappers_test
