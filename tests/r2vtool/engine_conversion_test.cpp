// The engine's conversion commands reaching the runs through its backend table: the selection is
// handed over and erased on request, undo brings it back, and a run that fails or finds nothing
// leaves the picture as it was. A smoothing that cannot draw back what it converted is taken
// back whole by cancel and undo.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/heap/win32_heap.h"
#include "raster/r2vtool/r2v_runs.h"
#include "raster/rastedit/raster_edit.h"
#include "raster/rastedit/redit_backends.h"
#include "tests/r2vtool/fidelity_figures.h"
#include "tests/rastedit/redit_scenario_support.h"

namespace r2vtool_engine_conversion_test {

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
  BitPicture speck(120, 160);
  FillBox(speck, 100, 100, 101, 101);
  EXPECT_TRUE(Same(EnginePicture(), speck)) << "the strokes are erased, the speck they left out stays";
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
  EXPECT_EQ(RasterEdit(REDIT_CONVERT, &erase), kR2vNothing);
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
  EXPECT_EQ(EnginePicture().blackCount(), 4u) << "only the speck, which no entity accounts for";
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

// How far the pixel centre (x, y) lies outside the entity's inked area; 0 inside it.
double Outside(const fidelity::Entity& e, double x, double y) {
  const std::vector<double>& v = e.v;
  switch (e.kind) {
    case 1:
      return std::max(0.0, fidelity::DistanceToSegment(x, y, v[0], v[1], v[2], v[3]) - v[4] / 2);
    case 2: {
      const double a0 = fidelity::UpAngle(v[0], v[1], v[3], v[4]);
      const double a1 = fidelity::UpAngle(v[0], v[1], v[5], v[6]);
      for (double pad = 0; pad < 8; pad += 0.25) {
        if (fidelity::InsideArc({v[0], v[1], v[2], a0, a1, v[7]}, x, y, pad)) return pad;
      }
      return 8;
    }
    case 3:
      return std::max(0.0, std::fabs(std::hypot(x - v[0], y - v[1]) - v[2]) - v[3] / 2);
    case 4: {
      const fidelity::Polygon corners = {{v[0], v[1]}, {v[2], v[3]}, {v[4], v[5]}};
      if (fidelity::InsidePolygon(corners, x, y)) return 0;
      double d = 1e9;
      for (int i = 0; i < 3; ++i) {
        const int j = (i + 1) % 3;
        d = std::min(d, fidelity::DistanceToSegment(x, y, v[2 * i], v[2 * i + 1], v[2 * j],
                                                    v[2 * j + 1]));
      }
      return d;
    }
    default:
      return 1e9;
  }
}

// Two filled discs, a filled triangle (an arrowhead) and a line converted with the raster
// erased: every erased pixel lies on or right beside an entity that was written, and every pixel
// left black lies off them, so nothing the run did not turn into an entity is lost.
class EngineConversionErase : public EngineScenario {};

TEST_F(EngineConversionErase, ErasesOnlyWhatTheWrittenEntitiesAccountFor) {
  fidelity::Figure f;
  f.discs = {{40, 40, 14}, {110, 150, 22}};
  f.polygons = {{{150, 40}, {190, 52}, {150, 64}}};
  f.strokes = {{20, 110, 260, 100, 3}};
  const BitPicture page = fidelity::Render(f, 280, 200);

  r2vInstallEngineBackends();
  OpenLayer(0, page, 300.0);
  ASSERT_EQ(SelectWindow(0, 0, 279, 199), 0);
  fidelity::Collected().clear();
  reditConvert convert{};
  convert.ORTHO_TOLERANCE = 10.0;
  convert.GRID_TOLERANCE = 10.0;
  convert.COMPOSED_SEGMENTS = 1;
  convert.FUNCTION = fidelity::CollectEntity;
  convert.POST_PASS = 1;
  convert.ERASE = 1;
  ASSERT_EQ(RasterEdit(REDIT_CONVERT, &convert), 0);
  const std::vector<fidelity::Entity> written = fidelity::Collected();
  ASSERT_FALSE(written.empty());
  const BitPicture left = EnginePicture();

  int erased = 0, kept = 0;
  for (int y = 0; y < int(page.rows); ++y) {
    for (int x = 0; x < int(page.columns); ++x) {
      if (!page.at(x, y)) {
        EXPECT_FALSE(left.at(x, y)) << "a pixel appeared at " << x << ", " << y;
        continue;
      }
      double nearest = 1e9;
      for (const fidelity::Entity& e : written) nearest = std::min(nearest, Outside(e, x + 0.5, y + 0.5));
      if (left.at(x, y)) {
        ++kept;
        EXPECT_GT(nearest, 0.5) << "pixel " << x << ", " << y << " lies on an entity but was kept " << nearest;
      } else {
        ++erased;
        EXPECT_LE(nearest, 2.0) << "pixel " << x << ", " << y << " was erased with no entity on it " << nearest;
      }
    }
  }
  EXPECT_GT(erased, 0);
  EXPECT_GT(kept, 0);
  // The discs' centres are no entity of this run: they must still be there.
  EXPECT_TRUE(left.at(40, 40));
  EXPECT_TRUE(left.at(110, 150));
  ASSERT_EQ(RasterEdit(REDIT_CANCEL, nullptr), 0);
  ASSERT_EQ(RasterEdit(REDIT_UNDO, nullptr), 0);
  EXPECT_TRUE(Same(EnginePicture(), page)) << "undo brings every erased pixel back";
}

}  // namespace

}  // namespace r2vtool_engine_conversion_test
