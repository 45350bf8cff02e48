// The colour library's image choice, headless: the plug-in's callback fills the list, the
// script's answer takes a row, and the transcript shows what was offered.
#include <gtest/gtest.h>

#include <string>

#include "platform/companions/image_list_dialog.h"
#include "platform/host/editor/command_line.h"
#include "platform/host/editor/script_answers.h"

namespace companions_image_list_dialog_test {

namespace {

class RecordingSink : public jovhost::TranscriptSink {
 public:
  void write(const std::string& utf8) override { text += utf8; }
  std::string text;
};

// Two definitions' rows as the plug-in adds them: key, file name, kind, path, embedded.
int FillTwoImages(ImageListChoiceParams* params, CompanionListView* list) {
  const wchar_t* keys[] = {L"scanA", L"mapB"};
  for (int i = 0; i < 2; ++i) {
    int row = list->insertItem(list->itemCount(), keys[i]);
    list->setItemText(row, 1, std::wstring(keys[i]) + L".tif");
    list->setItemText(row, 2, i == 0 ? L"bitonal" : L"colour");
    list->setItemText(row, 3, L"/drawings/" + std::wstring(keys[i]) + L".tif");
    list->setItemText(row, 4, L"no");
    list->setItemData(row, 1000 + i);
  }
  params->rowCount = list->itemCount();
  return 1;
}

int FailToFill(ImageListChoiceParams*, CompanionListView*) { return 0; }

class ImageListDialog : public ::testing::Test {
 protected:
  void SetUp() override {
    jovhost::ClearAnswers();
    jovhost::SetTranscriptSink(&sink_);
  }
  void TearDown() override {
    jovhost::TranscriptFinish();
    jovhost::SetTranscriptSink(nullptr);
    jovhost::ClearAnswers();
  }
  // Runs the dialog through its ordinal as the plug-in calls it.
  int choose(const wchar_t* answer, ImageListChoiceParams& params) {
    if (answer) jovhost::QueueAnswer("dialog", answer);
    JovColorEntry entry = JovColor28Ordinal(2);
    EXPECT_NE(entry, nullptr);
    PromptLookups lookups{nullptr, nullptr};
    return entry(nullptr, &params, &lookups);
  }
  static ImageListChoiceParams Params(ImageListFillCallback fill) {
    ImageListChoiceParams params{};
    params.fillList = fill;
    params.kind = 3;
    params.allEntities = 1;
    params.chosen = -1;
    return params;
  }
  RecordingSink sink_;
};

TEST_F(ImageListDialog, ARowNumberOrItemTextTakesThatRowsData) {
  struct Case {
    const wchar_t* answer;
    std::intptr_t chosen;
  } cases[] = {{L"2", 1001}, {L"1", 1000}, {L"MAPB", 1001}};
  for (const Case& c : cases) {
    ImageListChoiceParams params = Params(FillTwoImages);
    EXPECT_EQ(choose(c.answer, params), 1);
    EXPECT_EQ(params.chosen, c.chosen);
    EXPECT_EQ(params.noRowTaken, 0);
    EXPECT_EQ(params.rowCount, 2);
  }
  EXPECT_NE(sink_.text.find("1 scanA | scanA.tif | bitonal | /drawings/scanA.tif | no"), std::string::npos)
      << sink_.text;
  EXPECT_NE(sink_.text.find("-> row 2"), std::string::npos);
}

TEST_F(ImageListDialog, OkWithoutARowAndCancelLeaveTheChoiceAlone) {
  struct Case {
    const wchar_t* answer;
    int result;
    int noRowTaken;
    const char* noted;
  } cases[] = {{L"ok", 1, 1, "-> OK, no row taken"},
               {L"cancel", 0, 0, "-> cancel"},
               {nullptr, 0, 0, "-> cancel"},
               {L"3", 0, 0, "no row \"3\": cancel"},
               {L"plan", 0, 0, "no row \"plan\": cancel"}};
  for (const Case& c : cases) {
    sink_.text.clear();
    ImageListChoiceParams params = Params(FillTwoImages);
    EXPECT_EQ(choose(c.answer, params), c.result);
    EXPECT_EQ(params.chosen, -1);
    EXPECT_EQ(params.noRowTaken, c.noRowTaken);
    EXPECT_NE(sink_.text.find(c.noted), std::string::npos) << sink_.text;
  }
}

TEST_F(ImageListDialog, AListThatCannotBeFilledOffersNoRow) {
  ImageListChoiceParams params = Params(FailToFill);
  EXPECT_EQ(choose(L"1", params), 0);
  EXPECT_NE(sink_.text.find("[image list] (not filled)"), std::string::npos) << sink_.text;
  params = Params(nullptr);
  EXPECT_EQ(choose(L"ok", params), 1);
  EXPECT_EQ(JovColor28Ordinal(2)(nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(JovColor28Ordinal(99), nullptr);
}

TEST(CompanionListView, InsertsRowsAtTheirPlaceAndRefusesCellsThatDoNotExist) {
  CompanionListView list;
  EXPECT_EQ(list.insertItem(5, L"b"), 0);
  EXPECT_EQ(list.insertItem(0, L"a"), 0);
  EXPECT_EQ(list.insertItem(-1, L"x"), -1);
  EXPECT_EQ(list.itemText(1, 0), L"b");
  EXPECT_FALSE(list.setItemText(2, 1, L"no row"));
  EXPECT_FALSE(list.setItemText(0, 5, L"no column"));
  EXPECT_FALSE(list.setItemData(-1, 3));
  EXPECT_EQ(list.itemText(0, 7), L"");
  EXPECT_EQ(list.itemData(9), 0);
}

}  // namespace

}  // namespace companions_image_list_dialog_test
