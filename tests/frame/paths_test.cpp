// Paths split and joined, names that do not exist yet, and the folder new image files go to.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "frame/image_record.h"
#include "frame/output_folder.h"
#include "frame/paths.h"
#include "platform/host/editor/command_line.h"
#include "platform/host/editor/sysvars.h"
#include "tests/frame/frame_fixtures.h"

namespace frame_paths_test {

namespace fs = std::filesystem;

namespace {

class Paths : public ::testing::Test {
 protected:
  void SetUp() override {
    InstallShippedPrompts();
    char pattern[] = "/tmp/jov_paths_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder_ = pattern;
    saved_ = DefaultImageRecord;
    CurrentImageRecord = &DefaultImageRecord;
  }
  void TearDown() override {
    DefaultImageRecord = saved_;
    jovhost::SetHostString(L"DWGPREFIX", L"");
    fs::remove_all(folder_);
  }
  std::wstring Folder() const { return jovhost::Utf8ToWide(folder_.string()) + L"/"; }
  void Touch(const std::string& name) const { std::ofstream(folder_ / name) << "x"; }
  int Entries(const fs::path& where) const {
    int count = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(where)) ++count;
    return count;
  }

  fs::path folder_;
  ImageRecord saved_;
  TranscriptCapture transcript_;
};

TEST_F(Paths, SplitAndJoin) {
  struct Case {
    const wchar_t* path;
    const wchar_t* folder;
    const wchar_t* name;
    const wchar_t* extension;
    const wchar_t* joined;
  };
  const Case cases[] = {
      {L"c:/maps/sheet.1.tif", L"c:/maps/", L"sheet.1", L".tif", L"c:/maps/sheet.1.tif"},
      {L"c:\\maps\\sheet.tif", L"c:/maps/", L"sheet", L".tif", L"c:/maps/sheet.tif"},
      {L"readme", L"", L"readme", L"", L"readme"},
      {L"/a.b/noext", L"/a.b/", L"noext", L"", L"/a.b/noext"},
      {L"x/name.abcdefghijklm", L"x/", L"name", L".abcdefghi", L"x/name.abcdefghi"},
      {L"dir/", L"dir/", L"", L"", L"dir/"},
  };
  for (const Case& c : cases) {
    const PathParts parts = SplitPath(c.path);
    EXPECT_EQ(parts.drive, L"") << c.path;
    EXPECT_EQ(parts.folder, c.folder) << c.path;
    EXPECT_EQ(parts.name, c.name) << c.path;
    EXPECT_EQ(parts.extension, c.extension) << c.path;
    EXPECT_EQ(JoinPath(parts.drive, parts.folder, parts.name, parts.extension), c.joined);
  }
  EXPECT_EQ(TruncateToFolder(L"a\\b/c.tif"), L"a\\");
  EXPECT_EQ(TruncateToFolder(L"a/b/c.tif"), L"a/b/");
  EXPECT_EQ(TruncateToFolder(L"c.tif"), L"c.tif");
  EXPECT_EQ(FolderExists(L"", L""), 1);
  EXPECT_EQ(FolderExists(L"", L"c:"), 1);
  EXPECT_EQ(FolderExists(L"", Folder()), 1);
  EXPECT_EQ(FolderExists(L"", Folder() + L"missing/"), 0);
}

TEST_F(Paths, FilesExistAndAreRemoved) {
  Touch("a.tif");
  EXPECT_EQ(FileExists(Folder() + L"a.tif"), 1);
  EXPECT_EQ(RemoveFileIfExists(Folder() + L"a.tif"), 1);
  EXPECT_EQ(FileExists(Folder() + L"a.tif"), 0);
  EXPECT_EQ(RemoveFileIfExists(Folder() + L"a.tif"), 1) << "a missing file counts as removed";
}

TEST_F(Paths, NumberedAndUniqueNames) {
  std::wstring missing = Folder() + L"b.tif";
  MakeUniqueNumberedPath(missing, L"tif");
  EXPECT_EQ(missing, Folder() + L"b.tif");
  Touch("a.tif");
  Touch("a1.tif");
  std::wstring path = Folder() + L"a.tif";
  MakeUniqueNumberedPath(path, L"tif");
  EXPECT_EQ(path, Folder() + L"a2.tif");

  Touch("jov1.tif");
  std::wstring prefix = Folder();
  ASSERT_EQ(MakeUniqueTifName(prefix), 1);
  EXPECT_EQ(prefix, Folder() + L"jov2.tif");
  EXPECT_TRUE(fs::exists(folder_ / "jov2.tif")) << "the name is reserved";
  std::wstring next = Folder();
  ASSERT_EQ(MakeUniqueTifName(next), 1);
  EXPECT_EQ(next, Folder() + L"jov3.tif");
}

TEST_F(Paths, TemporaryImagesGoToTheStateFolder) {
  const fs::path state = folder_ / "state";
  const char* previous = std::getenv("JOV_STATE_DIR");
  const std::string kept = previous != nullptr ? previous : "";
  setenv("JOV_STATE_DIR", state.c_str(), 1);
  std::wstring first, second;
  ASSERT_EQ(MakeTempImagePath(first, L"tif", Folder()), 1);
  ASSERT_EQ(MakeTempImagePath(second, L"tif", Folder()), 1);
  if (previous != nullptr) setenv("JOV_STATE_DIR", kept.c_str(), 1);
  else unsetenv("JOV_STATE_DIR");
  EXPECT_NE(first, second);
  for (const std::wstring& made : {first, second}) {
    const fs::path file = jovhost::WideToUtf8(made);
    EXPECT_EQ(file.parent_path(), state);
    EXPECT_EQ(file.extension(), ".tif");
    EXPECT_TRUE(fs::exists(file));
  }
}

TEST_F(Paths, UniqueOutputNamesBesideTheDrawing) {
  Touch("img.tif");
  Touch("img1.tif");
  jovhost::SetHostString(L"DWGPREFIX", Folder());
  OutputFolderState state;
  OutputFolderInit(state);
  std::wstring path;
  ASSERT_EQ(MakeUniqueOutputPath(state, L"img", L"tif", path, false), 1);
  EXPECT_EQ(path, Folder() + L"img2.tif");
  EXPECT_EQ(state.drawingFolderWritable, 1);
  EXPECT_EQ(Entries(folder_), 2) << "the probe leaves no file";
  ASSERT_EQ(MakeUniqueOutputPath(state, L"new", L"png", path, false), 1);
  EXPECT_EQ(path, Folder() + L"new.png");
  OutputFolderDone(state);
}

TEST_F(Paths, AFolderThatCannotBeWrittenGivesTheOutputFolder) {
  const fs::path output = folder_ / "output";
  fs::create_directory(output);
  CopyField(DefaultImageRecord.outputFolder, jovhost::Utf8ToWide(output.string() + "/").c_str());
  jovhost::SetHostString(L"DWGPREFIX", Folder() + L"no_such_folder/");
  OutputFolderState state;
  OutputFolderInit(state);
  std::wstring path;
  ASSERT_EQ(MakeUniqueOutputPath(state, L"img", L"tif", path, false), 1);
  EXPECT_EQ(path, jovhost::Utf8ToWide((output / "img.tif").string()));
  EXPECT_EQ(state.drawingFolderWritable, 0);
  // The user folder only: the drawing's folder is not even probed.
  jovhost::SetHostString(L"DWGPREFIX", Folder());
  ASSERT_EQ(MakeUniqueOutputPath(state, L"img", L"tif", path, true), 1);
  EXPECT_EQ(path, jovhost::Utf8ToWide((output / "img.tif").string()));
  EXPECT_EQ(Entries(folder_), 1);
}

TEST_F(Paths, ProbeNeverTakesAnExistingFile) {
  // Earlier probes' names are all taken: the folder is still probed, not assumed writable.
  for (int i = 0; i < 20; ++i) Touch("gxytest." + std::to_string(i) + ".txt");
  OutputFolderState state;
  EXPECT_EQ(ProbeFolderWritable(state, Folder()), 1);
  EXPECT_EQ(Entries(folder_), 20);
  EXPECT_EQ(ProbeFolderWritable(state, Folder() + L"missing"), 0);
}

}  // namespace

TEST_F(Paths, PositivePairs) {
  struct Case {
    const wchar_t* text;
    int answer;
    double first, second;
  } cases[] = {
      {L"300x200", 1, 300, 200}, {L"8.5X11", 1, 8.5, 11}, {L"300x0", 0, 0, 0},
      {L"300", 0, 0, 0},         {L"-3x4", 0, 0, 0},      {L"x200", 0, 0, 0},
      {L"1e999x2", 0, 0, 0},     {L"nanx2", 0, 0, 0},
  };
  for (const Case& c : cases) {
    double first = -1, second = -1;
    EXPECT_EQ(ParsePositivePair(first, second, c.text, L"xX"), c.answer) << c.text;
    EXPECT_EQ(first, c.answer ? c.first : -1) << c.text << ": written only on success";
    EXPECT_EQ(second, c.answer ? c.second : -1) << c.text;
  }
}

TEST_F(Paths, DebugLogAppendsLinesToTheStateFolder) {
  const fs::path state = folder_ / "state";
  const char* previous = std::getenv("JOV_STATE_DIR");
  const std::string kept = previous != nullptr ? previous : "";
  setenv("JOV_STATE_DIR", state.c_str(), 1);
  const int first = DebugLog(L"entry", L"caf\u00E9");
  const int second = DebugLog(L"exit", L"2");
  if (previous != nullptr) setenv("JOV_STATE_DIR", kept.c_str(), 1);
  else unsetenv("JOV_STATE_DIR");
  EXPECT_EQ(first, 1);
  EXPECT_EQ(second, 1);
  std::ifstream log(state / "debugJovARX.txt");
  const std::string text((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
  EXPECT_EQ(text, "entry : caf\xC3\xA9\nexit : 2\n");
}

}  // namespace frame_paths_test
