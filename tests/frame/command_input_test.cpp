// Command-line inputs answered from a script: what each answers, the input status it leaves and
// the values it writes, and the inputs made of several prompts.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "frame/command_input.h"
#include "frame/compound_input.h"
#include "frame/dialog_mode.h"
#include "frame/input_status.h"
#include "frame/keyword_table.h"
#include "frame/life_cycle.h"
#include "frame/prompt_tables.h"
#include "platform/host/editor/input.h"
#include "platform/host/editor/script_session.h"
#include "tests/frame/frame_fixtures.h"

namespace frame_command_input_test {

namespace {

// The fixture gives every input test the same starting point: it installs the prompts and resets
// the globals that would otherwise carry over from the test before. The answers themselves come
// from a ScopedAnswers object in each test, and what the inputs print collects in transcript_.
class CommandInput : public ::testing::Test {
 protected:
  void SetUp() override {
    InstallShippedPrompts();
    HostVersion = 0;
    DialogSwitches = 0;
    // The value -7 is a marker. A test that still finds it after an input knows the input left the
    // status alone, as after a typed point or a typed 0 width.
    SetInputStatus(-7);
  }
  // How many times the transcript shows main prompt n.
  int Shown(const std::string& transcript, int n) const {
    const std::string text = jovhost::WideToUtf8(PromptText(n));
    int count = 0;
    // Each search resumes one character past the last hit, so a prompt shown several times is
    // counted each time.
    for (std::size_t at = transcript.find(text); at != std::string::npos;
         at = transcript.find(text, at + 1)) {
      ++count;
    }
    return count;
  }
  // As a member it captures from before SetUp to the end of the test. The counts below rely on
  // take() handing over only what was printed since the previous take().
  TranscriptCapture transcript_;
};

const wchar_t kYesNo[] = L"Yes No";

TEST_F(CommandInput, EnterEscapeAndKeywordsGiveTheirStatuses) {
  struct Case {
    const wchar_t* typed;
    int answer;
    int status;
  };
  // YesNoKeywords answers 1 for yes, 0 for no, and its end value -1 for other words.
  const Case cases[] = {
      {L"3,4", 1, -7}, {L"", 0, kInputEmpty}, {L"^C", 0, kInputCancelled},
      {L"y", 0, 1},    {L"No", 0, 0},
  };
  for (const Case& c : cases) {
    // The status is reset for each case, because the typed point expects it untouched and would
    // otherwise see the status of an earlier case.
    SetInputStatus(-7);
    jovhost::ScopedAnswers answers({c.typed});
    double point[2] = {9, 9};
    EXPECT_EQ(InputPointWithKeywords(YesNoKeywords, kYesNo, L"Point: ", point), c.answer) << c.typed;
    EXPECT_EQ(InputStatus, c.status) << c.typed;
    // Enter, Escape and a keyword all answer 0, so only the status tells them apart: "y" leaves 1
    // and "No" leaves 0. Only answer 1 means that the point was written.
    if (c.answer == 1) {
      EXPECT_EQ(point[0], 3);
      EXPECT_EQ(point[1], 4);
    } else {
      EXPECT_EQ(point[0], 9) << "a failed input writes no point";
    }
  }
  // Arbitrary text that is not a word of the table gives the table's end value.
  {
    jovhost::ScopedAnswers answers({L"maybe"});
    double value = 2;
    // The typed word ends up in InputTextBuffer, so a caller can still read it when the status is
    // the end value -1. The number keeps its 2.
    EXPECT_EQ(InputRealWithKeywords(RSG_OTHER, YesNoKeywords, nullptr, L"Number: ", &value), 0);
    EXPECT_EQ(InputStatus, -1);
    EXPECT_STREQ(InputTextBuffer, L"maybe");
    EXPECT_EQ(value, 2);
  }
  // A keyword question answers 1 with the table value in both the value and the status.
  {
    jovhost::ScopedAnswers answers({L"n"});
    int value = 7;
    // Here the return value says whether a word was given and not which one: "n" answers 1
    // although its table value is 0. With Enter, in the next block, the answer is 0 and value
    // keeps its 7.
    EXPECT_EQ(InputKeyword(YesNoKeywords, kYesNo, L"Sure? ", &value), 1);
    EXPECT_EQ(value, 0);
    EXPECT_EQ(InputStatus, 0);
  }
  {
    jovhost::ScopedAnswers answers({L""});
    int value = 7;
    EXPECT_EQ(InputKeyword(YesNoKeywords, kYesNo, L"Sure? ", &value), 0);
    EXPECT_EQ(value, 7);
    EXPECT_EQ(InputStatus, kInputEmpty);
  }
}

TEST_F(CommandInput, EnterAtPointPromptsWithDefaults) {
  const wchar_t format[] = L"Point <%g,%g>: ";
  struct Case {
    int (*input)(const wchar_t*, double*);
    int enterAnswer;
  };
  // The three inputs share a signature and differ in what Enter means: the first accepts the
  // default and answers 1, the second reports RTNONE, the third fails with 0.
  const Case cases[] = {{InputPointWithDefault, 1}, {InputPointOrEnter, RTNONE}, {InputPointRequired, 0}};
  for (const Case& c : cases) {
    // Each round makes two calls, and each call uses up one answer: Enter first, then 5,6.
    jovhost::ScopedAnswers answers({L"", L"5,6"});
    double point[2] = {1, 2};
    EXPECT_EQ(c.input(format, point), c.enterAnswer);
    // Enter leaves the point as it was, whatever the answer, so the caller's 1,2 is still there.
    EXPECT_EQ(point[0], 1);
    EXPECT_EQ(c.input(format, point), 1);
    EXPECT_EQ(point[1], 6);
  }
  EXPECT_NE(transcript_.take().find("Point <1,2>: "), std::string::npos) << "the format is filled";
}

TEST_F(CommandInput, RubberBandedSecondPointTellsEscapeFromEnter) {
  // The base and the keyword variable are shared by the blocks below, so the last block starts
  // with the keyword value 1 left by the one before it.
  const double base[2] = {1, 1};
  double point[2] = {0, 0};
  int keyword = -1;
  {
    jovhost::ScopedAnswers answers({L"^C"});
    // Escape and Enter both answer 0 here. A caller that treats them differently has to read
    // InputStatus.
    EXPECT_EQ(InputFromBasePoint(0, L"Next: ", zcedGetPoint, true, &keyword, base, point), 0);
    EXPECT_EQ(InputStatus, kInputCancelled);
  }
  {
    jovhost::ScopedAnswers answers({L""});
    EXPECT_EQ(InputFromBasePoint(0, L"Next: ", zcedGetCorner, true, &keyword, base, point), 0);
    EXPECT_EQ(InputStatus, kInputEmpty);
  }
  {
    // The keyword is typed as the text of prompt 535, so the test follows the prompt table and not
    // a fixed word.
    jovhost::ScopedAnswers answers({PromptText(535)});
    EXPECT_EQ(InputFromBasePoint(0, L"Next: ", zcedGetPoint, true, &keyword, base, point), 1);
    // A keyword answers 1 just as a point does, so the keyword variable must be checked before the
    // point is used.
    EXPECT_EQ(keyword, 1);
    EXPECT_EQ(point[0], 0) << "a keyword writes no point";
  }
  {
    jovhost::ScopedAnswers answers({L"4,5"});
    EXPECT_EQ(InputFromBasePoint(0, L"Next: ", zcedGetPoint, true, &keyword, base, point), 1);
    // A typed point sets the variable back to 0; a 1 left from an earlier keyword does not
    // survive.
    EXPECT_EQ(keyword, 0);
    EXPECT_EQ(point[1], 5);
  }
}

TEST_F(CommandInput, DistanceKeywordAndDisplacement) {
  const double base[2] = {0, 0};
  double distance = 4;
  // The answers are used up in order: the first four go to the four distance questions, the last
  // two to the displacement.
  jovhost::ScopedAnswers answers({L"All", L"", L"3", L"", L"2,3", L""});
  // The keyword is stored in the distance itself as -1. Enter on the next call finds that -1 as
  // the default and answers RTKWORD again, while Enter after a typed 3 answers 1 and keeps the 3.
  EXPECT_EQ(InputDistanceOrKeyword(L"Width: ", base, &distance, L"All"), RTKWORD);
  EXPECT_EQ(distance, -1);
  EXPECT_EQ(InputDistanceOrKeyword(L"Width: ", base, &distance, L"All"), RTKWORD) << "still -1";
  EXPECT_EQ(InputDistanceOrKeyword(L"Width: ", base, &distance, L"All"), 1);
  EXPECT_EQ(distance, 3);
  EXPECT_EQ(InputDistanceOrKeyword(L"Width: ", base, &distance, L"All"), 1);
  EXPECT_EQ(distance, 3);
  double from[2] = {9, 9};
  double to[2] = {9, 9};
  // Enter at the second point makes the first one the displacement: 2,3 becomes a move from 0,0 to
  // 2,3, and both points lose their 9s.
  EXPECT_EQ(InputDisplacement(from, to), 1);
  EXPECT_EQ(from[0], 0);
  EXPECT_EQ(from[1], 0);
  EXPECT_EQ(to[0], 2);
  EXPECT_EQ(to[1], 3);
}

TEST_F(CommandInput, SkewAngleFoldsIntoTheNearestAxis) {
  struct Case {
    const wchar_t* first;
    const wchar_t* second;
    double angle;
  };
  // The direction is reduced to its offset from the closer axis. From 0,0 to 1,10 it is about 84.3
  // degrees, 5.7 short of the vertical, so the result is -atan(0.1); to -1,10 it is 5.7 past the
  // vertical, so the result is positive. Swapping the two points changes nothing.
  const Case cases[] = {
      {L"0,0", L"10,1", std::atan(0.1)},
      {L"10,1", L"0,0", std::atan(0.1)},
      {L"0,0", L"1,10", -std::atan(0.1)},
      {L"0,0", L"1,1", 0.7853981633974483},  // pi/4 is not above pi/4: it stays
      {L"0,0", L"-1,10", std::atan(0.1)},
      {L"0,0", L"0,5", 0},
  };
  for (const Case& c : cases) {
    jovhost::ScopedAnswers answers({c.first, c.second});
    double angle = 99;
    ASSERT_EQ(InputSkewAngle(&angle), 1) << c.second;
    EXPECT_NEAR(angle, c.angle, 1e-12) << c.first << " " << c.second;
  }
  // Escape at the second point fails the input, and the angle keeps its 99.
  jovhost::ScopedAnswers answers({L"0,0", L"^C"});
  double angle = 99;
  EXPECT_EQ(InputSkewAngle(&angle), 0);
  EXPECT_EQ(angle, 99);
}

TEST_F(CommandInput, ScaleFactorsTypedAsAPairOrByReference) {
  {
    // The first answer is the base point. The pair 2,0 has a zero factor, so the question is
    // repeated until 0.5,2 is accepted.
    jovhost::ScopedAnswers answers({L"1,1", L"2,0", L"0.5,2"});
    double base[2] = {0, 0}, x = 1, y = 1;
    ASSERT_EQ(InputBasePointAndScale(base, &x, &y), 1);
    EXPECT_EQ(x, 0.5);
    EXPECT_EQ(y, 2);
    EXPECT_EQ(base[0], 1);
    EXPECT_EQ(Shown(transcript_.take(), 44), 1) << "2,0 is refused once";
  }
  {
    // Reference: a flat box is refused; then 2 x 4 becomes 6 x 2.
    jovhost::ScopedAnswers answers(
        {L"1,1", PromptText(481), L"1,5", PromptText(481), L"3,5", L"7,3"});
    // Boxes are measured from the base 1,1. The corner 1,5 gives a width of 0 and is refused,
    // after which the keyword has to be typed again. The corner 3,5 gives 2 x 4 and 7,3 gives 6 x
    // 2, so x is 6/2 = 3 and y is 2/4 = 0.5.
    double base[2] = {0, 0}, x = 1, y = 1;
    ASSERT_EQ(InputBasePointAndScale(base, &x, &y), 1);
    EXPECT_DOUBLE_EQ(x, 3);
    EXPECT_DOUBLE_EQ(y, 0.5);
    EXPECT_EQ(Shown(transcript_.take(), 44), 1);
  }
  {
    // One factor scales both axes; a factor of 0 or a word that is no keyword is refused.
    jovhost::ScopedAnswers answers({L"1,1", L"0", L"big", L"2.5"});
    double base[2] = {0, 0}, x = 1, y = 1;
    ASSERT_EQ(InputBasePointAndScale(base, &x, &y), 1);
    EXPECT_EQ(x, 2.5);
    EXPECT_EQ(y, 2.5);
    EXPECT_EQ(Shown(transcript_.take(), 44), 2);
  }
  {
    // The first Enter falls on the base point, which has no default and is asked again. Had it
    // been accepted, 1,1 would have been read as the factors and x would be 1.
    jovhost::ScopedAnswers answers({L"", L"1,1", L""});
    double base[2] = {0, 0}, x = 1.5, y = 2.5;
    ASSERT_EQ(InputBasePointAndScale(base, &x, &y), 1) << "Enter keeps the factors";
    EXPECT_EQ(x, 1.5);
    EXPECT_EQ(y, 2.5);
  }
  {
    jovhost::ScopedAnswers answers({L"1,1", L"^C"});
    double base[2] = {0, 0}, x = 1, y = 1;
    EXPECT_EQ(InputBasePointAndScale(base, &x, &y), 0);
  }
}

TEST_F(CommandInput, RotationTypedOrByReference) {
  const double kDegree = 3.141592653589793 / 180;
  {
    // Enter at the angle keeps the rotation passed in, so the variable must hold a usable value
    // before the call.
    jovhost::ScopedAnswers answers({L"2,3", L""});
    double rotation = 0.5, point[2] = {0, 0};
    ASSERT_EQ(InputPointAndRotation(&rotation, point, true), 1);
    EXPECT_EQ(rotation, 0.5);
    EXPECT_EQ(point[1], 3);
  }
  {
    // Reference 30 degrees, new angle 10: the rotation goes round to 340 degrees.
    jovhost::ScopedAnswers answers({L"0,0", PromptText(159), L"30", L"10"});
    double rotation = 0, point[2] = {0, 0};
    ASSERT_EQ(InputPointAndRotation(&rotation, point, true), 1);
    // Angles are typed in degrees and returned in radians: 10 - 30 = -20, and a full turn is added
    // to keep the result from being negative.
    EXPECT_NEAR(rotation, 340 * kDegree, 1e-12);
  }
  {
    jovhost::ScopedAnswers answers({L"0,0", PromptText(159), L"", L"^C"});
    double rotation = 0.25, point[2] = {0, 0};
    EXPECT_EQ(InputPointAndRotation(&rotation, point, true), 0) << "the new angle must be given";
    EXPECT_EQ(rotation, 0.25);
  }
}

TEST_F(CommandInput, LengthTypedOrMeasured) {
  // Keyword value 0 measures, any other value ends the input with it.
  KeywordEntry table[] = {{L"MEASURE", 0}, {L"AUTO", 42}, {nullptr, -1}};
  const wchar_t keywords[] = L"Measure Auto";
  struct Case {
    std::vector<std::wstring> typed;
    // Measuring takes one side of the box and not the diagonal: 1,1 to 4,6 spans 3 by 5, so true
    // gives 5 and false gives 3.
    bool larger;
    int answer;
    int status;
    double length;
  };
  const Case cases[] = {
      {{L"m", L"1,1", L"4,6"}, true, 1, 0, 5},
      {{L"m", L"1,1", L"4,6"}, false, 1, 0, 3},
      {{L"7", L"4.5"}, true, 1, 3, 4.5},  // 7 is above the maximum of 5
      {{L"auto"}, true, 0, 42, -1},
      {{L""}, true, 0, kInputEmpty, -1},
      {{L"^C"}, true, 0, kInputCancelled, -1},
  };
  for (const Case& c : cases) {
    jovhost::ScopedAnswers answers(c.typed);
    double length = -1;
    EXPECT_EQ(InputLengthOrMeasure(table, keywords, L"Width: ", c.larger, 5, &length), c.answer)
        << c.typed[0];
    EXPECT_EQ(InputStatus, c.status) << c.typed[0];
    EXPECT_EQ(length, c.length) << c.typed[0];
    // Message 9 appears only for the 7, which exceeds the maximum of 5 passed above; the question
    // is then repeated and takes 4.5.
    EXPECT_EQ(Shown(transcript_.take(), 9), c.typed[0] == L"7" ? 1 : 0);
  }
}

TEST_F(CommandInput, SizeByCornersOrTypedWidth) {
  double width = 0, height = 0;
  {
    jovhost::ScopedAnswers answers({L"5,5", L"2,9"});
    ASSERT_EQ(InputSizeByCorners(L"First: ", L"Corner: ", L"Height: ", &width, &height), 1);
    // The sizes are signed differences, second corner minus first: 2 - 5 = -3 and 9 - 5 = 4. A
    // caller that needs a plain size has to drop the sign itself.
    EXPECT_EQ(width, -3);
    EXPECT_EQ(height, 4);
  }
  {
    jovhost::ScopedAnswers answers({L"0"});
    width = height = 1;
    EXPECT_EQ(InputSizeByCorners(L"First: ", L"Corner: ", L"Height: ", &width, &height), 0);
    EXPECT_EQ(InputStatus, -7) << "a typed 0 changes no status";
    EXPECT_EQ(width, 1);
  }
  {
    // A failed call can therefore leave a new width beside the old height, so the pair is not to
    // be used after an answer of 0.
    jovhost::ScopedAnswers answers({L"12", L"^C"});
    EXPECT_EQ(InputSizeByCorners(L"First: ", L"Corner: ", L"Height: ", &width, &height), 0);
    EXPECT_EQ(width, 12) << "the typed width is written before the height is asked";
    EXPECT_EQ(InputStatus, kInputCancelled);
  }
}

TEST_F(CommandInput, TextPlacementKeepsValuesOnEnter) {
  // The questions come in the order point, height, rotation. Enter keeps the height of 2.5, which
  // the prompt shows as its default, and 90 degrees becomes pi/2.
  jovhost::ScopedAnswers answers({L"1,2", L"", L"90"});
  double rotation = 0, height = 2.5, point[2] = {0, 0};
  ASSERT_EQ(InputTextPlacement(&rotation, &height, point), 1);
  EXPECT_EQ(height, 2.5);
  EXPECT_NEAR(rotation, 1.5707963267948966, 1e-15);
  EXPECT_EQ(point[0], 1);
  EXPECT_NE(transcript_.take().find("<2.5>"), std::string::npos);
}

}  // namespace

}  // namespace frame_command_input_test
