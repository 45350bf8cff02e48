// The display: colours, canvas, line-draw callbacks, the redraw variants and the zoomed and
// scaled renderings of a selection.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <vector>

#include "tests/rastedit/redit_scenario_support.h"

namespace rastedit_redit_display_scenario_test {

namespace {

using namespace scenario;

struct Segment {
  std::int32_t first, last, row;
  bool operator==(const Segment&) const = default;
};
std::vector<Segment> segments;
void RecordSegment(std::int32_t first, std::int32_t last, std::int32_t row) {
  segments.push_back({first, last, row});
}

BitPicture Box(std::uint32_t rows, std::uint32_t columns, std::uint32_t x0, std::uint32_t y0,
               std::uint32_t x1, std::uint32_t y1) {
  BitPicture picture(rows, columns);
  FillBox(picture, x0, y0, x1, y1);
  return picture;
}

using DisplayScenario = EngineScenario;

TEST_F(DisplayScenario, ColourRecordWithMinusOneChangesOnlyTheOthers) {
  OpenLayer(0, Box(32, 32, 1, 1, 5, 5));
  ShowOnCanvas(32, 32);
  reditColor colours{7, -1, -1, nullptr};
  ASSERT_EQ(RasterEdit(REDIT_COLOR, &colours), 0);
  EXPECT_EQ(Engine().fgColor, 7);
  EXPECT_EQ(Engine().bgColor, kBackground);
  EXPECT_EQ(Engine().hlColor, kHighlight);
  EXPECT_EQ(Engine().currentLayer->color, 7);
  EXPECT_EQ(Engine().currentLayer->hiliteColor, kHighlight)
      << "the highlight is copied into the layer even when left unchanged";
  EXPECT_EQ(canvas.paint, 7) << "the colour callback saw the new foreground pair";
}

TEST_F(DisplayScenario, AnEmptyCanvasShowsNothing) {
  OpenLayer(0, Box(32, 32, 1, 1, 5, 5));
  ShowOnCanvas(32, 32);
  reditLayerZoom empty{{0, 0, 32, 32}, 32, 0, 0, 0, 0};
  RasterEdit(REDIT_LAYER_ZOOM, &empty);
  canvas.displays = 0;
  RasterEdit(REDIT_REDRAW, nullptr);
  EXPECT_EQ(canvas.displays, 0);
}

TEST_F(DisplayScenario, HighlightAndForegroundRedrawsPaintTheirHalves) {
  BitPicture picture = Or(Box(32, 64, 1, 1, 5, 5), Box(32, 64, 40, 10, 50, 20));
  OpenLayer(0, picture);
  ShowOnCanvas(32, 64);
  ASSERT_EQ(SelectWindow(30, 0, 63, 31), 0);
  ShowOnCanvas(32, 64);
  RasterEdit(REDIT_HIGHLIGHT_REDRAW, nullptr);
  EXPECT_TRUE(Same(canvas.inColour(kHighlight), Box(32, 64, 40, 10, 50, 20)));
  EXPECT_EQ(canvas.inColour(kForeground).blackCount(), 0u);
  RasterEdit(REDIT_FOREGROUND_REDRAW, nullptr);
  EXPECT_TRUE(Same(canvas.inColour(kForeground), Box(32, 64, 1, 1, 5, 5)));
  EXPECT_EQ(Engine().colorPair[0], kHighlight) << "the select mode's pair comes back";
}

TEST_F(DisplayScenario, ALineDrawFunctionReceivesTheRuns) {
  OpenLayer(0, Box(32, 32, 2, 3, 6, 4));
  ShowOnCanvas(32, 32);
  reditFunction lines{};
  lines.ADDRESS = RecordSegment;
  RasterEdit(REDIT_FUNCTION, &lines);
  segments.clear();
  RasterEdit(REDIT_REDRAW, nullptr);
  const std::vector<Segment> expected = {{2, 6, 3}, {2, 6, 4}};
  EXPECT_EQ(segments, expected);
}

TEST_F(DisplayScenario, ZoomedSelectionRendersAtTheAskedResolution) {
  OpenLayer(0, Box(32, 32, 4, 4, 7, 7), 100.0);
  ASSERT_EQ(SelectWindow(0, 0, 15, 15), 0);
  segments.clear();
  reditZoomSelection zoom{200.0, 200.0, RecordSegment};
  ASSERT_EQ(RasterEdit(REDIT_ZOOM_SELECTION, &zoom), 0);
  ASSERT_EQ(segments.size(), 8u) << "twice the rows";
  EXPECT_EQ(segments.front(), (Segment{8, 15, 8})) << "twice the columns";
  EXPECT_TRUE(Same(EnginePicture(), Box(32, 32, 4, 4, 7, 7)));
}

TEST_F(DisplayScenario, AScaledTargetTakesFiguresAndIsWrittenToAFile) {
  OpenLayer(0, BitPicture(64, 64));
  reditScaleSelection scale{{0, 0, 32, 32}, 0, 0, 200, 200, 16, 16, 1, 0};
  ASSERT_EQ(RasterEdit(REDIT_SCALE_SELECTION, &scale), 0);
  EXPECT_EQ(Engine().scaledFactor, 0.5);
  reditLine line{{0, 10, 31, 10}, {}, 1};
  ASSERT_EQ(RasterEdit(REDIT_LINE, &line), 0);
  EXPECT_EQ(line.SOURCE.y1, 5.0) << "the figure is mapped into the target, in the record";
  char folder[] = "/tmp/redit_scaled_XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  reditSaveSelection save{};
  std::snprintf(save.FN, sizeof save.FN, "%s/target.tif", folder);
  save.FMT = 10;
  ASSERT_EQ(RasterEdit(REDIT_SAVE_SELECTION, &save), 0);
  reditCurRastLayer other{1};
  RasterEdit(REDIT_SET_CUR_RAST_LAYER, &other);
  reditLoad load{};
  std::snprintf(load.FN, sizeof load.FN, "%s", save.FN);
  ASSERT_EQ(RasterEdit(REDIT_LOAD, &load), 0);
  EXPECT_TRUE(Same(ReadPixels(Engine().workImage), Box(16, 16, 0, 5, 15, 5)));
  std::filesystem::remove_all(folder);

  reditScaleSelection empty{{0, 0, 0, 32}, 0, 0, 200, 200, 16, 16, 1, 0};
  EXPECT_EQ(RasterEdit(REDIT_SCALE_SELECTION, &empty), 29);
}

}  // namespace

}  // namespace rastedit_redit_display_scenario_test
