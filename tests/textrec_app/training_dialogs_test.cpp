// The training dialog and its two list editors on the shipped "mova.dcl", the person's actions
// answered from queued dialog answers as a script gives them.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "frame/dcl_dialogs.h"
#include "platform/host/editor/file_search.h"
#include "platform/host/editor/script_answers.h"
#include "tests/frame/frame_fixtures.h"
#include "tests/support/temp_file.h"
#include "textrec/text_training_dialogs.h"

namespace textrec_app_training_dialogs_test {

namespace {

struct Outcome {
  int answer = -1;
  int accepted = -1;
  int orientationCount = -1;
  std::int16_t* orientations = nullptr;
  int characterCount = -1;
  wchar_t** characters = nullptr;

  std::vector<int> Orientations() const {
    return orientations == nullptr ? std::vector<int>()
                                   : std::vector<int>(orientations, orientations + orientationCount);
  }
  std::vector<std::wstring> Characters() const {
    std::vector<std::wstring> list;
    for (int i = 0; characters != nullptr && i < characterCount; ++i) list.push_back(characters[i]);
    return list;
  }
};

class TrainingDialogs : public ::testing::Test {
 protected:
  void SetUp() override {
    InstallShippedPrompts();
    jovhost::SetSupportPath({JOV_SUPPORT_DIR});
    static const int loaded = LoadDclFile();
    ASSERT_EQ(loaded, 1);
    jovhost::ClearAnswers();
    // Both lists emptied and both switches on.
    Run({L"textTrain toggleCharacters=1 toggleOrient=1 buttonEditCharList buttonEditOrientList ok",
         L"TextTrainChars buttonDeleteAllChar ok", L"TextTrainOrient buttonDeleteAllOrient ok"});
    transcript_.take();
  }
  void TearDown() override {
    EXPECT_TRUE(jovhost::PendingAnswers().empty()) << "answers left unused";
    jovhost::ClearAnswers();
  }

  static Outcome Run(const std::vector<std::wstring>& answers) {
    for (const std::wstring& answer : answers) jovhost::QueueAnswer("dialog", answer);
    Outcome out;
    out.answer = RunTextTrainDialog(&out.accepted, &out.orientationCount, &out.orientations,
                                    &out.characterCount, &out.characters);
    return out;
  }

  TranscriptCapture transcript_;
};

TEST_F(TrainingDialogs, CharactersAreListedOnceUpToFifteen) {
  std::wstring adds = L"TextTrainChars";
  for (wchar_t c = L'A'; c <= L'P'; ++c) adds += std::wstring(L" editSearchChar=") + c;
  adds += L" editSearchChar=C ok";  // a repeat
  const Outcome out = Run({L"textTrain buttonEditCharList ok", adds});
  EXPECT_EQ(out.answer, 1);
  EXPECT_EQ(out.accepted, 1);
  std::vector<std::wstring> expected;
  for (wchar_t c = L'A'; c <= L'O'; ++c) expected.push_back(std::wstring(1, c));
  EXPECT_EQ(out.Characters(), expected) << "the sixteenth character is refused";
}

TEST_F(TrainingDialogs, EntriesKeepEightCharactersAndCompareOnThem) {
  const Outcome out = Run({L"textTrain buttonEditCharList ok",
                           L"TextTrainChars editSearchChar=ABCDEFGHIJ editSearchChar=ABCDEFGHXY "
                           L"editSearchChar=fi editSearchChar= buttonAddChar ok"});
  EXPECT_EQ(out.Characters(), (std::vector<std::wstring>{L"ABCDEFGH", L"fi"}));
  // The edit box is emptied after each addition, so the button adds nothing more.
  const std::string text = transcript_.take();
  EXPECT_EQ(text.find("failure"), std::string::npos) << text;
}

TEST_F(TrainingDialogs, OrientationsAreWholeDegreesFromZeroTo359) {
  const Outcome out = Run(
      {L"textTrain buttonEditOrientList ok",
       L"TextTrainOrient editSearchOrient=90 editSearchOrient=90.00 editSearchOrient=-90 "
       L"editSearchOrient=725 editSearchOrient=-725 editSearchOrient=359.9 editSearchOrient=360 "
       L"editSearchOrient=-360 editSearchOrient=abc ?listOrient ok"});
  EXPECT_EQ(out.answer, 1);
  EXPECT_EQ(out.Orientations(), (std::vector<int>{90, 270, 5, 355, 359, 0, 0, 0}))
      << "360, -360 and a text without a number (0.00) are all 0";
  const std::string text = transcript_.take();
  EXPECT_NE(text.find("0: 90.00"), std::string::npos) << text;
  EXPECT_NE(text.find("1: -90.00"), std::string::npos) << text;
  EXPECT_NE(text.find("3: -725.00"), std::string::npos) << text;
}

TEST_F(TrainingDialogs, AnEleventhOrientationIsRefused) {
  std::wstring adds = L"TextTrainOrient";
  for (int degrees = 0; degrees <= 100; degrees += 10)
    adds += L" editSearchOrient=" + std::to_wstring(degrees);
  const Outcome out = Run({L"textTrain buttonEditOrientList ok", adds + L" ok"});
  EXPECT_EQ(out.Orientations(), (std::vector<int>{0, 10, 20, 30, 40, 50, 60, 70, 80, 90}));
}

TEST_F(TrainingDialogs, SwitchedOffListsAreNotHandedOut) {
  Run({L"textTrain buttonEditCharList buttonEditOrientList ok", L"TextTrainChars editSearchChar=x ok",
       L"TextTrainOrient editSearchOrient=45 ok"});
  const Outcome out = Run({L"textTrain toggleCharacters=0 toggleOrient=0 buttonEditCharList ok"});
  EXPECT_EQ(out.answer, 1);
  EXPECT_EQ(out.accepted, 1);
  EXPECT_EQ(out.characterCount, 0);
  EXPECT_EQ(out.characters, nullptr) << "with the characters switch off, even with entries";
  EXPECT_EQ(out.orientationCount, 0);
  EXPECT_EQ(out.orientations, nullptr);
  const std::string text = transcript_.take();
  EXPECT_NE(text.find("buttonEditCharList is disabled"), std::string::npos) << text;

  // The switches are kept for the next run, and the lists with them.
  const Outcome again = Run({L"textTrain toggleCharacters=1 toggleOrient=1 ok"});
  EXPECT_EQ(again.Characters(), std::vector<std::wstring>{L"x"});
  EXPECT_EQ(again.Orientations(), std::vector<int>{45});
}

TEST_F(TrainingDialogs, DeletingTheSelectedEntryMovesTheLaterOnesUp) {
  const Outcome out =
      Run({L"textTrain buttonEditCharList ok",
           L"TextTrainChars editSearchChar=a editSearchChar=b editSearchChar=c listChars=1 "
           L"buttonDeleteChar listChars=7 buttonDeleteChar ok"});
  EXPECT_EQ(out.Characters(), (std::vector<std::wstring>{L"a", L"c"}));
  // Emptied, the list's delete buttons are disabled.
  Run({L"textTrain buttonEditCharList ok",
       L"TextTrainChars buttonDeleteAllChar buttonDeleteChar ?buttonDeleteAllChar ok"});
  const std::string text = transcript_.take();
  EXPECT_NE(text.find("buttonDeleteChar is disabled"), std::string::npos) << text;
  EXPECT_NE(text.find("buttonDeleteAllChar = \"\" (disabled)"), std::string::npos) << text;
}

TEST_F(TrainingDialogs, CancelHandsOutNothing) {
  Run({L"textTrain buttonEditCharList ok", L"TextTrainChars editSearchChar=q ok"});
  const Outcome out = Run({L"textTrain cancel"});
  EXPECT_EQ(out.answer, 0);
  EXPECT_EQ(out.accepted, 0);
  EXPECT_EQ(out.characterCount, 0);
  EXPECT_EQ(out.characters, nullptr);
  EXPECT_EQ(out.orientations, nullptr);
  // No answer at all cancels too.
  EXPECT_EQ(Run({}).answer, 0);
}

TEST_F(TrainingDialogs, ADialogThatCannotOpenIsReported) {
  Outcome out;
  out.answer = TextTrainDialog(-1, &out.accepted, &out.orientationCount, &out.orientations,
                               &out.characterCount, &out.characters);
  EXPECT_EQ(out.answer, 0);
  EXPECT_EQ(out.accepted, 0);
  const std::string text = transcript_.take();
  EXPECT_NE(text.find("[failure] Cannot open the dialog \"textTrain\""), std::string::npos) << text;
}

TEST_F(TrainingDialogs, ListEditorsThatCannotOpenAreReported) {
  // A dialog file holding the training dialog without its two editors.
  TempFile dcl(".dcl");
  {
    std::ofstream out(dcl.path());
    out << "textTrain : dialog { : toggle { key = \"toggleCharacters\"; }"
           " : list_box { key = \"listSearchChars\"; } : button { key = \"buttonEditCharList\"; }"
           " : toggle { key = \"toggleOrient\"; } : list_box { key = \"listSearchOrient\"; }"
           " : button { key = \"buttonEditOrientList\"; } ok_cancel; }";
  }
  const std::wstring path(dcl.path().begin(), dcl.path().end());
  int id = 0;
  ASSERT_EQ(zds_load_dialog(path.c_str(), &id), RTNORM);
  jovhost::QueueAnswer("dialog", L"textTrain buttonEditCharList buttonEditOrientList ok");
  Outcome out;
  out.answer = TextTrainDialog(id, &out.accepted, &out.orientationCount, &out.orientations,
                               &out.characterCount, &out.characters);
  zds_unload_dialog(id);
  EXPECT_EQ(out.answer, 1) << "the training dialog itself goes on";
  const std::string text = transcript_.take();
  EXPECT_NE(text.find("[failure] Cannot open the dialog \"textTrainChar\""), std::string::npos)
      << text;
  EXPECT_NE(text.find("[failure] Cannot open the dialog \"textTrainOrient\""), std::string::npos)
      << text;
}

}  // namespace

}  // namespace textrec_app_training_dialogs_test
