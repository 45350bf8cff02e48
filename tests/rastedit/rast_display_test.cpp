#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "raster/rastedit/rast_display.h"
#include "raster/picture/rast_error.h"
#include "raster/rastedit/rast_images.h"
#include "raster/picture/scratch_heap.h"
#include "tests/picture/heap_checked_test.h"
#include "tests/support/picture_model.h"

namespace rastedit_rast_display_test {

namespace {

class RastDisplay : public HeapCheckedTest {
 protected:
  RastScratchScope scratch_;
};

// What the callbacks saw.
struct Canvas {
  BitPicture picture;
  std::vector<std::int32_t> runs;
  std::uint32_t row = 0;
  std::vector<int> started;
  int ended = 0;
  int startAnswer = 1, endAnswer = 1;
};

int Start(void* context, int rowOffset, int columnOffset, int rows, int columns) {
  auto* canvas = static_cast<Canvas*>(context);
  canvas->started = {rowOffset, columnOffset, rows, columns};
  return canvas->startAnswer;
}

int End(void* context) {
  auto* canvas = static_cast<Canvas*>(context);
  ++canvas->ended;
  return canvas->endAnswer;
}

std::int32_t* Row(void* context) {
  auto* canvas = static_cast<Canvas*>(context);
  for (std::size_t i = 0; canvas->runs[i] != -1; i += 2)
    for (std::int32_t x = canvas->runs[i]; x < canvas->runs[i + 1]; ++x)
      canvas->picture.set(std::uint32_t(x), canvas->row, 1);
  ++canvas->row;
  return canvas->runs.data();
}

Canvas* lineCanvas = nullptr;
void Segment(std::int32_t first, std::int32_t last, std::int32_t row) {
  for (std::int32_t x = first; x <= last; ++x) lineCanvas->picture.set(std::uint32_t(x), std::uint32_t(row), 1);
}

}  // namespace

TEST_F(RastDisplay, DeliversTheWindowRowByRow) {
  std::mt19937 random(41);
  const BitPicture model = RandomBlockPicture(64, 96, random);
  TPicture* image = MakePicture(model);
  // The far edges may equal the image's size.
  geoBox window{0, 0, 96, 64};
  // Runs come in canvas columns, after the column offset.
  auto show = [&](Canvas& canvas, int columnOffset) {
    canvas.picture = BitPicture(64, 96 + std::uint32_t(columnOffset));
    canvas.runs.assign(96 + std::size_t(columnOffset) + 5, -1);
    canvas.row = 0;
    return rastDisplayImage(image, &canvas, Start, End, canvas.runs.data(), Row, nullptr, nullptr,
                            columnOffset, 0, 96, 64, &window);
  };
  Canvas canvas;
  ASSERT_EQ(show(canvas, 0), 1);
  EXPECT_EQ(canvas.picture, model);
  EXPECT_EQ(canvas.started, (std::vector<int>{0, 0, 64, 96}));
  EXPECT_EQ(canvas.ended, 1);
  Canvas shifted;
  ASSERT_EQ(show(shifted, 8), 1);
  EXPECT_EQ(shifted.started, (std::vector<int>{0, 8, 64, 96}));
  BitPicture want(64, 104);
  for (std::uint32_t y = 0; y < 64; ++y)
    for (std::uint32_t x = 0; x < 96; ++x) want.set(x + 8, y, model.at(x, y));
  EXPECT_EQ(shifted.picture, want);

  // A refusing start callback ends the call before any row; a refusing end callback fails it.
  Canvas refused;
  refused.startAnswer = 0;
  EXPECT_EQ(show(refused, 0), 0);
  EXPECT_EQ(refused.row, 0u);
  refused.startAnswer = 1;
  refused.endAnswer = 0;
  EXPECT_EQ(show(refused, 0), 0);
  EXPECT_EQ(refused.row, 64u);

  // Line drawing: every black run as a segment.
  Canvas lines;
  lines.picture = BitPicture(64, 96);
  lineCanvas = &lines;
  ASSERT_EQ(rastDisplayImageAsLineDraw(image, Segment, 0, 0, 96, 64, &window), 1);
  EXPECT_EQ(lines.picture, model);
  rastFreeImage(image);
}

TEST_F(RastDisplay, ChecksInOrder) {
  TPicture* image = rastAllocImage(32, 40);
  std::int32_t runs[64];
  std::uint32_t words[8];
  geoBox inside{0, 0, 40, 32}, outside{0, 0, 41, 32};
  auto display = [&](std::int32_t* runBuffer, SlineRowCallback runCallback,
                     std::uint32_t* bitmapBuffer, BitmapRowCallback bitmapCallback,
                     const geoBox* window) {
    return rastDisplayImage(image, nullptr, nullptr, nullptr, runBuffer, runCallback,
                            bitmapBuffer, bitmapCallback, 0, 0, 40, 32, window);
  };
  auto bitmapRow = [](void*) -> std::uint32_t* { return nullptr; };
  ErrorCapture capture;
  EXPECT_EQ(display(runs, Row, nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(RastLastError, 6);
  EXPECT_EQ(display(runs, nullptr, words, nullptr, &inside), 0);
  EXPECT_EQ(RastLastError, 6);
  EXPECT_EQ(display(nullptr, Row, nullptr, nullptr, &inside), 0);
  EXPECT_EQ(RastLastError, 6);
  EXPECT_EQ(display(nullptr, nullptr, nullptr, bitmapRow, &inside), 0);
  EXPECT_EQ(RastLastError, 6);
  EXPECT_EQ(display(runs, Row, nullptr, nullptr, &outside), 0);
  EXPECT_TRUE(capture.reported(8, "rastDisplayImage"));
  EXPECT_EQ(rastDisplayImageAsLineDraw(image, Segment, 0, 0, 40, 32, &outside), 0);
  EXPECT_TRUE(capture.reported(8, "rastDisplayImageAsLineDraw"));
  EXPECT_EQ(rastDisplayImageAsBitmap(image, 0, 0, words), 0);
  EXPECT_TRUE(capture.reported(10, "rastDisplayImageAsBitmap"));
  EXPECT_EQ(rastDisplayImageAsBitmap(image, 0, 0, nullptr), 0);
  EXPECT_TRUE(capture.reported(6, "rastDisplayImageAsBitmap"));
  rastFreeImage(image);
}

}  // namespace rastedit_rast_display_test
