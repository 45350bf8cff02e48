// Every command code with a null record, with and without an image and in selection mode: no
// crash, and the picture keeps its pixels.
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <vector>

#include "tests/rastedit/redit_scenario_support.h"

namespace rastedit_redit_robustness_scenario_test {

namespace {

using namespace scenario;

// Two boxes, of which the selection window from 0,0 to 40,25 takes in the first alone.
BitPicture Content() {
  BitPicture picture(48, 80);
  FillBox(picture, 5, 5, 30, 20);
  FillBox(picture, 50, 30, 70, 40);
  return picture;
}

TEST(RobustnessScenario, EveryCodeWithoutARecordLeavesThePictureWhole) {
  // Each code runs three times from a fresh engine: without an image, with one, and with a
  // selection pending. The numbers include any gaps between the known commands.
  for (int code = 0; code <= 114; ++code) {
    if (code == kReditShutDown) continue;
    ResetEngine();
    // Without an image any answer that is not negative will do; the point is that the engine
    // answers at all.
    EXPECT_GE(RasterEdit(code, nullptr), 0) << "no image, code " << code;

    ResetEngine();
    OpenLayer(0, Content());
    RasterEdit(code, nullptr);
    // These three may change or drop the picture without needing a record, so comparing it with
    // the original would be wrong for them.
    if (code != REDIT_CLOSE && code != REDIT_INVERT && code != REDIT_ERASE) {
      EXPECT_TRUE(Same(EnginePicture(), Content())) << "code " << code;
    }

    ResetEngine();
    OpenLayer(0, Content());
    // In selection mode the comparison also shows that the selected pixels are not lost when a
    // command ends the selection.
    ASSERT_EQ(SelectWindow(0, 0, 40, 25), 0);
    RasterEdit(code, nullptr);
    if (code != REDIT_CLOSE && code != REDIT_INVERT && code != REDIT_ERASE) {
      EXPECT_TRUE(Same(EnginePicture(), Content())) << "selecting, code " << code;
    }
  }
  ResetEngine();
}

}  // namespace

namespace {

using namespace scenario;

// Compares false with every number, so a range test written as "below the minimum or above the
// maximum" lets it through.
constexpr double kNan = std::numeric_limits<double>::quiet_NaN();
// Finite, but far beyond any integer type, so it has to be limited before it is converted to a
// pixel position.
constexpr double kHuge = 1e300;

// Each command with values no caller should send: answers, never a crash or a lost pixel.
TEST(RobustnessScenario, OutlandishValuesAreAnsweredWithoutHarm) {
  const std::vector<std::function<int()>> commands = {
      [] {
        reditWindow window{{kNan, -kHuge, kHuge, kNan}};
        return RasterEdit(REDIT_WINDOW, &window);
      },
      [] {
        reditMove move{{0, 0}, {kHuge, -kHuge}, 0};
        return RasterEdit(REDIT_MOVE, &move);
      },
      [] {
        reditRotate rotate{kNan, {kHuge, 3}, 0};
        return RasterEdit(REDIT_ROTATE, &rotate);
      },
      [] {
        reditScale scale{1e9, 0, {5, 5}, 0};
        return RasterEdit(REDIT_SCALE, &scale);
      },
      [] {
        reditResize resize{1e12, kNan, {0, 0}};
        return RasterEdit(REDIT_RESIZE, &resize);
      },
      [] {
        reditPoint centre{{-1e9, kHuge}, 0};
        return RasterEdit(REDIT_CENTER, &centre);
      },
      [] {
        reditCut cut{};
        std::snprintf(cut.FN, sizeof cut.FN, "%s", kReditPasteBufferName);
        cut.WINDOW = {kNan, kNan, kHuge, -kHuge};
        return RasterEdit(REDIT_CUT, &cut);
      },
      [] {
        reditSnap snap{{kNan, 3}, 15, 1e9, kHuge, {}, 0};
        return RasterEdit(REDIT_SNAP, &snap);
      },
      [] {
        reditPoint probe{{kNan, -kHuge}, 0};
        return RasterEdit(REDIT_WIDTH, &probe);
      },
      [] {
        // The largest int as a row, with no buffer to receive the words: the row has to be refused
        // before the pointer is used.
        reditRowWords row{2147483647, nullptr};
        return RasterEdit(102, &row);
      },
      [] {
        reditLayerZoom zoom{{kNan, 0, kHuge, -5}, -3, 1 << 30, -7, 9, 2147483647};
        // The zoom's own answer is ignored. The redraw follows because that is where a bad view
        // would be put to use.
        RasterEdit(REDIT_LAYER_ZOOM, &zoom);
        return RasterEdit(REDIT_REDRAW, nullptr);
      },
      [] {
        reditCurRastLayer layer{2147483647};
        return RasterEdit(REDIT_SET_CUR_RAST_LAYER, &layer);
      },
      [] {
        reditLayerStatus status{};
        status.LAYERNUM = 2147483647;
        return RasterEdit(REDIT_LAYER_STATUS, &status);
      },
      [] {
        // The snap backend is replaced by one that returns 0 and fills in no point, so the snap
        // has to cope with an empty result on top of a view that is not a number.
        ReditBackends().objectSnap = [](TPicture*, const geoPoint*, double, int, geoPoint*,
                                        std::int32_t*) { return 0; };
        reditLayerZoom zoom{{kNan, -kHuge, kHuge, 1}, 48, 80, 0, 0, 0};
        RasterEdit(REDIT_LAYER_ZOOM, &zoom);
        reditSnap snap{{10, 10}, 8, 10, 0, {}, 0};
        return RasterEdit(REDIT_SNAP, &snap);
      },
      [] {
        reditCrop crop{{kHuge, kNan, -kHuge, 3}};
        return RasterEdit(REDIT_CROP, &crop);
      },
      [] {
        reditPolarArray array{1000, {kNan, 0}, {0, kHuge}, kNan, 0};
        return RasterEdit(REDIT_POLAR_ARRAY, &array);
      },
  };
  for (std::size_t i = 0; i < commands.size(); ++i) {
    // Each command gets a new engine, picture, canvas and selection, so harm done by one cannot
    // hide in or spill into the next.
    ResetEngine();
    OpenLayer(0, Content());
    ShowOnCanvas(48, 80);
    ASSERT_EQ(SelectWindow(0, 0, 40, 25), 0);
    // The answer is not checked, since the commands differ in what they refuse. What counts is
    // that the image is still there and layer 0 is still current, even after asking for layer
    // 2147483647.
    commands[i]();
    EXPECT_NE(Engine().workImage, nullptr) << "command " << i;
    EXPECT_EQ(Engine().currentLayerIndex, 0) << "command " << i;
  }

  // A transform with values that are not numbers is refused before anything changes.
  ResetEngine();
  OpenLayer(0, Content());
  ASSERT_EQ(SelectWindow(0, 0, 40, 25), 0);
  const BitPicture selected = Selected();
  reditRotate rotate{kNan, {10, 10}, 0};
  // The two commands refuse the same kind of value with different answers, 27 for the rotation and
  // 23 for the size.
  EXPECT_EQ(RasterEdit(REDIT_ROTATE, &rotate), 27);
  reditResize resize{kNan, 20, {0, 0}};
  EXPECT_EQ(RasterEdit(REDIT_RESIZE, &resize), 23);
  // Both refusals must leave the selection open and unchanged, so the user could go on with a
  // corrected value.
  EXPECT_TRUE(Same(Selected(), selected));
  EXPECT_TRUE(Same(EnginePicture(), Content()));
  EXPECT_EQ(Engine().selecting, 1);
  ResetEngine();
}

}  // namespace

}  // namespace rastedit_redit_robustness_scenario_test
