// JARRAY on the editing fixture (one drawing unit per pixel): the records the two routes hand the
// engine, read back from the engine's call trace, and the copies compared with a plain model that
// ORs the block in at every grid offset.
#include <cmath>
#include <cstdlib>
#include <cwchar>
#include <memory>
#include <map>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "commands/array_command.h"
#include "frame/dialog_mode.h"
#include "frame/life_cycle.h"
#include "platform/heap/win32_heap.h"
#include "platform/host/editor/script_answers.h"
#include "tests/change_commands/engine_trace.h"
#include "tests/commands/edit_fixture.h"
#include "tests/image/host_variables_kept.h"
#include "tests/support/failing_answers.h"

namespace change_commands_array_command_test {

namespace {

using jovhost::ScopedAnswers;

constexpr double kDegree = std::numbers::pi / 180;

class ArrayCommandTest : public EditCommandTest {
 protected:
  void SetUp() override {
    EditCommandTest::SetUp();
    if (IsSkipped()) return;
    HostVersion = 0;  // the command line
    LastArrayKind = 0;
    ArrayDialogValues = ArrayDialogParams{1, 3, 2, 1.0, 1.0, 4, 360.0, 1, 0, 0};
  }
  void TearDown() override {
    trace_.reset();
    jovhost::ClearAnswers();
    EditCommandTest::TearDown();
  }

  // The field's last value in the trace running now.
  std::string Traced(const std::string& accessor) const { return trace_ ? trace_->last(accessor) : std::string(); }
  void StartTrace() {
    trace_.reset();  // its end switches tracing off
    trace_ = std::make_unique<EngineTrace>();
  }
  void StopTrace() { EngineTrace::stop(); }

  // The original with the block ORed in at each (dx, dy) of the grid.
  BitPicture WithBlockCopies(int columns, int rows, int dx, int dy) const {
    BitPicture result = original;
    for (int r = 0; r < rows; ++r)
      for (int c = 0; c < columns; ++c)
        result = Placed(result, Block(), [&](int x, int y) { return std::pair(x + c * dx, y + r * dy); });
    return result;
  }

  std::unique_ptr<EngineTrace> trace_;
};

TEST_F(ArrayCommandTest, RectangularCopiesLandOnTheGrid) {
  struct Case {
    const char* name;
    std::vector<std::wstring> parameters;
    int columns, rows, dx, dy;
  };
  // Rows go up the drawing, so up the picture: negative row steps on the grid. Two corners give
  // the row spacing by their x extent and the column spacing by their y extent.
  const Case cases[] = {
      {"one row of four, 30 apart", {L"R", L"1", L"4", L"30"}, 4, 1, 30, 0},
      {"one column of two, 25 apart", {L"", L"2", L"1", L"25"}, 1, 2, 0, -25},
      {"typed spacings", {L"R", L"2", L"3", L"25", L"40"}, 3, 2, 40, -25},
      {"two corners", {L"r", L"2", L"2", L"10,10", L"35,50"}, 2, 2, 40, -25},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    Reactivate();
    {
      ScopedAnswers answers(Join(SelectBlock(), test.parameters));
      EXPECT_EQ(CmdJARRAY(), 1) << transcript.take();
    }
    EXPECT_TRUE(SamePixels(EnginePixels(), WithBlockCopies(test.columns, test.rows, test.dx, test.dy)));
    EXPECT_TRUE(SelectionEmpty());
  }
}

TEST_F(ArrayCommandTest, OneRowAndOneColumnIsRefused) {
  ScopedAnswers answers(Join(SelectBlock(), {L"R", L"1", L""}));
  EXPECT_EQ(CmdJARRAY(), 0);
  EXPECT_NE(transcript.take().find("An array needs more than one item."), std::string::npos);
  EXPECT_TRUE(SamePixels(EnginePixels(), original));
  EXPECT_TRUE(SelectionEmpty());
}

TEST_F(ArrayCommandTest, PolarCountsAndAnglesFromTheCommandLine) {
  struct Case {
    const char* name;
    std::vector<std::wstring> parameters;  // after the kind and the centre
    int items;
    double angleDegrees;
  };
  const Case cases[] = {
      {"fill 90 by 30: the end item too", {L"", L"90", L"30"}, 4, 30},
      {"fill 360 by 90: no item at 360", {L"", L"", L"90"}, 4, 90},
      {"fill -180 by 45: clockwise", {L"", L"-180", L"45"}, 5, -45},
      {"six items round", {L"6", L""}, 6, 60},
      {"six items over 100", {L"6", L"100"}, 6, 20},
      {"three items, step given", {L"3", L"0", L"-15"}, 3, -15},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    Reactivate();
    StartTrace();
    {
      ScopedAnswers answers(Join(Join(SelectBlock(), {L"P", At(96, 80)}), Join(test.parameters, {L"Y"})));
      EXPECT_EQ(CmdJARRAY(), 1) << transcript.take();
    }
    StopTrace();
    EXPECT_EQ(Traced("REDIT_POLAR_ARRAY_NITEMS(aHandlePolarArray)"), std::to_string(test.items));
    EXPECT_NEAR(std::stod(Traced("REDIT_POLAR_ARRAY_ANGLE(aHandlePolarArray)")), test.angleDegrees * kDegree, 1e-6);
    EXPECT_EQ(Traced("REDIT_POLAR_ARRAY_ROTATE(aHandlePolarArray)"), "1");
    EXPECT_EQ(LastArrayKind, 1);
  }
}

TEST_F(ArrayCommandTest, PolarWithoutTurningAsksTheReferencePoint) {
  StartTrace();
  {
    ScopedAnswers answers(Join(SelectBlock(), {L"P", At(96, 80), L"2", L"", L"N", At(52, 42)}));
    EXPECT_EQ(CmdJARRAY(), 1) << transcript.take();
  }
  StopTrace();
  EXPECT_EQ(Traced("REDIT_POLAR_ARRAY_ROTATE(aHandlePolarArray)"), "0");
  EXPECT_EQ(Traced("G_XPOINT(REDIT_POLAR_ARRAY_DATA_POINT(aHandlePolarArray))"), "52.000000");
  EXPECT_EQ(Traced("G_YPOINT(REDIT_POLAR_ARRAY_DATA_POINT(aHandlePolarArray))"), "42.000000");
  // Two items round the centre at (96, 80): the block's reference pixel goes from (52, 42) to
  // (140, 118), so the copy is the block moved by (88, 76).
  EXPECT_TRUE(SamePixels(EnginePixels(), Placed(original, Block(), [](int c, int r) { return std::pair(c + 88, r + 76); })));
}

TEST_F(ArrayCommandTest, PolarRefusalsAndEscapeCancel) {
  // One item over less than a full turn, and Escape at the count.
  for (const auto& parameters : {std::vector<std::wstring>{L"1", L"90"}, std::vector<std::wstring>{L"^C"}}) {
    ScopedAnswers answers(Join(SelectBlock(), Join({L"P", At(96, 80)}, parameters)));
    EXPECT_EQ(CmdJARRAY(), 0);
    EXPECT_TRUE(SamePixels(EnginePixels(), original));
    EXPECT_TRUE(SelectionEmpty());
  }
  EXPECT_NE(transcript.take().find("An array needs more than one item."), std::string::npos);
  EXPECT_EQ(LastArrayKind, 0);
}

TEST_F(ArrayCommandTest, TheKindOfferedIsTheLastOneThatSucceeded) {
  {
    ScopedAnswers answers(Join(SelectBlock(), {L"P", At(96, 80), L"2", L"", L"Y"}));
    EXPECT_EQ(CmdJARRAY(), 1);
  }
  EXPECT_NE(transcript.take().find("Array [Rectangular/Polar] <Rectangular>: "), std::string::npos);
  Reactivate();
  {
    // Enter takes the polar kind now.
    ScopedAnswers answers(Join(SelectBlock(), {L"", At(96, 80), L"2", L"", L"Y"}));
    EXPECT_EQ(CmdJARRAY(), 1);
  }
  EXPECT_NE(transcript.take().find("Array [Rectangular/Polar] <Polar>: "), std::string::npos);
  EXPECT_EQ(LastArrayKind, 1);
}

// The dialog route: the host is new enough and the parameter dialogs are switched on.
class ArrayDialogTest : public ArrayCommandTest {
 protected:
  void SetUp() override {
    ArrayCommandTest::SetUp();
    if (IsSkipped()) return;
    HostVersion = 25;
    variables.Set(L"CMDDIA", L"1");
  }
  VariablesKept variables;
};

TEST_F(ArrayDialogTest, RectangularValuesOfTheDialogAndItsDefaults) {
  jovhost::QueueAnswer("dialog", L"ok");
  {
    ScopedAnswers answers(SelectBlock());
    EXPECT_EQ(CmdJARRAY(), 1) << transcript.take();
  }
  // The first dialog of the process shows 3 rows and 2 columns one unit apart.
  EXPECT_TRUE(SamePixels(EnginePixels(), WithBlockCopies(2, 3, 1, -1)));
  Reactivate();
  jovhost::QueueAnswer("dialog", L"rectangular 2 3 25 40");
  {
    ScopedAnswers answers(SelectBlock());
    EXPECT_EQ(CmdJARRAY(), 1) << transcript.take();
  }
  EXPECT_TRUE(SamePixels(EnginePixels(), WithBlockCopies(3, 2, 40, -25)));
  // The next dialog shows the values chosen.
  EXPECT_EQ(ArrayDialogValues.rows, 2);
  EXPECT_EQ(ArrayDialogValues.columnSpacing, 40);
}

TEST_F(ArrayDialogTest, SpacingShownByTwoCornersThenTheDialogAgain) {
  ArrayDialogValues.rows = ArrayDialogValues.columns = 2;
  jovhost::QueueAnswer("dialog", L"pick");
  jovhost::QueueAnswer("dialog", L"ok");
  {
    // The corners' x extent is the column spacing, their y extent the row spacing.
    ScopedAnswers answers(Join(SelectBlock(), {L"10,10", L"45,35"}));
    EXPECT_EQ(CmdJARRAY(), 1) << transcript.take();
  }
  EXPECT_TRUE(SamePixels(EnginePixels(), WithBlockCopies(2, 2, 35, -25)));
}

TEST_F(ArrayDialogTest, PolarAnglesOfTheDialog) {
  struct Case {
    const wchar_t* dialog;
    int items;
    double angleDegrees;
    const char* rotate;
  };
  const Case cases[] = {{L"polar 6 360 yes", 6, 60, "1"}, {L"polar 6 100 no", 6, 20, "0"},
                        {L"polar 3 -90 yes", 3, -45, "1"}};
  for (const Case& test : cases) {
    SCOPED_TRACE(testing::Message() << std::string(test.dialog, test.dialog + std::wcslen(test.dialog)));
    Reactivate();
    StartTrace();
    jovhost::QueueAnswer("dialog", test.dialog);
    {
      std::vector<std::wstring> answers = Join(SelectBlock(), {At(96, 80)});
      if (std::string(test.rotate) == "0") answers.push_back(At(52, 42));
      ScopedAnswers scoped(answers);
      EXPECT_EQ(CmdJARRAY(), 1) << transcript.take();
    }
    StopTrace();
    EXPECT_EQ(Traced("REDIT_POLAR_ARRAY_NITEMS(aHandlePolarArray)"), std::to_string(test.items));
    EXPECT_NEAR(std::stod(Traced("REDIT_POLAR_ARRAY_ANGLE(aHandlePolarArray)")), test.angleDegrees * kDegree, 1e-6);
    EXPECT_EQ(Traced("REDIT_POLAR_ARRAY_ROTATE(aHandlePolarArray)"), test.rotate);
  }
  // The command line's kind is not the dialog's business.
  EXPECT_EQ(LastArrayKind, 0);
}

TEST_F(ArrayDialogTest, CancelRefusalAndOneItemDropTheSelection) {
  const struct {
    const wchar_t* dialog;
    std::vector<std::wstring> after;
  } cases[] = {{L"cancel", {}}, {L"rectangular 0 2 1 1", {}}, {L"polar 1 90 yes", {At(96, 80)}}};
  for (const auto& test : cases) {
    jovhost::QueueAnswer("dialog", test.dialog);
    ScopedAnswers answers(Join(SelectBlock(), test.after));
    EXPECT_EQ(CmdJARRAY(), 0);
    EXPECT_TRUE(SamePixels(EnginePixels(), original));
    EXPECT_TRUE(SelectionEmpty());
  }
  const std::string text = transcript.take();
  EXPECT_NE(text.find("\"rectangular 0 2 1 1\" refused: cancel"), std::string::npos) << text;
  EXPECT_NE(text.find("An array needs more than one item."), std::string::npos);
}

TEST_F(ArrayDialogTest, AnEngineFailureCancelsAndAnswersZero) {
  int failures = 0;
  for (std::uint64_t n = 1;; ++n) {
    Reactivate();
    jovhost::QueueAnswer("dialog", L"rectangular 1 3 1 40");
    FailingAfterAnswers answers(SelectBlock(), n);
    const int answer = CmdJARRAY();
    const bool injected = answers.injected();
    heapfault::FailNthAllocation(0);
    CurrentImageRecord->errorLock = 0;
    if (!injected) {
      EXPECT_EQ(answer, 1);
      EXPECT_TRUE(SamePixels(EnginePixels(), WithBlockCopies(3, 1, 40, 0)));
      break;
    }
    if (answer == 1) continue;
    ++failures;
    SCOPED_TRACE(n);
    EXPECT_TRUE(SamePixels(EnginePixels(), original));
    EXPECT_TRUE(SelectionEmpty());
  }
  EXPECT_GT(failures, 0);
  transcript.take();
}

// The engine runs out of memory in the middle of the array: the failure is reported, the
// selection is put back and the command answers 0; LastArrayKind stays.
TEST_F(ArrayCommandTest, AnEngineFailureCancelsAndAnswersZero) {
  LastArrayKind = 1;
  int failures = 0;
  for (std::uint64_t n = 1;; ++n) {
    Reactivate();
    FailingAfterAnswers answers(Join(SelectBlock(), {L"R", L"1", L"3", L"40"}), n);
    const int answer = CmdJARRAY();
    const bool injected = answers.injected();
    heapfault::FailNthAllocation(0);
    CurrentImageRecord->errorLock = 0;
    if (!injected) {
      EXPECT_EQ(answer, 1);
      break;
    }
    if (answer == 1) continue;
    ++failures;
    SCOPED_TRACE(n);
    EXPECT_TRUE(SamePixels(EnginePixels(), original));
    EXPECT_TRUE(SelectionEmpty());
    EXPECT_EQ(LastArrayKind, 1);
  }
  EXPECT_GT(failures, 0) << "some allocation of the array failed it";
  transcript.take();
}

}  // namespace

}  // namespace change_commands_array_command_test
