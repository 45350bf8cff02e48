// The colour workflows: the reduction count asked on the command line or in the colour library's
// dialog, the operation choice, the conversion to bitonal that never writes over the colour
// original, the new-image settings and the colour commands that only point to the image choice.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "frame/dialog_mode.h"
#include "frame/image_record.h"
#include "frame/image_slots.h"
#include "frame/life_cycle.h"
#include "frame/prompt_tables.h"
#include "image/activation_neighbours.h"
#include "image/activation_steps.h"
#include "image/colour_workflows.h"
#include "platform/host/editor/script_answers.h"
#include "platform/host/editor/script_session.h"
#include "platform/host/editor/sysvars.h"
#include "tests/image/colour_test_drawing.h"
#include "tests/image/host_variables_kept.h"

namespace image_colour_workflows_test {

namespace {

std::string Bytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

int DistinctColours(const Ztil::Image& image) {
  std::set<std::uint32_t> colours;
  for (int y = 0; y < image.size().height; ++y)
    for (int x = 0; x < image.size().width; ++x) {
      std::uint32_t word = 0;
      std::memcpy(&word, image.row(y) + 4 * x, 4);
      colours.insert(word);
    }
  return int(colours.size());
}

// 40 x 25 pixels, every one a colour of its own.
Ztil::RgbColor Thousand(int x, int y) {
  const int i = y * 40 + x;
  return Ztil::RgbColor(std::uint8_t(i % 10 * 25), std::uint8_t(i / 10 % 10 * 25), std::uint8_t(i / 100 * 25));
}

class ColourWorkflowTest : public ColourDrawingTest {
 protected:
  void SetUp() override {
    ColourDrawingTest::SetUp();
    jovhost::ClearAnswers();
    savedVersion_ = HostVersion;
    savedPixelLimit_ = CurrentImageRecord->pixelLimit;
    HostVersion = 25;
    SetVariable(L"CMDDIA", L"0");
    SetVariable(L"FILEDIA", L"0");
    std::string pattern = (std::filesystem::temp_directory_path() / "colour-flow-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    folder_ = pattern;
  }
  void TearDown() override {
    std::filesystem::remove_all(folder_);
    jovhost::ClearAnswers();
    HostVersion = savedVersion_;
    CurrentImageRecord->pixelLimit = savedPixelLimit_;
    ColourDrawingTest::TearDown();
  }
  void SetVariable(const wchar_t* name, const wchar_t* value) { variables_.Set(name, value); }
  static bool Shows(const std::string& transcript, const std::wstring& text) {
    return transcript.find(jovhost::WideToUtf8(text)) != std::string::npos;
  }
  // The image of the last definition added, as it is now.
  void WithImage(const std::function<void(ZcDbRasterImageDef&, Ztil::Image&)>& look) {
    OpenDefinition open;
    ASSERT_NO_FATAL_FAILURE(Open(open));
    look(*open.definition, *open.image);
  }

  VariablesKept variables_;
  std::filesystem::path folder_;
  int savedVersion_ = 0;
  double savedPixelLimit_ = 0;
};

TEST_F(ColourWorkflowTest, AnImageOfFewColoursIsNotReducedOnTheCommandLine) {
  const ZcDbObjectId entity = AddImage(RgbImage(9, 4, [](int x, int) {
    return Ztil::RgbColor(std::uint8_t(x / 3 * 100), 0, 0);
  }));
  EXPECT_EQ(IsmReduceColorImage(entity), 0);
  EXPECT_TRUE(Shows(transcript.take(), FormatPrompt(1089, {3})));
}

TEST_F(ColourWorkflowTest, ACountOutOfRangeFallsBackToTheLargestAndIsAskedAgain) {
  const ZcDbObjectId entity = AddImage(RgbImage(40, 25, Thousand));
  // 300 is refused; yes asks again, with 256 offered; Enter takes it.
  jovhost::ScopedAnswers answers({L"300", L"Y", L""});
  EXPECT_EQ(IsmReduceColorImage(entity), 1);
  const std::string shown = transcript.take();
  EXPECT_TRUE(Shows(shown, FormatPrompt(1092, {260}))) << shown;
  EXPECT_TRUE(Shows(shown, FormatPrompt(1091, {4, 256}))) << shown;
  EXPECT_TRUE(Shows(shown, FormatPrompt(1092, {256}))) << shown;
  WithImage([](ZcDbRasterImageDef&, Ztil::Image& image) {
    EXPECT_EQ(image.dataModel()->dataModelType(), Ztil::DataModel::kRgb);
    EXPECT_LE(DistinctColours(image), 256);
    EXPECT_GT(DistinctColours(image), 16);
  });
  // No does not ask again.
  jovhost::ScopedAnswers refused({L"3", L"N"});
  EXPECT_EQ(IsmReduceColorImage(entity), 0);
}

TEST_F(ColourWorkflowTest, TheReductionDialogsCountIsTakenAndOfferedNextTime) {
  SetVariable(L"CMDDIA", L"1");
  const ZcDbObjectId first = AddImage(RgbImage(40, 25, Thousand));
  jovhost::QueueAnswer("dialog", L"16");
  EXPECT_EQ(IsmReduceColorImage(first), 1);
  WithImage([](ZcDbRasterImageDef& definition, Ztil::Image& image) {
    EXPECT_LE(DistinctColours(image), 16);
    EXPECT_TRUE(definition.imageModified());
  });
  const ZcDbObjectId second = AddImage(RgbImage(40, 25, Thousand));
  jovhost::QueueAnswer("dialog", L"ok");
  EXPECT_EQ(IsmReduceColorImage(second), 1);
  const std::string shown = transcript.take();
  EXPECT_NE(shown.find("[colour reduction] more than 256 colours in use, 4 to 256, offered 16\n  -> 16 colours"),
            std::string::npos)
      << shown;
  // Cancelled, nothing changes.
  const ZcDbObjectId third = AddImage(RgbImage(40, 25, Thousand));
  jovhost::QueueAnswer("dialog", L"cancel");
  EXPECT_EQ(IsmReduceColorImage(third), 0);
  WithImage([](ZcDbRasterImageDef&, Ztil::Image& image) { EXPECT_EQ(DistinctColours(image), 1000); });
}

TEST_F(ColourWorkflowTest, TheOperationChoiceRunsTheChosenOperation) {
  SetVariable(L"CMDDIA", L"1");
  const ZcDbObjectId entity = AddImage(RgbImage(40, 25, Thousand));
  jovhost::QueueAnswer("dialog", L"reduce");
  jovhost::QueueAnswer("dialog", L"8");
  EXPECT_EQ(IsmOfferColorWorkflow(1, entity), 1);
  WithImage([](ZcDbRasterImageDef&, Ztil::Image& image) { EXPECT_LE(DistinctColours(image), 8); });
  jovhost::QueueAnswer("dialog", L"cancel");
  EXPECT_EQ(IsmOfferColorWorkflow(1, entity), 0);
  const std::string shown = transcript.take();
  EXPECT_NE(shown.find("[colour operation] reduce, separate, bitonal\n  -> reduce"), std::string::npos) << shown;
}

TEST_F(ColourWorkflowTest, TheSeparationRefusesImagesTooWideOrOfTooManyColours) {
  const struct {
    int width, height;
    Ztil::RgbColor (*pixel)(int, int);
    int prompt;
  } cases[] = {{131056, 1, [](int x, int) { return Ztil::RgbColor(std::uint8_t(x % 3 * 100), 0, 0); }, 756},
               {40, 25, Thousand, 1099}};
  for (const auto& c : cases) {
    ColourDrawingTest::TearDown();
    ColourDrawingTest::SetUp();
    const ZcDbObjectId entity = AddImage(RgbImage(c.width, c.height, c.pixel));
    // The drawing's only colour image: no other one is offered.
    EXPECT_EQ(IsmColorSeparation(entity), 0);
    EXPECT_TRUE(Shows(transcript.take(), PromptText(c.prompt))) << c.prompt;
  }
}

// A colour file beside which the bitonal image is saved: yellow left, dark blue right.
class BitonalConversionTest : public ColourWorkflowTest {
 protected:
  void SetUp() override {
    ColourWorkflowTest::SetUp();
    original_ = folder_ / "photo.png";
    std::filesystem::copy_file(std::filesystem::path(JOV_TEST_DATA_DIR) / "image" / "photo.png", original_);
    before_ = Bytes(original_);
    entity_ = AddImage(nullptr, original_.wstring().c_str());
  }
  std::filesystem::path original_;
  std::string before_;
  ZcDbObjectId entity_;
};

TEST_F(BitonalConversionTest, CancelledSaveReadsTheColourOriginalBack) {
  // Enter takes yes; the original's own name is refused even when its overwrite is confirmed,
  // then the file step is cancelled.
  jovhost::ScopedAnswers answers({L"", original_.wstring(), L"Y", L"^C"});
  EXPECT_EQ(IsmOfferColorWorkflow(0, entity_), 0);
  const std::string shown = transcript.take();
  EXPECT_TRUE(Shows(shown, FormatPrompt(1125, {original_.wstring()}))) << shown;
  EXPECT_EQ(Bytes(original_), before_);
  WithImage([](ZcDbRasterImageDef& definition, Ztil::Image& image) {
    EXPECT_FALSE(definition.imageModified());
    EXPECT_NE(image.dataModel()->dataModelType(), Ztil::DataModel::kBitonal);
  });
}

TEST_F(BitonalConversionTest, TheBitonalImageIsSavedUnderItsNewNameAndShown) {
  const std::filesystem::path converted = folder_ / "photo_bw.tif";
  jovhost::ScopedAnswers answers({L"Y", original_.wstring(), L"Y", converted.wstring()});
  EXPECT_EQ(IsmOfferColorWorkflow(0, entity_), 1);
  EXPECT_EQ(Bytes(original_), before_);
  ASSERT_TRUE(std::filesystem::exists(converted));
  WithImage([&](ZcDbRasterImageDef& definition, Ztil::Image& image) {
    EXPECT_EQ(std::filesystem::path(definition.activeFileName()), converted);
    EXPECT_FALSE(definition.imageModified());
    EXPECT_EQ(image.dataModel()->dataModelType(), Ztil::DataModel::kBitonal);
  });
  // The drawing was regenerated between the reduction and the save.
  EXPECT_NE(transcript.take().find("_REGENALL"), std::string::npos);
}

// Activating a colour image asks whether to convert it: No keeps the colour image as it is and
// activates nothing, Yes makes it bitonal, the only kind the editing works on.
TEST_F(BitonalConversionTest, TheActivationQuestionConvertsOnYesOnly) {
  ZcDbRasterImageDef* definition = nullptr;
  ASSERT_EQ(zcdbOpenObject(definition, definitionId, ZcDb::kForWrite), Zcad::eOk);
  definition->load();  // the image's kind is known once it is loaded
  definition->close();
  {
    jovhost::ScopedAnswers answers({L"N"});
    EXPECT_EQ(IsmOfferColorOperations(0, entity_, 0), 0);
    EXPECT_NE(transcript.take().find("Convert it to a black and white image?"), std::string::npos);
    WithImage([](ZcDbRasterImageDef& definition, Ztil::Image& image) {
      EXPECT_FALSE(definition.imageModified());
      EXPECT_NE(image.dataModel()->dataModelType(), Ztil::DataModel::kBitonal);
    });
  }
  const std::filesystem::path converted = folder_ / "photo_bw.tif";
  jovhost::ScopedAnswers answers({L"Y", converted.wstring()});
  EXPECT_EQ(IsmOfferColorOperations(0, entity_, 0), 1) << transcript.take();
  WithImage([](ZcDbRasterImageDef&, Ztil::Image& image) {
    EXPECT_EQ(image.dataModel()->dataModelType(), Ztil::DataModel::kBitonal);
  });
  EXPECT_EQ(Bytes(original_), before_);
}

TEST_F(ColourWorkflowTest, TheNewImageDialogGetsTheLimitsAndGivesTheSize) {
  CurrentImageRecord->pixelLimit = 0;
  std::int32_t dpi = -1;
  double width = -1, height = -1;
  std::uint8_t pick = 9;
  jovhost::QueueAnswer("dialog", L"pick 300");
  EXPECT_EQ(AskNewImageDialog(dpi, width, height, pick), 1);
  EXPECT_EQ(dpi, 300);
  EXPECT_EQ(pick, 1);
  CurrentImageRecord->pixelLimit = 5e8;
  jovhost::QueueAnswer("dialog", L"200.7 2000 1500");
  EXPECT_EQ(AskNewImageDialog(dpi, width, height, pick), 1);
  EXPECT_EQ(dpi, 200);
  EXPECT_EQ(width, 2000);
  EXPECT_EQ(height, 1500);
  EXPECT_EQ(pick, 0);
  jovhost::QueueAnswer("dialog", L"cancel");
  EXPECT_EQ(AskNewImageDialog(dpi, width, height, pick), 0);
  EXPECT_EQ(dpi, 0);
  const std::string shown = transcript.take();
  EXPECT_NE(shown.find("no pixel limit"), std::string::npos) << shown;
  EXPECT_NE(shown.find("at most 973440000 pixels"), std::string::npos) << shown;
}

TEST_F(ColourWorkflowTest, TheColourCommandsPointToTheImageChoice) {
  const struct {
    int (*command)();
    int result;
  } commands[] = {{CmdJBITONAL, 0}, {CmdJFILTER, 1}, {CmdJREDUCE, 0}, {CmdJSEPARATE, 0}};
  for (const auto& c : commands) {
    EXPECT_EQ(c.command(), c.result);
    EXPECT_TRUE(Shows(transcript.take(), PromptText(1235)));
  }
}

}  // namespace

}  // namespace image_colour_workflows_test
