// The engine's conversion commands reaching the runs through its backend table: the selection is
// handed over and erased on request, undo brings it back, and a run that fails or finds nothing
// leaves the picture as it was. A smoothing that cannot draw back what it converted is taken
// back whole by cancel and undo.
#include <gtest/gtest.h>

#include <cstdint>

#include "platform/heap/win32_heap.h"
#include "raster/r2vtool/r2v_runs.h"
#include "raster/rastedit/raster_edit.h"
#include "raster/rastedit/redit_backends.h"
#include "tests/rastedit/redit_scenario_support.h"

namespace {

using namespace scenario;

int handedOut = 0;
int Count(int, void*) {
  ++handedOut;
  return 1;
}

class EngineConversion : public EngineScenario {
 protected:
  void SetUp() override {
    EngineScenario::SetUp();
    r2vInstallEngineBackends();
    handedOut = 0;
    picture_ = BitPicture(120, 160);
    FillBox(picture_, 10, 10, 150, 14);   // a stroke along the top
    FillBox(picture_, 20, 30, 23, 110);   // one down the left
    FillBox(picture_, 100, 100, 101, 101);  // a speck
    OpenLayer(0, picture_);
  }
  reditConvert Convert(int erase) {
    reditConvert convert{};
    convert.ORTHO_TOLERANCE = 10.0;
    convert.GRID_TOLERANCE = 10.0;
    convert.COMPOSED_SEGMENTS = 1;
    convert.FUNCTION = Count;
    convert.POST_PASS = 1;
    convert.ERASE = erase;
    return convert;
  }
  BitPicture picture_;
};

TEST_F(EngineConversion, ConvertedStrokesLeaveTheImageAndUndoBringsThemBack) {
  ASSERT_EQ(SelectWindow(0, 0, 159, 119), 0);
  reditConvert convert = Convert(1);
  ASSERT_EQ(RasterEdit(REDIT_CONVERT, &convert), 0);
  EXPECT_GE(handedOut, 2);
  EXPECT_EQ(EnginePicture().blackCount(), 0u) << "the whole selection is erased";
  ASSERT_EQ(RasterEdit(REDIT_CANCEL, nullptr), 0);
  ASSERT_EQ(RasterEdit(REDIT_UNDO, nullptr), 0);
  EXPECT_TRUE(Same(EnginePicture(), picture_));
}

TEST_F(EngineConversion, KeptRasterAndNothingFoundLeaveThePicture) {
  ASSERT_EQ(SelectWindow(0, 0, 159, 119), 0);
  reditConvert keep = Convert(0);
  ASSERT_EQ(RasterEdit(REDIT_CONVERT, &keep), 0);
  EXPECT_TRUE(Same(EnginePicture(), picture_));
  // Only the speck: nothing is handed out, so nothing is erased.
  ASSERT_EQ(SelectWindow(95, 95, 105, 105), 0);
  reditConvert erase = Convert(1);
  handedOut = 0;
  EXPECT_EQ(RasterEdit(REDIT_CONVERT, &erase), 20);
  EXPECT_EQ(handedOut, 0);
  EXPECT_TRUE(Same(EnginePicture(), picture_));
}

TEST_F(EngineConversion, MemoryShortageAnswers27AndPutsTheSelectionBack) {
  int failures = 0;
  for (std::uint64_t n = 1; n < 400; ++n) {
    ASSERT_EQ(SelectWindow(0, 0, 159, 119), 0);
    reditConvert convert = Convert(1);
    heapfault::FailFromNthAllocation(n);
    const std::int32_t answer = RasterEdit(REDIT_CONVERT, &convert);
    const bool failed = heapfault::AttemptedAllocations() >= n;
    heapfault::FailNthAllocation(0);
    if (!failed) {
      EXPECT_EQ(answer, 0);
      break;
    }
    ++failures;
    // An engine without memory for its own steps answers before the run starts.
    EXPECT_TRUE(answer == 27 || answer == 1) << "allocation " << n << " answered " << answer;
    RasterEdit(REDIT_CANCEL, nullptr);
    EXPECT_TRUE(Same(EnginePicture(), picture_)) << "allocation " << n;
  }
  EXPECT_GT(failures, 0);
}

TEST_F(EngineConversion, EdgeAndContourConversionsReachTheRuns) {
  ASSERT_EQ(SelectWindow(0, 0, 159, 119), 0);
  reditConvert convert = Convert(0);
  reditEdge edge{2, &convert};
  ASSERT_EQ(RasterEdit(REDIT_EDGE, &edge), 0);
  EXPECT_GE(handedOut, 2);
  RasterEdit(REDIT_CANCEL, nullptr);
  handedOut = 0;
  ASSERT_EQ(SelectWindow(0, 0, 159, 119), 0);
  double widths[16] = {0.01, 0.02, 0.03, 0.04, 0.05, 0.06, 0.07, 0.08};
  reditContour contour{0.16, widths, 2.0, 0.0, 1, 1, 1, Count, 1, 'I'};
  ASSERT_EQ(RasterEdit(REDIT_CONTOUR, &contour), 0);
  EXPECT_GE(handedOut, 2);
  EXPECT_EQ(EnginePicture().blackCount(), 0u);
}

// What a smoothing does: the conversion erases its selection and the primitives are drawn back
// into the selection picture. When a drawing fails (after some were drawn, or before any),
// applying what was drawn and undoing gives the picture back as it was before the command; a
// cancel would leave the drawn pixels behind.
TEST_F(EngineConversion, SmoothingIsTakenBackByApplyAndUndo) {
  for (const bool drew : {true, false}) {
    ASSERT_EQ(SelectWindow(0, 0, 159, 119), 0);
    reditConvert convert = Convert(1);
    ASSERT_EQ(RasterEdit(REDIT_CONVERT, &convert), 0);
    if (drew) {
      reditLine drawn{{10, 12, 150, 12}, {}, 5};
      ASSERT_EQ(RasterEdit(REDIT_LINE, &drawn), 0);
      EXPECT_GT(EnginePicture().blackCount(), 0u);
    }
    ASSERT_EQ(RasterEdit(REDIT_APPLY, nullptr), 0);
    ASSERT_EQ(RasterEdit(REDIT_UNDO, nullptr), 0);
    EXPECT_TRUE(Same(EnginePicture(), picture_)) << (drew ? "after a drawing" : "without one");
  }
}

}  // namespace
