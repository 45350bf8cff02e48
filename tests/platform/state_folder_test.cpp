#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/state/state_folder.h"

namespace platform_state_folder_test {

namespace {

// Sets or clears an environment variable for the life of the object.
class ScopedVariable {
 public:
  ScopedVariable(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value != nullptr) setenv(name, value, 1);
    else unsetenv(name);
  }
  ~ScopedVariable() {
    if (old_) setenv(name_, old_->c_str(), 1);
    else unsetenv(name_);
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

class StateFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/jovrast-state-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    root_ = pattern;
  }
  void TearDown() override { std::filesystem::remove_all(root_); }
  std::string root_;
};

}  // namespace

TEST_F(StateFolderTest, ChosenFolderIsCreatedWhenMissing) {
  std::string chosen = root_ + "/a/b";
  ScopedVariable variable("JOV_STATE_DIR", chosen.c_str());
  EXPECT_EQ(StateFolderPath(), chosen);
  EXPECT_TRUE(std::filesystem::is_directory(chosen));
  std::FILE* file = OpenStateFile("debug.out", "a");
  ASSERT_NE(file, nullptr);
  std::fputs("line\n", file);
  std::fclose(file);
  EXPECT_TRUE(std::filesystem::exists(chosen + "/debug.out"));
}

TEST_F(StateFolderTest, XdgStateHomeThenHome) {
  ScopedVariable chosen("JOV_STATE_DIR", nullptr);
  {
    ScopedVariable xdg("XDG_STATE_HOME", root_.c_str());
    EXPECT_EQ(StateFolderPath(), root_ + "/jovrast");
  }
  ScopedVariable xdg("XDG_STATE_HOME", "relative/is/ignored");
  ScopedVariable home("HOME", root_.c_str());
  EXPECT_EQ(StateFolderPath(), root_ + "/.local/state/jovrast");
  EXPECT_TRUE(std::filesystem::is_directory(root_ + "/.local/state/jovrast"));
}

TEST_F(StateFolderTest, FallsBackToAPrivateTemporaryFolder) {
  // A folder that cannot be made (its parent is a file) falls back to the temporary directory.
  std::string blocker = root_ + "/file";
  std::fclose(std::fopen(blocker.c_str(), "w"));
  std::string impossible = blocker + "/state";
  ScopedVariable chosen("JOV_STATE_DIR", impossible.c_str());
  ScopedVariable temp("TMPDIR", root_.c_str());
  std::string folder = StateFolderPath();
  EXPECT_EQ(folder, root_ + "/jovrast-" + std::to_string(getuid()));
  struct stat info;
  ASSERT_EQ(stat(folder.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);

  // A link planted in its place is not followed.
  std::filesystem::remove(folder);
  std::filesystem::create_directory_symlink(root_, folder);
  EXPECT_EQ(StateFolderPath(), "");
  EXPECT_EQ(OpenStateFile("debug.out", "a"), nullptr);
}

}  // namespace platform_state_folder_test
