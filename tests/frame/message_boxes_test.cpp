// Dialog mode from the host's two variables, message boxes answered from the script, and the
// choice between a box and the command line for warnings.
#include <gtest/gtest.h>

#include <string>

#include "frame/command_output.h"
#include "frame/dialog_mode.h"
#include "frame/life_cycle.h"
#include "frame/prompt_tables.h"
#include "platform/host/database/error_status.h"
#include "platform/host/editor/script_answers.h"
#include "platform/host/editor/sysvars.h"
#include "tests/frame/frame_fixtures.h"

namespace frame_message_boxes_test {

namespace {

class MessageBoxes : public ::testing::Test {
 protected:
  void SetUp() override {
    InstallShippedPrompts();
    jovhost::ResetSysVars();
    jovhost::ClearAnswers();
    HostVersion = 25;
    DialogSwitches = 0;
  }
  void TearDown() override {
    jovhost::ResetSysVars();
    HostVersion = 0;
    DialogSwitches = 0;
  }
  static void SetVariables(const wchar_t* dialogs, const wchar_t* files) {
    std::string error;
    ASSERT_TRUE(jovhost::SetSysVarFromText(DialogPromptText(18), dialogs, error)) << error;
    ASSERT_TRUE(jovhost::SetSysVarFromText(DialogPromptText(19), files, error)) << error;
  }
  TranscriptCapture transcript_;
};

TEST_F(MessageBoxes, DialogModeFollowsTheTwoVariables) {
  struct Case {
    const wchar_t* dialogs;
    const wchar_t* files;
    int flags;
  };
  for (const Case& c : {Case{L"0", L"0", 0}, Case{L"1", L"0", 1}, Case{L"0", L"1", 2}, Case{L"1", L"1", 3}}) {
    SetVariables(c.dialogs, c.files);
    EXPECT_EQ(DialogModeFlags(), c.flags) << c.dialogs << c.files;
    EXPECT_EQ(UseDialogs(), c.flags & 1);
  }
}

TEST_F(MessageBoxes, QuestionsAnsweredFromTheScript) {
  struct Case {
    const wchar_t* scripted;  // null: the box is closed without an answer
    int answer;
    int value;
  };
  const Case yesNoCancel[] = {{L"yes", 1, 1}, {L"no", 1, 0}, {L"cancel", 0, 0}, {nullptr, 0, 0}};
  for (const Case& c : yesNoCancel) {
    if (c.scripted != nullptr) jovhost::QueueAnswer("msgbox", c.scripted);
    int value = 7;
    EXPECT_EQ(AskYesNoCancel(L"Save the image?", &value), c.answer);
    EXPECT_EQ(value, c.value);
  }
  const std::string boxes = transcript_.take();
  EXPECT_NE(boxes.find("[message box " + jovhost::WideToUtf8(DialogPromptText(181)) +
                       " (yes no cancel)] Save the image? -> yes"),
            std::string::npos)
      << boxes;

  const Case okCancel[] = {{L"ok", 1, 1}, {L"cancel", 1, 0}, {L"yes", 1, 0}};
  for (const Case& c : okCancel) {
    jovhost::QueueAnswer("msgbox", c.scripted);
    int value = 7;
    EXPECT_EQ(AskOkCancel(L"Go on?", &value), c.answer);
    // "yes" is no button of the box, which then answers as closed: Cancel.
    EXPECT_EQ(value, c.value) << c.scripted;
  }
  EXPECT_NE(transcript_.take().find("[message box " + jovhost::WideToUtf8(PromptText(663)) + " (ok cancel)]"),
            std::string::npos);
}

TEST_F(MessageBoxes, WarningsUseABoxOnlyWithAStoredSwitchOnANewHost) {
  struct Case {
    int hostVersion;
    int switches;
    bool box;
  };
  for (const Case& c : {Case{25, 0, false}, Case{25, 2, true}, Case{25, 1, true}, Case{11, 3, false}}) {
    HostVersion = c.hostVersion;
    DialogSwitches = c.switches;
    ShowMessage(L"Careful.");
    ShowNotice(L"Note.");
    const std::string text = transcript_.take();
    EXPECT_EQ(text.find("[message box") != std::string::npos, c.box) << text;
    EXPECT_NE(text.find("Careful."), std::string::npos);
    EXPECT_NE(text.find("Note."), std::string::npos);
  }
}

TEST_F(MessageBoxes, HostErrorStatusesAndOperationErrors) {
  EXPECT_EQ(PrintErrorStatus(0, L"open"), 0);
  EXPECT_EQ(transcript_.take(), "");
  EXPECT_EQ(PrintErrorStatus(Zcad::eKeyNotFound, L"open"), Zcad::eKeyNotFound);
  EXPECT_EQ(transcript_.take(), " open: eKeyNotFound \n");
  EXPECT_EQ(PrintErrorStatus(Zcad::eWasErased, nullptr), Zcad::eWasErased);
  EXPECT_EQ(transcript_.take(), " Error: eWasErased \n");
  // Each error ends its line: the next one does not run on after it.
  ReportError(L"LINE", L"Cannot make the entity.");
  ReportError(L"LINE", L"Cannot make the entity.");
  const std::string one = jovhost::WideToUtf8(FormatPrompt(32, {L"LINE"})) + "\nCannot make the entity.\n";
  EXPECT_EQ(transcript_.take(), one + one);
}

}  // namespace

}  // namespace frame_message_boxes_test
