// Choosing image files: the command-line steps (defaults, remembered folder, overwrite question),
// the common dialogs answered from the script (filters, type changes, CALS names, the formats
// handed back) and the backup of a file about to be replaced.
#include <gtest/gtest.h>

#include "frame/image_file_replacement.h"
#include "frame/image_record.h"
#include "image/file_dialogs.h"
#include "image/ism_state.h"
#include "platform/files/file_replacement.h"
#include "platform/host/editor/script_answers.h"
#include "platform/host/editor/script_session.h"
#include "platform/host/editor/sysvars.h"
#include "tests/image/saved_image_fixtures.h"

namespace image_file_dialogs_test {

namespace {

class FileDialogsTest : public SavedImageTest {
 protected:
  void SetUp() override {
    SavedImageTest::SetUp();
    jovhost::ClearAnswers();
    RememberedFolder.clear();
    saved_ = *CurrentImageRecord;
    CurrentImageRecord->tiffCompression = 2;
    definition = AttachDefinition(L"plan_a", WidePath("plan_a.tif"));
    GetIsmState().setSaveDefId(definition);
    UseFileDialogs(false);
  }
  void TearDown() override {
    *CurrentImageRecord = saved_;
    RememberedFolder.clear();
    jovhost::ClearAnswers();
    UseFileDialogs(true);
    SavedImageTest::TearDown();
  }
  static void UseFileDialogs(bool on) {
    std::string error;
    ASSERT_TRUE(jovhost::SetSysVarFromText(L"FILEDIA", on ? L"1" : L"0", error)) << error;
  }
  std::wstring Folder() const { return std::wstring(folder.begin(), folder.end()) + L"/"; }

  ZcDbObjectId definition;

 private:
  ImageRecord saved_;
};

TEST_F(FileDialogsTest, CommandLineSaveCompletesTheNameAndRemembersTheFolder) {
  std::wstring path = WidePath("plan_a.tif"), extension;
  int format = -1;
  {
    // A name without extension in another folder gets the default one; the uncompressed step
    // hands back the configured TIFF coding.
    jovhost::ScopedAnswers answers({Folder() + L"a"});
    ASSERT_EQ(ChooseOutputFile(nullptr, 79, path, L"", L".tif", extension, 0, format), 1);
  }
  EXPECT_EQ(path, Folder() + L"a.tif");
  EXPECT_EQ(extension, L".tif");
  EXPECT_EQ(format, 5);
  EXPECT_EQ(RememberedFolder, Folder());
  {
    // A bare name lands in the remembered folder; .bmp gives the bitmap writer.
    jovhost::ScopedAnswers answers({L"b.bmp"});
    ASSERT_EQ(ChooseOutputFile(nullptr, 79, path, L"", L".tif", extension, 0, format), 1);
  }
  EXPECT_EQ(path, Folder() + L"b.bmp");
  EXPECT_EQ(format, 15);
}

TEST_F(FileDialogsTest, CommandLineOverwriteQuestionEnterAcceptsNoAsksAgain) {
  std::wstring path = WidePath("plan_a.tif"), extension;
  int format = 0;
  {
    jovhost::ScopedAnswers answers({WidePath("plan_b.tif"), L""});
    ASSERT_EQ(ChooseOutputFile(nullptr, 79, path, L"", L".tif", extension, 0, format), 1);
  }
  EXPECT_EQ(path, WidePath("plan_b.tif"));
  {
    jovhost::ScopedAnswers answers({WidePath("plan_b.tif"), L"No", WidePath("c.tif")});
    ASSERT_EQ(ChooseOutputFile(nullptr, 79, path, L"", L".tif", extension, 0, format), 1);
  }
  EXPECT_EQ(path, WidePath("c.tif"));
  {
    // A folder that does not exist is refused and asked again; Escape cancels.
    jovhost::ScopedAnswers answers({Folder() + L"nowhere/x.tif", L"^C"});
    EXPECT_EQ(ChooseOutputFile(nullptr, 79, path, L"", L".tif", extension, 0, format), 0);
  }
  EXPECT_NE(transcript.take().find("does not exist"), std::string::npos);
}

TEST_F(FileDialogsTest, CommandLineOpenTriesTheDefaultThenTheListAndRefusesMissingFiles) {
  const wchar_t* list[] = {L".png", L".tif", nullptr};
  std::wstring path, defaultExtension = L".bmp", extension;
  {
    jovhost::ScopedAnswers answers({Folder() + L"photo"});
    ASSERT_EQ(ChooseInputFile(nullptr, 79, path, defaultExtension, list, extension, 0), 1);
  }
  EXPECT_EQ(path, WidePath("photo.png"));
  EXPECT_EQ(extension, L".png");
  {
    jovhost::ScopedAnswers answers({Folder() + L"none.tif", Folder() + L"plan_b.tif"});
    ASSERT_EQ(ChooseInputFile(nullptr, 79, path, defaultExtension, list, extension, 0), 1);
  }
  EXPECT_EQ(path, WidePath("plan_b.tif"));
  EXPECT_EQ(defaultExtension, L".tif") << "the extension found becomes the default";
  EXPECT_NE(transcript.take().find("cannot be found"), std::string::npos);
}

TEST_F(FileDialogsTest, DialogsTakeTheirAnswersFiltersAndTypes) {
  UseFileDialogs(true);
  std::wstring path = WidePath("plan_a.tif"), extension;
  int format = 0;
  struct Case {
    const wchar_t* type;
    const wchar_t* answer;
    int formatClass;
    const wchar_t* chosen;
    int format, outputFormat;
  };
  const Case cases[] = {
      // The bilevel types: the CALS type keeps the user's own CALS extension.
      {L"type=4 ", L"map.cal", 1, L"map.cal", 12, 6},
      // A name typed without extension gets the chosen type's; G3's format id is writer code 4.
      {L"type=3 ", L"sheet", 1, L"sheet.tif", 4, 23},
      // A bitonal host image: TIFF is Group 4 (the library's Group 4 format for the engine)
      // unless the uncompressed type is chosen (its uncompressed format, never CALS); PNG and
      // BMP as the command line writes them; a name typed with another type's extension
      // chooses that type and keeps its name.
      {L"type=1 ", L"plain", 2, L"plain.tif", 5, 10},
      {L"type=2 ", L"plain", 2, L"plain.tif", 1, 22},
      {L"type=3 ", L"plain", 2, L"plain.png", 14, -1},
      {L"type=4 ", L"plain", 2, L"plain.bmp", 15, -1},
      {L"type=1 ", L"scan.png", 2, L"scan.png", 14, -1},
  };
  for (const Case& c : cases) {
    jovhost::QueueAnswer("filedialog", c.type + Folder() + c.answer);
    CurrentImageRecord->outputFormat = -1;
    ASSERT_EQ(ChooseOutputFile(nullptr, 79, path, L"", L".tif", extension, c.formatClass, format), 1)
        << c.chosen;
    EXPECT_EQ(path, Folder() + c.chosen);
    EXPECT_EQ(format, c.format) << c.chosen;
    EXPECT_EQ(CurrentImageRecord->outputFormat, c.outputFormat) << c.chosen;
  }
  // A colour image offers the colour types.
  const ZcDbObjectId photo = AttachDefinition(L"photo", WidePath("photo.png"));
  GetIsmState().setSaveDefId(photo);
  jovhost::QueueAnswer("filedialog", L"type=3 " + Folder() + L"colour");
  ASSERT_EQ(ChooseOutputFile(nullptr, 79, path, L"", L".tif", extension, 0, format), 1);
  EXPECT_EQ(path, Folder() + L"colour.png");
  EXPECT_EQ(format, 14);
  const std::string text = transcript.take();
  EXPECT_NE(text.find("Portable Network Graphics(*.PNG) | JFIF JPEG(*.JPG)"), std::string::npos) << text;
  // Cancel, or no answer at all.
  jovhost::QueueAnswer("filedialog", L"cancel");
  EXPECT_EQ(ChooseOutputFile(nullptr, 79, path, L"", L".tif", extension, 1, format), 0);
  EXPECT_EQ(ChooseOutputFile(nullptr, 79, path, L"", L".tif", extension, 1, format), 0);
}

TEST_F(FileDialogsTest, DialogOverwriteIsAskedAndAnUnwritableFileRefused) {
  UseFileDialogs(true);
  std::wstring path = WidePath("plan_a.tif"), extension;
  int format = 0;
  jovhost::QueueAnswer("filedialog", WidePath("plan_b.tif"));
  jovhost::QueueAnswer("msgbox", L"cancel");
  jovhost::QueueAnswer("filedialog", WidePath("plan_b.tif"));
  jovhost::QueueAnswer("msgbox", L"ok");
  ASSERT_EQ(ChooseOutputFile(nullptr, 79, path, L"", L".tif", extension, 1, format), 1);
  EXPECT_EQ(path, WidePath("plan_b.tif"));
  EXPECT_TRUE(jovhost::PendingAnswers().empty());
}

// EXPERT 2 (a script run again over its own output files) asks no overwrite question, in the
// dialog and on the command line alike.
TEST_F(FileDialogsTest, ExpertTwoReplacesWithoutAsking) {
  std::string error;
  ASSERT_TRUE(jovhost::SetSysVarFromText(L"EXPERT", L"2", error)) << error;
  std::wstring path = WidePath("plan_a.tif"), extension;
  int format = 0;
  UseFileDialogs(true);
  jovhost::QueueAnswer("filedialog", WidePath("plan_b.tif"));
  ASSERT_EQ(ChooseOutputFile(nullptr, 79, path, L"", L".tif", extension, 1, format), 1);
  EXPECT_EQ(path, WidePath("plan_b.tif"));
  UseFileDialogs(false);
  {
    jovhost::ScopedAnswers answers({WidePath("plan_a.tif"), L"^C"});
    ASSERT_EQ(ChooseOutputFile(nullptr, 79, path, L"", L".tif", extension, 1, format), 1);
  }
  EXPECT_EQ(path, WidePath("plan_a.tif"));
  EXPECT_EQ(transcript.take().find("Overwrite"), std::string::npos);
  ASSERT_TRUE(jovhost::SetSysVarFromText(L"EXPERT", L"0", error)) << error;
}

// The copy is kept as the file is replaced, under the whole name, so that two images of one name
// and different types keep a copy each; a file named in the dialog, or readied, but not written
// keeps none. Backups off, nothing is copied.
TEST_F(FileDialogsTest, ABackupOfTheFileIsKeptAsItIsReplaced) {
  const std::string original = FileBytes(Path("plan_a.tif"));
  std::ofstream(Path("plan_a.png")) << "png pixels";
  std::wcscpy(CurrentImageRecord->backupExtension, L".JOV");
  CurrentImageRecord->backupFiles = 0;
  ASSERT_TRUE(ReadyToReplaceImageFile(Path("plan_a.tif")));
  EXPECT_FALSE(std::filesystem::exists(Path("plan_a.tif.JOV")));
  CurrentImageRecord->backupFiles = 1;
  std::wstring path = WidePath("plan_a.tif"), extension;
  int format = 0;
  {
    jovhost::ScopedAnswers answers({WidePath("plan_a.tif"), L"Yes"});
    ASSERT_EQ(ChooseOutputFile(nullptr, 79, path, L"", L".tif", extension, 0, format), 1);
  }
  EXPECT_FALSE(std::filesystem::exists(Path("plan_a.tif.JOV")));
  ASSERT_TRUE(ReadyToReplaceImageFile(Path("plan_a.tif")));
  ASSERT_TRUE(ReadyToReplaceImageFile(Path("plan_a.png")));
  EXPECT_FALSE(std::filesystem::exists(Path("plan_a.tif.JOV"))) << "readied is not yet replaced";
  std::string error;
  ASSERT_TRUE(ReplaceFileWithBytes(Path("plan_a.tif"), "new tif", "", error)) << error;
  ASSERT_TRUE(ReplaceFileWithBytes(Path("plan_a.png"), "new png", "", error)) << error;
  EXPECT_EQ(FileBytes(Path("plan_a.tif.JOV")), original);
  EXPECT_EQ(FileBytes(Path("plan_a.png.JOV")), "png pixels");
}

TEST(FileDialogHelpers, PathsMatchAndListIndex) {
  EXPECT_EQ(PathsMatch(L"/A/b.TIF", L"/a/B.tif", 1, 1, 1), 1);
  EXPECT_EQ(PathsMatch(L"/A/b.TIF", L"/c/B.tif", 0, 1, 1), 1);
  EXPECT_EQ(PathsMatch(L"/A/b.TIF", L"/c/B.tif", 1, 1, 1), 0);
  EXPECT_EQ(PathsMatch(L"/A/.tif", L"/A/b.tif", 0, 1, 0), 0) << "an empty name never matches";
  const wchar_t* list[] = {L".tif", L".bmp", L".png", nullptr};
  EXPECT_EQ(StringIndexInList(L".png", list), 2);
  EXPECT_EQ(StringIndexInList(L".PNG", list), -1);
  EXPECT_EQ(StringIndexInList(L".png", nullptr), -1);
}

}  // namespace

}  // namespace image_file_dialogs_test
