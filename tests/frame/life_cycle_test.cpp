// Start-up failures: prompt files that cannot be found or read, and the inert state after them.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "frame/life_cycle.h"
#include "frame/prompt_tables.h"
#include "platform/host/editor/file_search.h"
#include "tests/frame/frame_fixtures.h"

namespace frame_life_cycle_test {

namespace {

class SupportPathTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InstallShippedPrompts();
    saved_ = jovhost::SupportPath();
    char pattern[] = "/tmp/jovrast-support-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder_ = pattern;
    jovhost::SetSupportPath({folder_});
  }
  void TearDown() override {
    jovhost::SetSupportPath(saved_);
    std::filesystem::remove_all(folder_);
  }
  std::vector<std::string> saved_;
  std::string folder_;
};

TEST_F(SupportPathTest, MissingPromptFileIsReported) {
  TranscriptCapture capture;
  EXPECT_EQ(LoadDialogPromptTable(), 0);
  EXPECT_EQ(LoadMainPromptTable(), 0);
  EXPECT_EQ(capture.take(),
            "jov_FindFile() cannot find movadlg.pmt.\njov_FindFile() cannot find mova.pmt.\n");
}

TEST_F(SupportPathTest, PromptFileInAnotherFormatIsReported) {
  std::FILE* file = std::fopen((folder_ + "/movadlg.pmt").c_str(), "wb");
  ASSERT_NE(file, nullptr);
  std::fputs("$ not coded\n|text|\n", file);
  std::fclose(file);
  TranscriptCapture capture;
  testing::internal::CaptureStderr();
  EXPECT_EQ(LoadDialogPromptTable(), 0);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "ERROR: movadlg.pmt: Initialization of prompt table failed.\n");
  EXPECT_EQ(capture.take(), "ERROR: movadlg.pmt: Initialization of prompt table failed.\n");
  EXPECT_NE(DialogPromptTable(), nullptr) << "the table loaded before stays";
}

// A main prompt file whose text 740 has other conversions than its caller passes: the load
// reports it, and without a configuration file the defaults are kept with a note.
TEST_F(SupportPathTest, MainTableWithAMismatchedFormatAndNoConfiguration) {
  std::unique_ptr<PromptTable> shipped = ReadShippedPromptFile("mova.pmt");
  ASSERT_NE(shipped, nullptr);
  std::string decoded = "$ test\n";
  for (std::size_t n = 0; n < shipped->texts.size(); ++n) {
    decoded += "|" + (n == 740 ? std::string("%d %s") : jovhost::WideToUtf8(shipped->texts[n])) + "|";
  }
  std::FILE* file = std::fopen((folder_ + "/mova.pmt").c_str(), "wb");
  ASSERT_NE(file, nullptr);
  for (char character : decoded) std::fputc(255 - static_cast<unsigned char>(character), file);
  std::fclose(file);

  TranscriptCapture capture;
  EXPECT_EQ(LoadMainPromptTable(), 1);
  EXPECT_EQ(capture.take(),
            "Prompt 740 of mova.pmt does not carry the values its caller passes; it is shown as it "
            "stands.\nConfiguration file jovrast.cfg not found, using default values.\n");
  EXPECT_EQ(FormatPrompt(740, {L"KEY", L"value"}), L"%d %s");

  std::unique_ptr<PromptTable> restored = ReadShippedPromptFile("mova.pmt");
  ASSERT_NE(restored, nullptr);
  EXPECT_TRUE(InstallPromptTable(PromptFile::kMain, std::move(restored)).empty());
  FillKeywordTables();
  FillCommandTable();
}

TEST(LifeCycle, AfterAPromptFileFailureEveryMessageOnlyReports) {
  InstallShippedPrompts();
  PromptFileFailed = 1;
  for (int message : {1, 3, 5, 4, 2}) {
    TranscriptCapture capture;
    EXPECT_EQ(HandleHostMessage(message, nullptr), 0);
    const std::string printed = capture.take();
    EXPECT_EQ(printed.rfind("Prompt file error, jovrx.arx must be reloaded.\n", 0), 0u) << message;
    EXPECT_NE(printed.find("Support files could not be accessed.  Users must have poweruser "
                           "privileges to run this application.  Exiting."),
              std::string::npos)
        << message;
  }
  PromptFileFailed = 0;
}

}  // namespace

}  // namespace frame_life_cycle_test
