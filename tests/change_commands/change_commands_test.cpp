// The change commands on the figure sheet: the end of a line nearer the first pick stays, JCHANGE
// changes one object and ends, JCLINE goes on, a circle is redrawn with the radius and width found,
// and a drawing that fails puts the object back.
#include <cmath>
#include <numbers>
#include <string>

#include "commands/change_commands.h"
#include "frame/keyword_table.h"
#include "frame/life_cycle.h"
#include "frame/prompt_tables.h"
#include "platform/host/editor/script_session.h"
#include "rasterize/raster_selection.h"
#include "tests/change_commands/engine_trace.h"
#include "tests/change_commands/figure_fixture.h"
#include "tests/support/failing_answers.h"

namespace change_commands_change_commands_test {

namespace {

using jovhost::ScopedAnswers;

class ChangeCommandsTest : public FigureSheetTest {
 protected:
  void SetUp() override {
    FigureSheetTest::SetUp();
    if (IsSkipped()) return;
    LastChangeMode = kSelectLine;
  }
};

// The engine finds the part of the line between the picked points: the end found next to the
// first pick stays, the part towards the other pick goes.
TEST_F(ChangeCommandsTest, TheLineEndNearerTheFirstPickStays) {
  const GridPoint moved{100, 120.5};
  struct Case {
    const char* name;
    GridPoint first, second;
    int goneFrom;  // first column of a stretch of the old line that is gone
  };
  const Case cases[] = {{"picked from the right", {160, 60.5}, {40, 60.5}, 45},
                        {"picked from the left", {40, 60.5}, {160, 60.5}, 120}};
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    Activate(sheet, 100);
    CurrentImageRecord->resolution = 1;
    {
      ScopedAnswers answers({At(test.first), At(test.second), At(moved), L""});
      EXPECT_EQ(CmdJCLINE(), 1) << transcript.take();
    }
    EXPECT_TRUE(Covers(SegmentFigure(test.first, moved)));
    const BitPicture now = EnginePixels();
    EXPECT_TRUE(WhiteBox(now, test.goneFrom, 55, test.goneFrom + 35, 65));
    // The rest of the sheet is untouched.
    EXPECT_EQ(Count(now, 200, 0, kWidth - 1, 100), Count(sheet, 200, 0, kWidth - 1, 100));
  }
}

TEST_F(ChangeCommandsTest, JclineRepeatsAndJchangeEndsAfterOneObject) {
  const GridPoint lineEnd{100, 120.5}, columnEnd{200.5, 20.5};
  const GridPoint lineFirst{160, 60.5}, columnFirst{240.5, 20};
  // The vertical line's end the engine finds next to the pick, which stays: pixel (240, 22).
  const GridPoint columnKept{240.5, 22.5};
  const std::vector<std::wstring> answers = {At(lineFirst), At({40, 60.5}), At(lineEnd), At(columnFirst),
                                             At({240.5, 80}), At(columnEnd), L""};
  {
    // JCLINE: the horizontal line from the right, then the vertical one from the top.
    ScopedAnswers scoped(answers);
    EXPECT_EQ(CmdJCLINE(), 1) << transcript.take();
  }
  EXPECT_TRUE(Covers(UnionFigure(SegmentFigure(lineFirst, lineEnd), SegmentFigure(columnKept, columnEnd))));
  EXPECT_TRUE(WhiteBox(EnginePixels(), 236, 30, kWidth - 1, 75));

  Activate(sheet, 100);
  CurrentImageRecord->resolution = 1;
  ScopedAnswers scoped(answers);
  EXPECT_EQ(CmdJCHANGE(), 1) << transcript.take();
  // The vertical line's answers were never asked for.
  EXPECT_EQ(scoped.remaining(), 4u);
  EXPECT_TRUE(Covers(SegmentFigure(lineFirst, lineEnd)));
  EXPECT_EQ(Count(EnginePixels(), 236, 5, kWidth - 1, 95), Count(sheet, 236, 5, kWidth - 1, 95));
  EXPECT_EQ(LastChangeMode, kSelectLine);
}

TEST_F(ChangeCommandsTest, JchangeStartedInTheCentreModeAsksWithTheHeader) {
  LastChangeMode = kSelectCircleByCentre;
  {
    ScopedAnswers answers({L"^C"});
    EXPECT_EQ(CmdJCHANGE(), 0);
  }
  const std::wstring header = FormatPrompt(112, {KeywordText(SelectionModeKeywords, kSelectCircleByCentre)});
  EXPECT_NE(transcript.take().find(std::string(header.begin(), header.end())), std::string::npos);
}

TEST_F(ChangeCommandsTest, EnterAtTheRadiusRedrawsTheCircleAsFound) {
  {
    EngineTrace trace;
    ScopedAnswers answers({At({210, 140}), At({190, 120}), At({170, 140}), L"", L""});
    EXPECT_EQ(CmdJCCIRCLE(), 1);
    // The redraw: the found radius about the found centre, with the width found for the stroke.
    EXPECT_NEAR(std::stod(trace.last("G_CIRC_RADIUS(REDIT_CIRCLE_SOURCE(aHandleCircle))")), kCircleRadius, 1);
    EXPECT_NEAR(std::stod(trace.last("G_CIRC_XCENTER(REDIT_CIRCLE_SOURCE(aHandleCircle))")), kCircleCentre.x, 1);
    EXPECT_EQ(trace.last("REDIT_CIRCLE_WIDTH(aHandleCircle)"), "4");
  }
  const std::string text = transcript.take();
  EXPECT_NE(text.find("Radius of the circle found: 2"), std::string::npos) << text;
  const Figure circle = CircleFigure(kCircleCentre, kCircleRadius);
  EXPECT_TRUE(Covers(circle));
  // Only a redraw: every pixel that changed lies on the circle's stroke.
  const BitPicture now = EnginePixels();
  int away = 0;
  for (int r = 0; r < kHeight; ++r)
    for (int c = 0; c < kWidth; ++c)
      away += now.at(c, r) != sheet.at(c, r) && circle.distance({c + 0.5, r + 0.5}) > kFoundPen / 2 * std::numbers::sqrt2 + 1;
  EXPECT_EQ(away, 0);
}

TEST_F(ChangeCommandsTest, NewRadiusAndEscapeAtTheGeometry) {
  {
    // A bigger circle about the centre found (the two points are the ends of a diameter); then
    // the arc picked as a circle and left alone with Escape.
    ScopedAnswers answers({At({170, 140}), At({210, 140}), L"30", At({55, 150}), At({105, 150}), L"^C", L""});
    EXPECT_EQ(CmdJCCIRCLE2P(), 1) << transcript.take();
  }
  EXPECT_TRUE(Covers(CircleFigure(kCircleCentre, 30)));
  EXPECT_TRUE(WhiteBox(EnginePixels(), 185, 135, 195, 145));
}

TEST_F(ChangeCommandsTest, ArcKeepsTheEndNearerTheFirstPick) {
  {
    // From the kept end at (105, 150) down through (80, 175) to (55, 150): the lower half.
    ScopedAnswers answers({At({105, 150}), At({80, 125}), At({55, 150}), At({80, 175}), At({55, 150}), L""});
    EXPECT_EQ(CmdJCARC(), 1) << transcript.take();
  }
  EXPECT_TRUE(WhiteBox(EnginePixels(), 70, 120, 90, 130));
  EXPECT_TRUE(Covers(ArcFigure(kArcCentre, kArcRadius, std::numbers::pi, 2 * std::numbers::pi)));
}

// Every allocation of the erase, the drawing and its application fails in turn: the command
// reports it, and the sheet is either changed completely or as it was.
TEST_F(ChangeCommandsTest, AFailedDrawingPutsTheObjectBack) {
  const std::vector<std::wstring> answers = {At({160, 60.5}), At({40, 60.5}), At({100, 120.5})};
  {
    ScopedAnswers scoped(answers);
    ASSERT_EQ(CmdJCHANGE(), 1);
  }
  const BitPicture changed = EnginePixels();
  ASSERT_FALSE(changed == sheet);
  int restored = 0;
  for (std::uint64_t n = 1;; ++n) {
    Activate(sheet, 100);
    CurrentImageRecord->resolution = 1;
    transcript.take();
    FailingAfterAnswers failing(answers, n);
    EXPECT_EQ(CmdJCHANGE(), 1);
    const bool injected = failing.injected();
    heapfault::FailNthAllocation(0);
    CurrentImageRecord->errorLock = 0;
    const BitPicture now = EnginePixels();
    if (!injected) {
      EXPECT_TRUE(SamePixels(now, changed));
      break;
    }
    SCOPED_TRACE(n);
    const std::string text = transcript.take();
    if (now == changed) continue;
    EXPECT_TRUE(SamePixels(now, sheet)) << text;
    EXPECT_FALSE(text.empty());
    ++restored;
  }
  EXPECT_GT(restored, 0);
}

}  // namespace

}  // namespace change_commands_change_commands_test
