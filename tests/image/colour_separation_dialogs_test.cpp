// The separation dialogs driven as a person drives them: the count field's filter, the layer mode
// and format; colours dragged between the areas, images made and renamed with their refusals, the
// overwrite question, and the previews drawn into the dialog's canvas.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "frame/life_cycle.h"
#include "frame/prompt_tables.h"
#include "image/colour_separation_dialogs.h"
#include "image/file_type_tables.h"
#include "platform/host/editor/script_answers.h"
#include "tests/image/colour_test_drawing.h"

namespace image_colour_separation_dialogs_test {

namespace {

class ColourDialogUnderTest : public CClrSepColorDlg {
 public:
  using CClrSepColorDlg::CClrSepColorDlg;
  using DialogWindow::canvas;
  using DialogWindow::Text;
};

void Act(std::initializer_list<const wchar_t*> actions) {
  for (const wchar_t* action : actions) jovhost::QueueAnswer("dialog", action);
}

std::string Utf8(const std::wstring& text) { return jovhost::WideToUtf8(text); }

TEST(ClrSepAssignLayers, TheCountFieldKeepsACountOfOneToTheColours) {
  InstallShippedPrompts();
  TranscriptCapture transcript;
  jovhost::ClearAnswers();
  CClrSepAssignLayers dialog(nullptr, 4, L"plan.png");
  Act({L"type 1008 5", L"show", L"type 1008 12a", L"show", L"type 1008", L"click 1051", L"show",
       L"type 1008 3", L"click 1006", L"select 1041 2", L"click 1051"});
  EXPECT_EQ(dialog.DoModal(), IDOK);
  EXPECT_EQ(dialog.imageCount(), 3);
  EXPECT_EQ(dialog.layerMode(), 2);
  EXPECT_EQ(dialog.outputFormat(), FileTypesSaveBitonal().formatAt(1));
  const std::string shown = transcript.take();
  EXPECT_NE(shown.find("[dialog " + Utf8(DialogPromptText(192)) + ": plan.png]"), std::string::npos) << shown;
  // "5" and "12a" (then 12) end as 1; an empty field is refused by Next and set to 1.
  std::size_t at = 0;
  for (int i = 0; i < 3; ++i) {
    at = shown.find("1008 edit \"1\"", at + 1);
    EXPECT_NE(at, std::string::npos) << i << shown;
  }
  EXPECT_NE(shown.find("1013 static \"(1 - 4)\""), std::string::npos);

  jovhost::QueueAnswer("dialog", L"cancel");
  CClrSepAssignLayers cancelled(nullptr, 4, L"plan.png");
  EXPECT_EQ(cancelled.DoModal(), IDCANCEL);
}

// A palette image of `colours` colours in blocks, split into one engine layer per colour, with a
// separation model of `images` images whose files go into a scratch folder.
class ColourDialogTest : public ColourDrawingTest {
 protected:
  static constexpr int kWidth = 24, kHeight = 12;
  void TearDown() override {
    if (layers_) image_.CloseColorLayers();
    std::filesystem::remove_all(folder_);
    jovhost::ClearAnswers();
    ColourDrawingTest::TearDown();
  }
  void Prepare(int colours, int images) {
    jovhost::ClearAnswers();
    std::string pattern = (std::filesystem::temp_directory_path() / "colour-dialog-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    folder_ = pattern;
    std::vector<Ztil::RgbColor> entries;
    for (int i = 0; i < colours; ++i) entries.emplace_back(std::uint8_t(i * 20), std::uint8_t(200 - i * 10), std::uint8_t(i * 7));
    const ZcDbObjectId entity = AddImage(PaletteImage(kWidth, kHeight, entries, [colours](int x, int y) {
      return (x / 3 + y / 3 * 8) % colours;
    }));
    ASSERT_EQ(image_.Init(entity), 1);
    ASSERT_EQ(image_.CountImageColors(), colours);
    ASSERT_EQ(image_.CreateColorLayers(), 1);
    layers_ = true;
    ASSERT_EQ(model_.Init(colours, images, image_.useCounts().data()), 1);
    FillSeparationColors(image_, model_);
    names_ = {L"plan.png", folder_.wstring() + L"/", L"plan", L"tif"};
  }
  // The point in the middle of a colour's cell, in the available or the assigned area.
  std::wstring Cell(int colour, bool assigned = false) const {
    int rows = int(model_.colourCount() / 4.0 + 0.999);
    const int height = 160 / rows, top = 40 + (160 - rows * height) / 2;
    const int x = 10 + colour % 4 * 20 + 10 + (assigned ? 100 : 0), y = top + colour / 4 * height + height / 2;
    return std::to_wstring(x) + L" " + std::to_wstring(y);
  }
  std::vector<int> ColoursOf(int image) const {
    std::vector<int> colours;
    for (int c = 0; c < model_.colourCount(); ++c)
      if (model_.ImageOfColour(c) == image) colours.push_back(c);
    return colours;
  }
  void Touch(const std::wstring& name) { std::ofstream(folder_ / name) << "x"; }

  std::filesystem::path folder_;
  CIsmColorImage image_;
  bool layers_ = false;
  CColorSepData model_;
  ClrSepImageNames names_;
};

TEST_F(ColourDialogTest, DraggedRangesMoveTheirColoursBetweenTheAreas) {
  ASSERT_NO_FATAL_FAILURE(Prepare(12, 2));
  const std::wstring drag = L"drag " + Cell(1) + L" " + Cell(10);
  const std::wstring back = L"drag " + Cell(5, true) + L" " + Cell(6, true);
  const std::wstring stray = L"drag 300 300 " + Cell(3);
  Act({drag.c_str()});
  {
    ColourDialogUnderTest dialog(nullptr, &model_, &names_);
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
  }
  EXPECT_EQ(ColoursOf(0), (std::vector<int>{1, 2, 5, 6, 9, 10}));
  // From the assigned area colours go back; a press outside both areas picks the released cell.
  Act({back.c_str(), stray.c_str(), L"select 1023 2", L"click 1038", L"show"});
  {
    ColourDialogUnderTest dialog(nullptr, &model_, &names_);
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
  }
  EXPECT_EQ(ColoursOf(0), (std::vector<int>{1, 2, 3, 9, 10}));
  EXPECT_EQ(ColoursOf(1), (std::vector<int>{0, 4, 5, 6, 7, 8, 11}));
  EXPECT_NE(transcript.take().find("1035 static \"7\""), std::string::npos);
  Act({L"click 1027", L"click 1028"});
  {
    ColourDialogUnderTest dialog(nullptr, &model_, &names_);
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
  }
  EXPECT_EQ(ColoursOf(-1).size(), 12u);
}

TEST_F(ColourDialogTest, NewAndRenameRefuseNamesThatCannotBeUsed) {
  ASSERT_NO_FATAL_FAILURE(Prepare(6, 2));
  Touch(L"Green_plan.tif");
  Act({L"type 1023 1", L"click 1032",                      // in use: a number instead, 3
       L"type 1023 /x", L"click 1032",                     // refused
       L"type 1023 Red", L"click 1032",                    // 4 images
       L"click 1032",                                      // "Red" is in use again: 4
       L"click 1032",                                      // 5 + 1 images would leave no colour
       L"click 1032",                                      // disabled now
       L"type 1023 Blue", L"click 1033",                   // image 4 renamed
       L"type 1023 1", L"ok",                              // Enter renames: in use
       L"type 1023 a:b", L"click 1033",                    // refused
       L"type 1023 Green", L"click 1033",                  // its file exists
       L"show"});
  ColourDialogUnderTest dialog(nullptr, &model_, &names_);
  EXPECT_EQ(dialog.DoModal(), IDCANCEL);
  ASSERT_EQ(model_.imageCount(), 5);
  const wchar_t* expected[] = {L"1", L"2", L"3", L"Red", L"Blue"};
  for (int i = 0; i < 5; ++i) EXPECT_STREQ(model_.ImageName(i), expected[i]);
  const std::string shown = transcript.take();
  EXPECT_NE(shown.find(Utf8(DialogPromptText(225))), std::string::npos) << shown;
  EXPECT_NE(shown.find("(the control is hidden or disabled: nothing happens)"), std::string::npos);
  EXPECT_NE(shown.find(Utf8(DialogPromptText(224))), std::string::npos);
  const std::string invalid = Utf8(PromptText(1103));
  EXPECT_NE(shown.find(invalid), shown.rfind(invalid)) << "both bad names refused";
  EXPECT_NE(shown.find(Utf8(FormatDialogPrompt(244, {(folder_ / L"Green_plan.tif").wstring()}))),
            std::string::npos)
      << shown;
  EXPECT_NE(shown.find("1023 combo \"Green\" [1 | 2 | 3 | Red | *Blue]"), std::string::npos) << shown;
}

TEST_F(ColourDialogTest, EachImageChoosesItsLayerWhenSeveralAreOffered) {
  ASSERT_NO_FATAL_FAILURE(Prepare(4, 2));
  model_.layerNames() = {L"0", L"roads", L"rivers"};
  ASSERT_EQ(model_.SetupImageLayers(), 1);
  Act({L"select 1024 rivers", L"select 1023 2", L"show", L"select 1024 2", L"select 1023 1", L"show"});
  ColourDialogUnderTest dialog(nullptr, &model_, &names_);
  EXPECT_EQ(dialog.DoModal(), IDCANCEL);
  EXPECT_EQ(model_.imageLayers(), (std::vector<std::int32_t>{2, 1}));
  const std::string shown = transcript.take();
  // The second image starts on the first layer; going back shows the first image's choice.
  const std::size_t first = shown.find("1024 list [*0 | roads | rivers]");
  EXPECT_NE(first, std::string::npos) << shown;
  EXPECT_NE(shown.find("1024 list [0 | roads | *rivers]", first), std::string::npos) << shown;
  EXPECT_EQ(shown.find("1045 static"), std::string::npos) << "the single layer's name is hidden";
}

TEST_F(ColourDialogTest, AsManyImagesAsColoursLeaveNoNewOne) {
  ASSERT_NO_FATAL_FAILURE(Prepare(4, 4));
  Act({L"show"});
  ColourDialogUnderTest dialog(nullptr, &model_, &names_);
  EXPECT_EQ(dialog.DoModal(), IDCANCEL);
  EXPECT_NE(transcript.take().find("1032 button (disabled)"), std::string::npos);
}

TEST_F(ColourDialogTest, ApplyAsksBeforeReplacingFilesListingFourOfThem) {
  ASSERT_NO_FATAL_FAILURE(Prepare(12, 6));
  {
    // No file of these names: Apply ends the dialog at once.
    Act({L"click 1036"});
    ColourDialogUnderTest dialog(nullptr, &model_, &names_);
    EXPECT_EQ(dialog.DoModal(), IDOK);
  }
  for (int i = 1; i <= 6; ++i) Touch(std::to_wstring(i) + L"_plan.tif");
  jovhost::QueueAnswer("msgbox", L"no");
  jovhost::QueueAnswer("msgbox", L"yes");
  Act({L"click 1036", L"click 1036"});
  ColourDialogUnderTest dialog(nullptr, &model_, &names_);
  EXPECT_EQ(dialog.DoModal(), IDOK);
  const std::string shown = transcript.take();
  const std::string list = Utf8(DialogPromptText(245)) + "1_plan.tif, 2_plan.tif, 3_plan.tif, 4_plan.tif, ... -> ";
  EXPECT_NE(shown.find(list + "no"), std::string::npos) << shown;
  EXPECT_NE(shown.find(list + "yes"), std::string::npos) << shown;
}

TEST_F(ColourDialogTest, ARightClickPreviewsTheColourAndItsProperties) {
  ASSERT_NO_FATAL_FAILURE(Prepare(5, 1));
  // 5 colours make 2 rows; the second holds one cell.
  const std::wstring preview = L"rclick " + Cell(4);
  const std::wstring none = L"rclick " + Cell(5);
  ColourDialogUnderTest dialog(nullptr, &model_, &names_);
  Act({preview.c_str(), L"show", L"canvas 1039"});
  const DialogRect area{210, 100, 274, 132};
  EXPECT_EQ(dialog.DoModal(), IDCANCEL);
  const std::string shown = transcript.take();
  EXPECT_NE(shown.find("1012 static \"[5-5]\""), std::string::npos) << shown;
  EXPECT_NE(shown.find("1037 static \"#" + std::to_string(model_.PixelCount(4)) + "\""), std::string::npos);
  EXPECT_NE(shown.find("1025 static \"80, 160, 28\""), std::string::npos);
  // Colour 4's pixels white on black in the fitted preview area (the image is twice as wide
  // as high, as the area is).
  int white = 0;
  for (int y = area.top; y < area.bottom; ++y)
    for (int x = area.left; x < area.right; ++x) {
      const std::uint32_t pixel = dialog.canvas().At(x, y);
      ASSERT_TRUE(pixel == 0 || pixel == 0xFFFFFF) << x << "," << y;
      white += pixel == 0xFFFFFF;
    }
  const double share = double(model_.PixelCount(4)) / (kWidth * kHeight);
  EXPECT_NEAR(white / double(area.width() * area.height()), share, 0.05);

  // Where no cell is, the preview is cleared.
  ColourDialogUnderTest cleared(nullptr, &model_, &names_);
  Act({preview.c_str(), none.c_str(), L"show"});
  EXPECT_EQ(cleared.DoModal(), IDCANCEL);
  const std::string after = transcript.take();
  EXPECT_EQ(after.find("1012 static"), std::string::npos) << "the properties are hidden";
  EXPECT_EQ(cleared.canvas().At(area.left + 3, area.top + 3), kFaceColour);
}

}  // namespace

}  // namespace image_colour_separation_dialogs_test
