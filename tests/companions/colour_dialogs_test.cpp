// The colour library's parameter dialogs, headless: the script's answer fills the record as the
// person's choice would, answers out of range are refused, and the transcript tells what was
// offered and taken.
#include <gtest/gtest.h>

#include <string>

#include "platform/companions/colour_dialogs.h"
#include "platform/host/editor/command_line.h"
#include "platform/host/editor/script_answers.h"
#include "tests/companions/transcript_fixture.h"

namespace companions_colour_dialogs_test {

namespace {

class ColourDialogs : public TranscriptTest {
 protected:
  int Run(int ordinal, const wchar_t* answer, void* record) {
    sink_.text.clear();
    if (answer) jovhost::QueueAnswer("dialog", answer);
    const JovColorEntry entry = JovColor28Ordinal(ordinal);
    EXPECT_NE(entry, nullptr);
    const PromptLookups lookups{nullptr, nullptr};
    return entry ? entry(nullptr, record, &lookups) : -1;
  }
};

TEST_F(ColourDialogs, TheOperationChoiceNamesOneOfThreeOperations) {
  const struct {
    const wchar_t* answer;
    int result;
    int operation;
  } cases[] = {{L"reduce", 1, 0}, {L"Separate", 1, 1}, {L"bitonal", 1, 2}, {L"2", 1, 2},
               {L"cancel", 0, -1}, {nullptr, 0, -1}, {L"3", 0, -1}, {L"sharpen", 0, -1}};
  for (const auto& c : cases) {
    ColorOperationParams params{-1, 0};
    EXPECT_EQ(Run(4, c.answer, &params), c.result) << (c.answer ? "answer" : "no answer");
    EXPECT_EQ(params.operation, c.operation);
  }
  EXPECT_NE(sink_.text.find("no operation \"sharpen\": cancel"), std::string::npos) << sink_.text;
}

TEST_F(ColourDialogs, TheReductionTakesACountInRangeOrTheConversion) {
  const struct {
    const wchar_t* answer;
    int result;
    int count;
    int reduce;
  } cases[] = {{L"16", 1, 16, 1},     {L"ok", 1, 200, 1},   {L"4", 1, 4, 1},   {L"256", 1, 256, 1},
               {L"bitonal", 1, 200, 0}, {L"3", 0, 200, -1}, {L"257", 0, 200, -1}, {L"16.5", 0, 200, -1},
               {L"cancel", 0, 200, -1}, {nullptr, 0, 200, -1}};
  for (const auto& c : cases) {
    ColorReductionParams params{200, 1000, 256, 4, -1};
    EXPECT_EQ(Run(3, c.answer, &params), c.result) << (c.answer ? "answer" : "no answer");
    EXPECT_EQ(params.count, c.count);
    EXPECT_EQ(params.reduce, c.reduce);
  }
  // Counting stops at 260 colours: the dialog says only that there are more than 256.
  ColorReductionParams params{200, 260, 256, 4, -1};
  Run(3, L"16", &params);
  EXPECT_NE(sink_.text.find("[colour reduction] more than 256 colours in use, 4 to 256, offered 200\n  -> 16 colours"),
            std::string::npos)
      << sink_.text;
  params = {100, 200, 200, 4, -1};
  Run(3, L"ok", &params);
  EXPECT_NE(sink_.text.find("[colour reduction] 200 colours in use, 4 to 200, offered 100\n  -> 100 colours"),
            std::string::npos)
      << sink_.text;
}

TEST_F(ColourDialogs, TheNewImageSizeKeepsWithinTheLimits) {
  const struct {
    const wchar_t* answer;
    int pixelLimit;
    int result;
    double dpi, width, height;
    int answerField;
  } cases[] = {{L"300 2000 1500", 0, 1, 300, 2000, 1500, 1},
               {L"300 2000 1500", 1000000, 0, 0, 0, 0, 0},
               {L"pick 200", 0, 1, 200, 0, 0, 2},
               {L"300 19 1500", 0, 0, 0, 0, 0, 0},
               {L"300 131057 20", 0, 0, 0, 0, 0, 0},
               {L"0 100 100", 0, 0, 0, 0, 0, 0},
               {L"cancel", 0, 0, 0, 0, 0, 0}};
  for (const auto& c : cases) {
    NewImageDialogParams params{};
    params.inches = 1;
    params.pixelLimit = c.pixelLimit;
    params.sideLimit = 131056;
    params.smallestSide = 20;
    params.systemError = 5;
    EXPECT_EQ(Run(8, c.answer, &params), c.result) << std::string(c.answer, c.answer + wcslen(c.answer));
    EXPECT_EQ(params.dpi, c.dpi);
    EXPECT_EQ(params.width, c.width);
    EXPECT_EQ(params.height, c.height);
    EXPECT_EQ(params.answer, c.answerField);
    // A refusal is the person's, not a system failure.
    EXPECT_EQ(params.systemError, 0);
  }
}

TEST_F(ColourDialogs, ARecordMissingIsRefused) {
  for (int ordinal : {3, 4, 8}) EXPECT_EQ(Run(ordinal, L"ok", nullptr), 0);
}

}  // namespace

}  // namespace companions_colour_dialogs_test
