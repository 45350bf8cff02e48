// What the engine's scenario tests share: a fresh engine per test, a layer opened with given
// pixels, and a display canvas that records what the display callbacks painted, colour by
// colour, the way the application pastes the runs into its own image.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "raster/picture/tpicture.h"
#include "raster/rastedit/rast_booleans.h"
#include "raster/picture/rast_error.h"
#include "raster/rastedit/raster_edit.h"
#include "raster/rastedit/redit_backends.h"
#include "raster/rastedit/redit_state.h"
#include "tests/support/picture_model.h"

namespace scenario {

// Colour numbers the tests give the engine; 0 is also what an untouched canvas pixel holds.
constexpr int kBackground = 0;
constexpr int kForeground = 1;
constexpr int kHighlight = 2;

// The application's canvas: one colour number per pixel, painted run by run.
struct TestCanvas {
  std::uint32_t rows = 0;
  std::uint32_t columns = 0;
  std::vector<int> pixels;
  int paint = kForeground;  // the first colour of the last pair handed to the colour callback
  int row = 0;
  int displays = 0;  // display passes started
  int colourCalls = 0;
  std::vector<std::int32_t> runs;

  int at(std::uint32_t x, std::uint32_t y) const { return pixels[std::size_t(y) * columns + x]; }
  // The canvas pixels of one colour as a picture.
  BitPicture inColour(int colour) const {
    BitPicture picture(rows, columns);
    for (std::uint32_t y = 0; y < rows; ++y)
      for (std::uint32_t x = 0; x < columns; ++x) picture.set(x, y, at(x, y) == colour);
    return picture;
  }
};

inline TestCanvas canvas;

inline void RecordColours(std::int32_t first, std::int32_t) {
  canvas.paint = first;
  canvas.colourCalls += 1;
}

inline int StartDisplay(void*, int rowOffset, int, int, int) {
  canvas.row = rowOffset;
  canvas.displays += 1;
  return 1;
}

inline int EndDisplay(void*) { return 1; }

inline std::int32_t* PaintRow(void*) {
  for (std::size_t i = 0; canvas.runs[i] != -1; i += 2) {
    for (std::int32_t x = canvas.runs[i]; x < canvas.runs[i + 1]; ++x) {
      if (canvas.row >= 0 && std::uint32_t(canvas.row) < canvas.rows && x >= 0 &&
          std::uint32_t(x) < canvas.columns) {
        canvas.pixels[std::size_t(canvas.row) * canvas.columns + std::size_t(x)] = canvas.paint;
      }
    }
  }
  canvas.row += 1;
  return canvas.runs.data();
}

// Installs the recording callbacks and a canvas that shows the whole image one to one.
inline void ShowOnCanvas(std::uint32_t rows, std::uint32_t columns) {
  canvas = TestCanvas{};
  canvas.rows = rows;
  canvas.columns = columns;
  canvas.pixels.assign(std::size_t(rows) * columns, kBackground);
  canvas.runs.assign(std::size_t(columns) + 8, -1);
  reditFunction functions{};
  functions.INIT_ADDRESS = StartDisplay;
  functions.TERM_ADDRESS = EndDisplay;
  functions.SLINE_ADDRESS = PaintRow;
  functions.SLINE_BUFFER = canvas.runs.data();
  RasterEdit(REDIT_FUNCTION, &functions);
  reditColor colours{kForeground, kBackground, kHighlight, RecordColours};
  RasterEdit(REDIT_COLOR, &colours);
  // The current layer's own view is loaded at every display: the lasting zoom is the layer's.
  const int current = Engine().currentLayerIndex;
  reditLayerZoom zoom{{0.0, 0.0, double(columns), double(rows)},
                      std::int32_t(rows),
                      std::int32_t(columns),
                      0,
                      0,
                      current};
  RasterEdit(REDIT_LAYER_ZOOM, &zoom);
  reditLayerVisible visible{1, current};
  RasterEdit(REDIT_SET_LAYER_VISIBLE, &visible);
}

inline void FreeIfSet(TPicture*& image) {
  if (image != nullptr) FreeTPicture(image);
  image = nullptr;
}

// Frees every image and layer record of the engine and starts it afresh.
inline void ResetEngine() {
  RasterEditState& e = Engine();
  for (int n = 0; n < e.layerCount; ++n) {
    RasterLayer* layer = e.layerTable[n];
    if (layer == nullptr) continue;
    if (layer->image != e.workImage) FreeIfSet(layer->image);
    if (layer->annotation != e.fileAnnotation) std::free(layer->annotation);
    std::free(layer);
  }
  std::free(e.layerTable);
  for (TPicture** image :
       {&e.workImage, &e.selectImage, &e.scratchImageA, &e.scratchImageB, &e.pasteImage})
    FreeIfSet(*image);
  std::free(e.fileAnnotation);
  e = RasterEditState{};
  ReditBackends() = ReditBackendTable{};
  rastClearLastError();
}

// Makes layer n current and gives it a new image holding the picture's pixels.
inline void OpenLayer(int n, const BitPicture& content, double dpi = 200.0) {
  reditCurRastLayer layer{n};
  ASSERT_EQ(RasterEdit(REDIT_SET_CUR_RAST_LAYER, &layer), 0);
  reditCreate create{double(content.columns), double(content.rows), dpi, dpi};
  ASSERT_EQ(RasterEdit(REDIT_CREATE, &create), 0);
  TPicture* pixels = MakePicture(content);
  ASSERT_EQ(rastOrImage(Engine().workImage, pixels, 0), 1);
  FreeTPicture(pixels);
}

// The picture as the engine holds it: unselected and selected pixels together.
inline BitPicture EnginePicture() {
  const RasterEditState& e = Engine();
  BitPicture picture = ReadPixels(e.workImage);
  if (e.selectImage != nullptr) picture = Or(picture, ReadPixels(e.selectImage));
  return picture;
}

inline BitPicture Selected() {
  const RasterEditState& e = Engine();
  return ReadPixels(e.selectMode == kSelectRemove ? e.workImage : e.selectImage);
}

inline void FillBox(BitPicture& picture, std::uint32_t x0, std::uint32_t y0, std::uint32_t x1,
                    std::uint32_t y1) {
  for (std::uint32_t y = y0; y <= y1; ++y)
    for (std::uint32_t x = x0; x <= x1; ++x) picture.set(x, y, 1);
}

// Starts a selection in add mode and selects the window.
inline int SelectWindow(double x0, double y0, double x1, double y1) {
  RasterEdit(REDIT_PICK_SELECT, nullptr);
  RasterEdit(REDIT_ADD, nullptr);
  reditWindow window{{x0, y0, x1, y1}};
  return RasterEdit(REDIT_WINDOW, &window);
}

// Pictures compared with a failure message that shows their size, black count and the box of
// their black pixels.
inline std::string Describe(const BitPicture& picture) {
  std::uint32_t x0 = picture.columns, y0 = picture.rows, x1 = 0, y1 = 0;
  for (std::uint32_t y = 0; y < picture.rows; ++y)
    for (std::uint32_t x = 0; x < picture.columns; ++x)
      if (picture.at(x, y)) {
        x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
      }
  return std::to_string(picture.rows) + "x" + std::to_string(picture.columns) + " black " +
         std::to_string(picture.blackCount()) + " in (" + std::to_string(x0) + "," +
         std::to_string(y0) + ")-(" + std::to_string(x1) + "," + std::to_string(y1) + ")";
}

inline ::testing::AssertionResult Same(const BitPicture& actual, const BitPicture& expected) {
  if (actual == expected) return ::testing::AssertionSuccess();
  if (actual.rows != expected.rows || actual.columns != expected.columns) {
    return ::testing::AssertionFailure()
           << "got " << Describe(actual) << ", expected " << Describe(expected);
  }
  return ::testing::AssertionFailure()
         << "got " << Describe(actual) << ", expected " << Describe(expected) << ", differing in "
         << Xor(actual, expected).blackCount() << " pixels";
}

class EngineScenario : public ::testing::Test {
 protected:
  void SetUp() override { ResetEngine(); }
  void TearDown() override { ResetEngine(); }
};

}  // namespace scenario
