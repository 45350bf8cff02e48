/*
 * Tests the commands that create, save, resize and rescale images, together with the size
 * calculation behind creation. A fixture gives each test its own scratch folder and known defaults
 * in the global image record. The tests then feed scripted prompt answers to a command and check
 * its return value, the captured transcript and the result. Saved files are read back by netpbm,
 * so the engine's writer is judged by an independent reader, while placement is judged from the
 * corners of the drawing entity. Answers are consumed in prompt order, so a new prompt in a
 * command shifts every answer after it.
 */
#include <cmath>
#include <cstdlib>
#include <cwchar>
#include <filesystem>
#include <string>

#include "commands/image_creation.h"
#include "frame/command_table.h"
#include "image/image_files.h"
#include "image/ism_state.h"
#include "tests/commands/image_commands_fixture.h"

namespace commands_image_creation_test {

namespace {

namespace fs = std::filesystem;

// Keeps the global defaults from leaking between tests: DefaultImageRecord is copied before it is
// changed and put back afterwards, and whatever a test writes goes into a folder removed at the
// end.
class ImageCreationTest : public ImageCommandTest {
 protected:
  void SetUp() override {
    ImageCommandTest::SetUp();
    // mkdtemp replaces the six X characters inside the buffer itself, so the pattern must be a
    // writable string, and it holds the real folder name only after the call.
    std::string pattern = (fs::temp_directory_path() / "image-creation-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    folder_ = pattern;
    // The copy has to be taken before SetFolder and the assignments below change the record, or
    // TearDown would restore the test's values.
    saved_ = DefaultImageRecord;
    SetFolder(DefaultImageRecord);
    // These values fix what the tests rely on: the resolution prompt offers 300, lengths count as
    // inches, and an image may hold up to 973440000 pixels, which is 31200 x 31200.
    DefaultImageRecord.configuredResolution = 0;
    DefaultImageRecord.pixelLimit = 973440000;
    DefaultImageRecord.units = 1;
  }

  void TearDown() override {
    // The base fixture is torn down first, while the scratch folder and the test's defaults still
    // exist.
    ImageCommandTest::TearDown();
    DefaultImageRecord = saved_;
    fs::remove_all(folder_);
  }

  void SetFolder(ImageRecord& record) const {
    // The folder is stored with a trailing slash. std::size counts wide characters, which is the
    // unit swprintf expects, so the write stays within the array.
    std::swprintf(record.outputFolder, std::size(record.outputFolder), L"%ls/", folder_.wstring().c_str());
  }

  // The file names in the scratch folder.
  std::vector<std::string> Files() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder_)) names.push_back(entry.path().filename().string());
    // directory_iterator gives entries in no particular order; sorting lets the tests compare the
    // whole list with an expected vector.
    std::sort(names.begin(), names.end());
    return names;
  }

  std::wstring InFolder(const char* name) const { return (folder_ / name).wstring(); }

  // netpbm's reading of a TIFF file.
  static std::optional<BitPicture> ReadTiff(const fs::path& path) {
    // The path stands in single quotes for the shell, so it must not contain one itself. Error
    // output is dropped, and callers check the optional before using the picture.
    return PbmFromCommand("tifftopnm '" + path.string() + "' 2>/dev/null");
  }

  fs::path folder_;
  ImageRecord saved_{};
};

// Width and height are the window's sides times the resolution, with millimetres converted first:
// 254 mm is 10 inches, which at 100 dpi gives 1000 pixels. A limit of 0 switches off the pixel
// count check but not the check on the side length.
TEST_F(ImageCreationTest, CanvasSizesFollowTheSizeRules) {
  struct Case {
    const char* name;
    double window[4];
    int resolution;
    int units;
    double limit;
    int width, height, answer;
    const char* message;
  };
  const Case cases[] = {
      {"half an inch at 30 dpi", {0, 0, 0.5, 1}, 30, 1, 973440000, 15, 30, 0, "too small"},
      {"corners in any order", {2, 1, 0, 0}, 30, 1, 973440000, 60, 30, 1, nullptr},
      {"254 millimetres at 100 dpi", {0, 0, 254, 127}, 100, 2, 973440000, 1000, 500, 1, nullptr},
      {"a side of 131056 without a limit", {0, 0, 131056, 20}, 1, 1, 0, 131056, 20, 0, "too large"},
      {"a side of 131055 without a limit", {0, 0, 131055, 20}, 1, 1, 0, 131055, 20, 1, nullptr},
      {"exactly the limit", {0, 0, 31200, 31200}, 1, 1, 973440000, 31200, 31200, 1, nullptr},
      {"over the limit", {0, 0, 31200, 31201}, 1, 1, 973440000, 31200, 31201, 0, "too large"},
      // 65536 x 65537 wraps to 65536 in 32 bits.
      {"over the limit beyond 32 bits", {0, 0, 65536, 65537}, 1, 1, 973440000, 65536, 65537, 0, "too large"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // ComputeCanvasSize takes units and limit from the current record rather than as arguments, so
    // each case must set both before the call.
    CurrentImageRecord->units = c.units;
    CurrentImageRecord->pixelLimit = c.limit;
    // Starting at -1 shows that the sizes are written even when the answer is 0, since refused
    // cases expect the computed values too.
    int width = -1, height = -1;
    EXPECT_EQ(ComputeCanvasSize(c.window, &width, &height, c.resolution), c.answer);
    EXPECT_EQ(width, c.width);
    EXPECT_EQ(height, c.height);
    const std::string shown = transcript.take();
    if (c.message != nullptr) {
      EXPECT_NE(shown.find(c.message), std::string::npos) << shown;
    } else {
      // An accepted size must print nothing at all.
      EXPECT_EQ(shown, "");
    }
  }
}

// A resolution above 1200 is asked about; no asks for it again. The blank image is saved under
// its own name (the overwrite question answered yes), which keeps it: a white TIFF of the
// window's size that netpbm reads.
TEST_F(ImageCreationTest, CommandLineCreationSavedUnderTheBlankName) {
  // The blank name is made of the resolution and the pixel size: 3 by 2 inches at 100 dpi gives
  // 300x200. If the naming changes, this answer no longer meets the existing blank file.
  const std::wstring blank = InFolder("blank100_300x200.tif");
  EXPECT_EQ(Run(CmdJCREATE, {L"1201", L"N", L"100", L"", L"3,2", blank, L""}), 1);
  const std::string shown = transcript.take();
  EXPECT_NE(shown.find("Resolution in dots per inch <300>: 1201"), std::string::npos) << shown;
  EXPECT_NE(shown.find("Continue? [Yes/No] <No>: N"), std::string::npos) << shown;
  EXPECT_NE(shown.find("Resolution in dots per inch <300>: 100"), std::string::npos) << shown;
  ASSERT_EQ(Files(), std::vector<std::string>{"blank100_300x200.tif"}) << shown;
  const std::optional<BitPicture> read = ReadTiff(blank);
  ASSERT_TRUE(read.has_value());
  EXPECT_EQ(read->columns, 300u);
  EXPECT_EQ(read->rows, 200u);
  EXPECT_EQ(read->blackCount(), 0u);
}

TEST_F(ImageCreationTest, CreationSavedElsewhereLeavesNoBlankFile) {
  const std::wstring target = InFolder("plan.tif");
  // Enter takes the offered 300 dpi. The window is 0.5 by 0.25 inches, hence the 150 x 75 pixels
  // expected below.
  EXPECT_EQ(Run(CmdJCREATE, {L"", L"1,1", L"1.5,1.25", target}), 1) << transcript.take();
  ASSERT_EQ(Files(), std::vector<std::string>{"plan.tif"});
  const std::optional<BitPicture> read = ReadTiff(target);
  ASSERT_TRUE(read.has_value());
  EXPECT_EQ(read->columns, 150u);
  EXPECT_EQ(read->rows, 75u);
  EXPECT_EQ(read->blackCount(), 0u);
  // The new image lies at the window's lower-left corner.
  EXPECT_EQ(CurrentImageRecord->insertionPoint[0], 1.0);
  EXPECT_EQ(CurrentImageRecord->insertionPoint[1], 1.0);
}

TEST_F(ImageCreationTest, TheDialogGivesResolutionAndSize) {
  variables.Set(L"CMDDIA", L"1");
  // The queued text holds resolution, width and height in that order, the sizes in pixels. With
  // CMDDIA at 1 only the file name and the overwrite question are left for the command line.
  jovhost::QueueAnswer("dialog", L"200 400 300");
  const std::wstring blank = InFolder("blank200_400x300.tif");
  EXPECT_EQ(Run(CmdJCREATE, {blank, L""}), 1);
  const std::string shown = transcript.take();
  const std::optional<BitPicture> read = ReadTiff(blank);
  ASSERT_TRUE(read.has_value()) << shown;
  EXPECT_EQ(read->columns, 400u);
  EXPECT_EQ(read->rows, 300u);
}

// A new image that is not saved (its name refused, then no answer) leaves the drawing and the
// folder, and the command says it did not do its work; a name longer than the prompt takes is
// refused with a notice, not dropped silently.
TEST_F(ImageCreationTest, CreationWhoseSaveFailsAnswersFailure) {
  struct Case {
    const char* name;
    std::wstring file;
    const char* notice;
  };
  // The long name is padded to exactly 1024 characters including the folder, one more than the
  // longest name allowed.
  const Case cases[] = {
      {"a folder that does not exist", InFolder("missing/plan.tif"), "does not exist"},
      {"a name of 1024 characters", InFolder("") + std::wstring(1024 - InFolder("").size(), L'x'),
       "longer than the 1023 characters a name may have"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Run(CmdJCREATE, {L"", L"1,1", L"1.5,1.25", c.file}), 0);
    const std::string shown = transcript.take();
    EXPECT_NE(shown.find(c.notice), std::string::npos) << shown;
    EXPECT_TRUE(Files().empty());
  }
}

TEST_F(ImageCreationTest, SizesOutsideTheRulesCreateNothing) {
  struct Case {
    const char* name;
    std::vector<std::wstring> answers;
    const char* message;
  };
  // Each case trips a different rule: 0.5 x 30 is 15 pixels, 131.056 x 1000 is a side of 131056,
  // and 100 x 1000 gives sides of 100000, which are short enough but multiply to far more than the
  // limit.
  const Case cases[] = {
      {"15 pixels", {L"30", L"", L"0.5,1"}, "too small"},
      {"a side of 131056", {L"1000", L"", L"131.056,1"}, "too large"},
      {"more pixels than the limit", {L"1000", L"", L"100,100"}, "too large"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Run(CmdJCREATE, c.answers), 0);
    const std::string shown = transcript.take();
    EXPECT_NE(shown.find(c.message), std::string::npos) << shown;
    EXPECT_TRUE(Files().empty());
  }
}

TEST_F(ImageCreationTest, SavingAnImageNeverSavedOffersUnnamed) {
  BitPicture sheet(40, 60);
  sheet.set(5, 5, 1);
  Activate(sheet, 100);
  SetFolder(*CurrentImageRecord);
  // Clearing the flag makes the image count as never saved, so the prompt offers unnamed.tif.
  CurrentImageRecord->saved = 0;
  SaveThroughHostImage = 0;
  const std::wstring target = InFolder("sheet.tif");
  EXPECT_EQ(Run(CmdJSAVE, {target}), 1);
  const std::string shown = transcript.take();
  EXPECT_NE(shown.find("unnamed.tif>"), std::string::npos) << shown;
  const std::optional<BitPicture> read = ReadTiff(target);
  ASSERT_TRUE(read.has_value());
  EXPECT_EQ(*read, sheet);
}

// The engine's save of an image is this drawing's write like any other: a later save of an
// image read from that file before is refused naming JSAVE of this drawing, not another program.
TEST_F(ImageCreationTest, TheEngineSaveIsRecordedAsThisDrawingsWrite) {
  BitPicture sheet(40, 60);
  sheet.set(5, 5, 1);
  Activate(sheet, 100);
  SetFolder(*CurrentImageRecord);
  const std::wstring target = InFolder("sheet.tif");
  SaveThroughHostImage = 0;
  ASSERT_EQ(Run(CmdJSAVE, {target}), 1) << transcript.take();
  // The definition is attached between the two saves, so the second one changes the file after the
  // reader has taken it in.
  const ZcDbObjectId reader = AttachDefinition(L"reader", target);
  SaveThroughHostImage = 0;
  ASSERT_EQ(Run(CmdJSAVE, {target, L"Y"}), 1) << transcript.take();
  // Empties the transcript, so that the text checked below comes from the refused write alone.
  transcript.take();
  EXPECT_EQ(IsmWriteImageDefFile(reader, target.c_str(), 0), 0);
  const std::string said = transcript.take();
  EXPECT_NE(said.find("was changed by JSAVE of this drawing"), std::string::npos) << said;
}

// The entity's extents in the drawing: lower-left and upper-right corners.
std::array<double, 4> EntityBox(ZcDbObjectId id) {
  ZcDbRasterImage* image = nullptr;
  EXPECT_EQ(zcdbOpenObject(image, id, ZcDb::kForRead), Zcad::eOk);
  ZcGePoint3d origin;
  ZcGeVector3d u, v;
  image->getOrientation(origin, u, v);
  // The entity is closed before returning, because an object left open for reading would block a
  // later open for writing.
  image->close();
  // The corners are the origin plus each combination of the two side vectors. In a turned image a
  // side can point towards negative x or y, so the origin need not be the lower-left corner;
  // minimum and maximum are taken over all four.
  const double xs[4] = {origin.x, origin.x + u.x, origin.x + v.x, origin.x + u.x + v.x};
  const double ys[4] = {origin.y, origin.y + u.y, origin.y + v.y, origin.y + u.y + v.y};
  return {*std::min_element(xs, xs + 4), *std::min_element(ys, ys + 4), *std::max_element(xs, xs + 4),
          *std::max_element(ys, ys + 4)};
}

TEST_F(ImageCreationTest, ResizingATurnedImageCoversTheDrawnWindow) {
  BitPicture sheet(60, 100);
  for (std::uint32_t x = 10; x < 90; ++x) sheet.set(x, 30, 1);
  // Turned by a quarter: the image covers x 0..60, y 0..100 of the drawing.
  Activate(sheet, 100, 1);
  EXPECT_EQ(Run(CmdJRESIZE, {L"-10,-20", L"90,130"}), 1) << transcript.take();
  const std::array<double, 4> box = EntityBox(entity());
  // The image must cover the whole 100 x 150 window, give or take rounding, and the last two
  // checks let it stick out by less than 2 units in each direction.
  EXPECT_LE(box[0], -10 + 1e-6);
  EXPECT_LE(box[1], -20 + 1e-6);
  EXPECT_GE(box[2], 90 - 1e-6);
  EXPECT_GE(box[3], 130 - 1e-6);
  EXPECT_LT(box[2] - box[0], 100 + 2);
  EXPECT_LT(box[3] - box[1], 150 + 2);
}

TEST_F(ImageCreationTest, CoordinatesScaleTheImageAndRestoreTheEchoVariable) {
  BitPicture sheet(40, 60);
  sheet.set(5, 5, 1);
  for (const wchar_t* echo : {L"0", L"1"}) {
    SCOPED_TRACE(std::wstring(L"CMDECHO ") + echo);
    Activate(sheet, 100);
    variables.Set(L"CMDECHO", echo);
    const std::array<double, 4> before = EntityBox(entity());
    // The answers are a measured length, the true length and the base point: 5 / 2 scales by 2.5
    // about (10, 4), so an edge at x 0 would move to 10 - 10 x 2.5 = -15.
    EXPECT_EQ(Run(CmdJCOORDS, {L"2", L"5", L"10,4"}), 1);
    const std::string shown = transcript.take();
    EXPECT_NE(shown.find("_SCALE"), std::string::npos) << shown;
    const std::array<double, 4> after = EntityBox(entity());
    const double base[2] = {10, 4};
    // The box is ordered x, y, x, y, so i % 2 picks the matching base coordinate.
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(after[i], base[i % 2] + (before[i] - base[i % 2]) * 2.5, 1e-9) << i;
    EXPECT_EQ(jovhost::SysVarAsText(L"CMDECHO"), echo);
  }
}

}  // namespace

}  // namespace commands_image_creation_test
