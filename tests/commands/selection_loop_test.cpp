// The raster selection loop on the command line: which prompt asks, what the mode store keeps,
// and that every way out ends the loop. The pixels each mode selects are checked by the host
// scripts tests/host/selection_*.jvs with the engine's call trace.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frame/image_record.h"
#include "frame/input_status.h"
#include "frame/main_prompts.h"
#include "frame/prompt_tables.h"
#include "fuzz/selection_loop_input.h"
#include "image/engine_wrappers.h"
#include "image/jactive_command.h"
#include "platform/host/editor/script_session.h"
#include "raster/rastedit/raster_edit.h"
#include "raster/rastedit/redit_codes.h"
#include "rasterize/raster_selection.h"
#include "tests/image/image_fixtures.h"
#include "tests/support/fuzz_corpus.h"

namespace commands_selection_loop_test {

namespace {

std::string Narrow(const std::wstring& text) { return std::string(text.begin(), text.end()); }

class SelectionLoopTest : public ImageDrawingTest {
 protected:
  void SetUp() override {
    ImageDrawingTest::SetUp();
    PlaceEntity(AttachDefinition(L"plan", ImageFixturePath("plan_a.tif")));
    ASSERT_EQ(CmdJACTIVE(), 1) << transcript.take();
    transcript.take();
  }

  int Select(std::vector<std::wstring> answers, std::int32_t& store,
             const std::wstring& keywords = PromptText(prompt::kSelectionKeywords)) {
    jovhost::ScopedAnswers scripted(std::move(answers));
    return SelectRasterObjects(1, &store, keywords.c_str(), 1);
  }

  static std::string Header(const wchar_t* keyword) {
    return Narrow(FormatPrompt(112, {keyword}));
  }
  static std::string Prompt(int n) { return Narrow(PromptText(n)); }

  // How often the text occurs in what was printed.
  static int Count(const std::string& text, const std::string& part) {
    int count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
      ++count;
    return count;
  }
};

TEST_F(SelectionLoopTest, FirstPromptIsTheHeaderOnlyWhileTheModeStays) {
  std::int32_t store = kSelectLine;
  ASSERT_EQ(Select({L"1,1", L"30,20", L"WP", L"1,1", L"20,1", L"20,20", L"", L"2,2", L"21,2",
                    L"21,21", L"", L""},
                   store),
            1);
  const std::string text = transcript.take();
  // The stored line mode asks its first point with the header; the switch to polygons asks
  // the first vertex with its own prompt once, the next polygon with the header.
  const std::size_t lineHeader = text.find(Header(L"L"));
  const std::size_t polygonOwn = text.find(Prompt(534));
  const std::size_t polygonHeader = text.find(Header(L"WP"));
  ASSERT_NE(lineHeader, std::string::npos) << text;
  ASSERT_NE(polygonOwn, std::string::npos) << text;
  ASSERT_NE(polygonHeader, std::string::npos) << text;
  EXPECT_LT(lineHeader, polygonOwn);
  EXPECT_LT(polygonOwn, polygonHeader);
  EXPECT_EQ(Count(text, Prompt(534)), 1) << text;
  EXPECT_EQ(store, kSelectPolygon);
}

TEST_F(SelectionLoopTest, EscapeAtAFirstCornerStoresTheLastCompletedMode) {
  std::int32_t store = kSelectWindow;
  EXPECT_EQ(Select({L"L", L"1,1", L"30,20", L"W", L"^C"}, store), 0);
  EXPECT_EQ(store, kSelectLine);
}

// Escape ends the selection wherever it is typed: the lines after it are not read as corners.
TEST_F(SelectionLoopTest, EscapeAtTheOppositeCornerEndsTheSelection) {
  std::int32_t store = kSelectWindow;
  EXPECT_EQ(Select({L"1,1", L"^C", L"2,2", L"30,20"}, store), 0);
  EXPECT_EQ(Count(transcript.take(), Header(L"W")), 1);
  EXPECT_EQ(store, kSelectWindow);
}

TEST_F(SelectionLoopTest, ActionModesLeaveTheStoredMode) {
  std::int32_t store = kSelectWindow;
  EXPECT_EQ(Select({L"CW", L"1,1", L"30,20", L"ALL", L"U", L"V", L"P", L"TI", L""}, store), 1);
  const std::string text = transcript.take();
  EXPECT_NE(text.find(Prompt(49)), std::string::npos) << text;
  EXPECT_EQ(store, kSelectCrossingWindow);
  // After every action the loop asks in the crossing window mode again, with its header.
  EXPECT_EQ(Count(text, Header(L"CW")), 6) << text;
}

TEST_F(SelectionLoopTest, RemovingWithNothingSelectedKeepsAdding) {
  std::int32_t store = kSelectWindow;
  EXPECT_EQ(Select({L"R", L"^C"}, store), 0);
  const std::string text = transcript.take();
  EXPECT_NE(text.find(Prompt(18)), std::string::npos) << text;
  EXPECT_EQ(Count(text, Header(L"W")), 2) << text;
  EXPECT_EQ(text.find(Narrow(FormatPrompt(113, {L"W"}))), std::string::npos) << text;
}

TEST_F(SelectionLoopTest, RemovingAfterASelectionAsksWithTheRemoveHeader) {
  std::int32_t store = kSelectWindow;
  EXPECT_EQ(Select({L"ALL", L"R", L"AD", L""}, store), 1);
  const std::string text = transcript.take();
  const std::size_t removing = text.find(Narrow(FormatPrompt(113, {L"W"})));
  ASSERT_NE(removing, std::string::npos) << text;
  EXPECT_NE(text.find(Header(L"W"), removing), std::string::npos) << text;
}

TEST_F(SelectionLoopTest, ThreePointsOnALineAskTheModeAgainWhateverTheLastStatus) {
  // An earlier input left the value of "all" as its status; the refused arc must not act on it.
  SetInputStatus(kSelectAll);
  std::int32_t store = kSelectArc;
  EXPECT_EQ(Select({L"1,1", L"2,2", L"3,3", L"^C"}, store), 0);
  const std::string text = transcript.take();
  EXPECT_NE(text.find(Prompt(8)), std::string::npos) << text;
  EXPECT_EQ(text.find(Prompt(49)), std::string::npos) << text;
  EXPECT_EQ(Count(text, Header(L"A")), 2) << text;
  EXPECT_EQ(store, kSelectArc);
}

TEST_F(SelectionLoopTest, AKeywordOutsideTheTableAsksTheLastModeAgain) {
  std::int32_t store = kSelectWindow;
  const std::wstring keywords = std::wstring(PromptText(prompt::kSelectionKeywords)) + L" ZZ";
  EXPECT_EQ(Select({L"ZZ", L"ZZ", L"^C"}, store, keywords), 0);
  EXPECT_EQ(Count(transcript.take(), Header(L"W")), 3);
}

TEST_F(SelectionLoopTest, AStoreHoldingNoShapeModeStartsWithTheWindow) {
  for (std::int32_t held : {std::int32_t{kSelectAll}, std::int32_t{kSelectPrevious},
                            std::int32_t{kSelectView}, std::int32_t{kSelectNotFound}, 100, -3}) {
    std::int32_t store = held;
    EXPECT_EQ(Select({L"^C"}, store), 0);
    EXPECT_NE(transcript.take().find(Header(L"W")), std::string::npos) << held;
    EXPECT_EQ(store, kSelectWindow) << held;
  }
}

TEST_F(SelectionLoopTest, DrawingEntitiesEndTheSelectionWhileTheyCannotBeRasterized) {
  std::int32_t store = kSelectWindow;
  EXPECT_EQ(Select({L"1,1", L"30,20", L"E"}, store), 1);
  EXPECT_EQ(store, kSelectWindow);
}

TEST_F(SelectionLoopTest, EnterFinishesAndTheSelectionStaysForTheCommand) {
  std::int32_t store = kSelectWindow;
  EXPECT_EQ(Select({L"ALL", L""}, store), 1);
  EXPECT_EQ(ReditBoundsNonEmpty(), 1);
}

// plan_a.tif is 40 x 30 pixels, one drawing unit each, black in columns and rows 5 to 20.
TEST_F(SelectionLoopTest, TextBoxIsAskedAgainUntilItHoldsBlackPixels) {
  std::int32_t store = kSelectWindow;
  geoPoint corners[4] = {};
  {
    jovhost::ScopedAnswers answers(
        {L"25,2", L"38,2", L"38,8", L"4,9", L"22,9", L"22,26", L""});
    EXPECT_EQ(SelectRasterTextBox(1, &store, PromptText(prompt::kSelectionKeywords), corners), 1);
  }
  EXPECT_NE(transcript.take().find(Prompt(7)), std::string::npos);
  const geoPoint expected[4] = {{4, 9}, {22, 9}, {22, 26}, {4, 26}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_NEAR(corners[i].x, expected[i].x, 1e-9) << i;
    EXPECT_NEAR(corners[i].y, expected[i].y, 1e-9) << i;
  }
  EXPECT_EQ(ReditBoundsNonEmpty(), 1);
}

TEST_F(SelectionLoopTest, CancelledTextBoxLeavesNothingSelected) {
  std::int32_t store = kSelectLine;
  geoPoint corners[4] = {};
  jovhost::ScopedAnswers answers({L"4,9", L"22,9", L"^C"});
  EXPECT_EQ(SelectRasterTextBox(1, &store, PromptText(prompt::kSelectionKeywords), corners), 0);
  EXPECT_EQ(ReditBoundsNonEmpty(), 0);
  EXPECT_EQ(store, kSelectLine);
}

TEST_F(SelectionLoopTest, TextWindowStartsFromTheCallersBoxInPixels) {
  std::int32_t store = kSelectWindow;
  geoPoint vertices[5] = {{0, 0}, {40, 0}, {40, 30}, {0, 30}, {0, 0}};
  geoPolyline box{};
  box.count = 5;
  box.flags = 1;
  box.vertices = vertices;
  {
    jovhost::ScopedAnswers answers({L""});
    EXPECT_EQ(SelectRasterTextWindow(0, &store, PromptText(prompt::kSelectionKeywords), box), 1);
  }
  EXPECT_EQ(ReditBoundsNonEmpty(), 1);
}

TEST_F(SelectionLoopTest, ContinuedSelectionKeepsWhatTheCallerSelected) {
  std::int32_t store = kSelectWindow;
  RasterEdit(REDIT_PICK_CUT, nullptr);
  RasterEdit(REDIT_ADD, nullptr);
  ASSERT_EQ(RasterEdit(REDIT_ALL, nullptr), 0);
  {
    jovhost::ScopedAnswers answers({L""});
    EXPECT_EQ(ContinueRasterSelection(1, &store, PromptText(prompt::kSelectionKeywords), 1), 1);
  }
  EXPECT_EQ(ReditBoundsNonEmpty(), 1);
}

TEST(SelectionLoopWithoutImage, AnswersZeroBeforeAsking) {
  InstallShippedPrompts();
  TranscriptCapture transcript;
  std::int32_t store = kSelectLine;
  jovhost::ScopedAnswers answers({L"1,1"});
  EXPECT_EQ(SelectRasterObjects(1, &store, PromptText(prompt::kSelectionKeywords), 1), 0);
  EXPECT_EQ(answers.remaining(), 1u);
  EXPECT_EQ(store, kSelectLine);
}

TEST(SelectionLoopFuzzCorpus, ReplaysEveryInput) {
  InstallShippedPrompts();
  ReplayFuzzCorpus("selection_loop", RunSelectionLoopInput);
}

}  // namespace

}  // namespace commands_selection_loop_test
