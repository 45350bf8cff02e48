// Start-up failures: prompt files that cannot be found or read, and the inert state after them.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "frame/life_cycle.h"
#include "frame/prompt_tables.h"
#include "platform/host/editor/file_search.h"
#include "tests/frame/frame_fixtures.h"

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
