// The text verification dialog, headless: a showing that no @verifier line answers is cancelled
// and fails the script, as an unanswered message box does; accepting it unasked would take the
// text shown, which is empty for a character that matched nothing.
#include <gtest/gtest.h>

#include <string>

#include "platform/companions/text_verify_dialog.h"
#include "platform/host/editor/script_session.h"
#include "tests/companions/transcript_fixture.h"

namespace companions_text_verify_dialog_test {

namespace {

using TextVerifyDialog = TranscriptTest;

TEST_F(TextVerifyDialog, AnUnansweredShowingCancelsAndFailsTheScript) {
  jovhost::ScriptError failure;
  jovhost::TakeScriptFailure(failure);  // what earlier tests left
  const JovDlg28Verify verify = JovDlg28Ordinal(1);
  ASSERT_NE(verify, nullptr);
  wchar_t text[16] = L"";
  double height = 0.1, orientation = 0;
  int scratch = 0, train = 0, keep = 0;
  const int answer = verify(nullptr, 0, kVerifyRecognisedCharacter, text, 16, &height, &orientation,
                            40, 0, 0, 0, 0, 0, 0, 0, 0, 0, nullptr, nullptr, &scratch, &train, &keep,
                            nullptr);
  EXPECT_EQ(answer, 0) << "cancelled, not accepted with the empty text";
  EXPECT_EQ(keep, 0);
  EXPECT_NE(sink_.text.find("-> cancel (no @verifier answer)"), std::string::npos) << sink_.text;
  ASSERT_TRUE(jovhost::TakeScriptFailure(failure));
  EXPECT_NE(failure.message.find("no @verifier line answers showing"), std::string::npos)
      << failure.message;
}

}  // namespace

}  // namespace companions_text_verify_dialog_test
