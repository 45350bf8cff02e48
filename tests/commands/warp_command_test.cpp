// JWARP on the editing fixture: control points from the dialog and the command line, the grid,
// the temporary markers with the point display they need, and the warp itself.
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "commands/warp_command.h"
#include "commands/warp_markers.h"
#include "frame/database_utilities.h"
#include "frame/life_cycle.h"
#include "platform/host/database/entities.h"
#include "platform/host/database/symbol_tables.h"
#include "platform/host/editor/script_answers.h"
#include "platform/host/editor/sysvars.h"
#include "tests/commands/edit_fixture.h"

namespace commands_warp_command_test {

namespace {

using jovhost::ScopedAnswers;

class WarpCommandTest : public EditCommandTest {
 protected:
  void SetUp() override {
    EditCommandTest::SetUp();
    jovhost::ClearAnswers();
    std::string error;
    ASSERT_TRUE(jovhost::SetSysVarFromText(L"PDMODE", L"3", error)) << error;
    ASSERT_TRUE(jovhost::SetSysVarFromText(L"PDSIZE", L"0.5", error)) << error;
    HostVersion = 0;
  }
  void TearDown() override {
    jovhost::ClearAnswers();
    EditCommandTest::TearDown();
  }

  static void UseDialog(const std::vector<std::wstring>& choices) {
    HostVersion = 12;
    std::string error;
    ASSERT_TRUE(jovhost::SetSysVarFromText(L"CMDDIA", L"1", error)) << error;
    for (const std::wstring& choice : choices) jovhost::QueueAnswer("dialog", choice);
  }

  // Lines and point entities of model space that are not erased.
  static std::pair<int, int> LiveMarkers() {
    int lines = 0, points = 0;
    ZcDbBlockTableRecord* model = OpenModelSpace(ZcDb::kForRead);
    EXPECT_NE(model, nullptr);
    if (model == nullptr) return {0, 0};
    const ZcDbObjectIdArray ids = model->entityIds();
    model->close();
    for (const ZcDbObjectId& id : ids) {
      ZcDbEntity* entity = nullptr;
      if (zcdbOpenObject(entity, id, ZcDb::kForRead) != Zcad::eOk) continue;
      if (!entity->isErased()) {
        lines += dynamic_cast<ZcDbLine*>(entity) != nullptr;
        points += dynamic_cast<ZcDbPoint*>(entity) != nullptr;
      }
      entity->close();
    }
    return {lines, points};
  }

  static void ExpectCleanedUp() {
    EXPECT_EQ(LiveMarkers(), std::make_pair(0, 0));
    EXPECT_EQ(jovhost::SysVarAsText(L"PDMODE"), L"3");
    EXPECT_EQ(jovhost::SysVarAsText(L"PDSIZE"), L"0.5");
  }

  // The (x, y) of every prompt in the transcript made from the text before "<x,y>".
  static std::vector<std::pair<double, double>> PromptPoints(const std::string& text,
                                                             const std::string& lead) {
    std::vector<std::pair<double, double>> points;
    const std::regex pattern(lead + " <([-0-9.]+),([-0-9.]+)>");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), pattern); it != std::sregex_iterator(); ++it) {
      points.emplace_back(std::stod((*it)[1]), std::stod((*it)[2]));
    }
    return points;
  }

  static int Count(const std::string& text, const std::string& what) {
    int n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
  }
};

TEST(WarpGridCount, WholeCellsPlusTheFarEdgeOnce) {
  struct Case {
    double low, high, cell;
    long long count;
  } cases[] = {{0, 10, 3, 5}, {0, 9, 3, 4}, {20, 29, 3, 4}, {0, 10, 10, 2}, {0, 10, 0, 0}, {0, 0, 3, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.high) + " / " + std::to_string(c.cell));
    EXPECT_EQ(WarpGridCount(c.low, c.high, c.cell), c.count);
  }
}

TEST(WarpDialogText, KeysMapOntoThreeRangesOfDialogTexts) {
  InstallShippedPrompts();
  EXPECT_STREQ(WarpDialogText(5001), DialogPromptText(119));
  EXPECT_STREQ(WarpDialogText(5017), DialogPromptText(135));
  EXPECT_STREQ(WarpDialogText(5100), DialogPromptText(136));
  EXPECT_STREQ(WarpDialogText(5118), DialogPromptText(154));
  EXPECT_STREQ(WarpDialogText(5200), DialogPromptText(155));
  EXPECT_STREQ(WarpDialogText(5222), DialogPromptText(177));
  for (int key : {5000, 5018, 5099, 5119, 5199, 5223, 0}) EXPECT_EQ(WarpDialogText(key), nullptr) << key;
}

TEST_F(WarpCommandTest, GridOverAWindowWithAPartialLastCell) {
  struct Case {
    const wchar_t* corner;
    std::vector<double> xs;
  } cases[] = {{L"30,29", {20, 23, 26, 29, 30}}, {L"29,29", {20, 23, 26, 29}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.corner, c.corner + 5));
    UseDialog({L"grid", L"warp"});
    std::vector<std::wstring> answers = {L"20,20", c.corner, L"0,0", L"3,3"};
    answers.resize(answers.size() + c.xs.size() * 4, L"");  // every grid point stays where it is
    {
      ScopedAnswers scripted(answers);
      CmdJWARP();
      EXPECT_EQ(scripted.remaining(), 0u);
    }
    const std::string text = transcript.take();
    std::vector<std::pair<double, double>> expected;
    for (double y : {20.0, 23.0, 26.0, 29.0})
      for (double x : c.xs) expected.emplace_back(x, y);
    EXPECT_EQ(PromptPoints(text, "Source point"), expected) << text;
    ExpectCleanedUp();
  }
}

TEST_F(WarpCommandTest, TooFineACellIsAskedAgain) {
  UseDialog({L"grid"});
  // 0.3 x 0.3 over 10 x 9 would be 35 x 32 points; then a cell wider than the window.
  ScopedAnswers scripted({L"20,20", L"30,29", L"0,0", L"0.3,0.3", L"0,0", L"11,1", L"0,0", L"3,3", L"^C"});
  EXPECT_EQ(CmdJWARP(), 0);
  const std::string text = transcript.take();
  EXPECT_EQ(Count(text, "give at most 1024 grid points"), 2) << text;
  EXPECT_EQ(PromptPoints(text, "Source point").size(), 1u) << text;
  ExpectCleanedUp();
}

TEST_F(WarpCommandTest, DeleteAllThenAddNumbersThePairsAfresh) {
  UseDialog({L"add", L"clear", L"add", L"cancel"});
  ScopedAnswers scripted({L"30,30", L"35,35", L"40,40", L"45,45", L"", L"50,50", L"55,55", L"60,60", L"",
                          L"", L"^C"});
  EXPECT_EQ(CmdJWARP(), 0);
  const std::string text = transcript.take();
  const std::size_t cleared = text.find("-> clear");
  ASSERT_NE(cleared, std::string::npos) << text;
  const std::string after = text.substr(cleared);
  EXPECT_EQ(Count(after, "Source point 1:"), 1) << after;
  EXPECT_EQ(Count(after, "Source point 2:"), 1) << after;
  EXPECT_EQ(Count(after, "Source point 3:"), 1) << after;  // answered with Enter: adding ends
  EXPECT_NE(after.find("1: 50,50 -> 55,55\n  2: 60,60 -> 60,60\n  -> cancel"), std::string::npos) << after;
  ExpectCleanedUp();
}

TEST_F(WarpCommandTest, EditingKeepsThePairsPlaceAndRemakesItsMarkers) {
  UseDialog({L"add", L"edit 2", L"delete", L"cancel"});
  ScopedAnswers scripted({L"30,30", L"31,31", L"40,40", L"41,41", L"50,50", L"51,51", L"",
                          L"44,44", L"46,46"});
  EXPECT_EQ(CmdJWARP(), 0);
  const std::string text = transcript.take();
  EXPECT_NE(text.find("1: 30,30 -> 31,31\n  2: 44,44 -> 46,46\n  3: 50,50 -> 51,51\n  -> delete (none selected)"),
            std::string::npos)
      << text;
  EXPECT_EQ(Count(text, "Select a control point pair in the list first."), 1) << text;
  ASSERT_EQ(WarpMarkerLines.length(), 3);
  ZcDbLine* line = nullptr;
  ASSERT_EQ(zcdbOpenObject(line, WarpMarkerLines.at(1), ZcDb::kForRead, true), Zcad::eOk);
  EXPECT_EQ(line->startPoint().x, 44);
  EXPECT_EQ(line->endPoint().y, 46);
  EXPECT_TRUE(line->isErased());  // the run is over: every marker went
  line->close();
  ExpectCleanedUp();
}

TEST_F(WarpCommandTest, DeletingTheSelectedPair) {
  UseDialog({L"add", L"delete 1", L"cancel"});
  ScopedAnswers scripted({L"30,30", L"", L"40,40", L"41,41", L""});
  EXPECT_EQ(CmdJWARP(), 0);
  const std::string text = transcript.take();
  EXPECT_NE(text.find("1: 30,30 -> 30,30\n  2: 40,40 -> 41,41\n  -> delete 1"), std::string::npos) << text;
  EXPECT_NE(text.find("1: 40,40 -> 41,41\n  -> cancel"), std::string::npos) << text;
  ExpectCleanedUp();
}

TEST_F(WarpCommandTest, OnePairOnTheCommandLineIsRefusedAtOnce) {
  ScopedAnswers scripted({L"1"});
  EXPECT_EQ(CmdJWARP(), 0);
  const std::string text = transcript.take();
  EXPECT_NE(text.find("At least two control point pairs are needed to warp the image.\n"), std::string::npos) << text;
  EXPECT_EQ(text.find("Source point"), std::string::npos) << text;
  ExpectCleanedUp();
}

TEST_F(WarpCommandTest, ATranslationMovesEveryBlackPixel) {
  // Control points around everything black, all moved 6 columns right and 4 rows down.
  std::vector<std::wstring> answers = {L"4"};
  for (auto [x, y] : {std::pair(5, 5), std::pair(187, 5), std::pair(187, 155), std::pair(5, 155)}) {
    answers.push_back(At(x, y));
    answers.push_back(At(x + 6, y + 4));
  }
  {
    ScopedAnswers scripted(answers);
    EXPECT_EQ(CmdJWARP(), 1) << transcript.take();
  }
  EXPECT_TRUE(SamePixels(EnginePixels(), Placed(BitPicture(kHeight, kWidth), original,
                                                [](int c, int r) { return std::pair(c + 6, r + 4); })));
  ExpectCleanedUp();
}

TEST_F(WarpCommandTest, AFailingWarpIsReported) {
  // No control point lies on the image.
  ScopedAnswers scripted({L"2", L"500,500", L"510,510", L"600,600", L""});
  EXPECT_EQ(CmdJWARP(), 0);
  const std::string text = transcript.take();
  EXPECT_NE(text.find("The image could not be warped.\n"), std::string::npos) << text;
  EXPECT_TRUE(SamePixels(EnginePixels(), original));
  ExpectCleanedUp();
}

}  // namespace

}  // namespace commands_warp_command_test
