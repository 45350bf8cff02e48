#include <gtest/gtest.h>

#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "platform/files/file_replacement.h"

namespace platform_file_replacement_test {

namespace {

namespace fs = std::filesystem;

std::string Bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

void Write(const fs::path& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

struct stat Status(const fs::path& path) {
  struct stat status {};
  lstat(path.c_str(), &status);
  return status;
}

class FileReplacementTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "replace-XXXXXX").string();
    folder_ = mkdtemp(pattern.data());
    Write(Path("old"), "old content");
  }
  void TearDown() override {
    chmod(folder_.c_str(), 0755);
    fs::remove_all(folder_);
  }
  fs::path Path(const std::string& name) const { return folder_ / name; }
  // Every name in the folder, so a case can tell that nothing beside its file changed.
  std::string Listing() const {
    std::string names;
    for (const auto& entry : fs::directory_iterator(folder_)) names += entry.path().filename().string() + " ";
    return names;
  }
  fs::path folder_;
};

// Each kind of file a save may meet: what the name reads afterwards, and whether the replacement
// was refused (a refusal changes nothing: the same bytes, mode, inode and names as before).
struct KindCase {
  const char* kind;
  std::function<void(const fs::path& folder)> make;  // makes "file" (and what goes with it)
  bool refused;
  const char* reason;  // a part of the refusal's message
};

TEST_F(FileReplacementTest, EachKindOfFileIsReplacedOrRefusedByOneRule) {
  const KindCase cases[] = {
      {"regular", [](const fs::path& f) { Write(f / "file", "before"); }, false, ""},
      {"new", [](const fs::path&) {}, false, ""},
      {"private", [](const fs::path& f) { Write(f / "file", "before"); chmod((f / "file").c_str(), 0600); }, false, ""},
      {"symbolic link", [](const fs::path& f) { Write(f / "real", "before"); fs::create_symlink("real", f / "file"); }, false, ""},
      {"link to a link in another folder",
       [](const fs::path& f) {
         fs::create_directory(f / "sub");
         Write(f / "sub/real", "before");
         fs::create_symlink("real", f / "sub/link");
         fs::create_symlink("sub/link", f / "file");
       },
       false, ""},
      {"hard link", [](const fs::path& f) { Write(f / "file", "before"); fs::create_hard_link(f / "file", f / "other"); }, false, ""},
      {"write-protected", [](const fs::path& f) { Write(f / "file", "before"); chmod((f / "file").c_str(), 0444); }, true, "write-protected"},
      {"read-only folder", [](const fs::path& f) { Write(f / "file", "before"); chmod(f.c_str(), 0555); }, true, "write-protected"},
      {"folder", [](const fs::path& f) { fs::create_directory(f / "file"); }, true, "not a regular file"},
      {"link loop", [](const fs::path& f) { fs::create_symlink("file", f / "file"); }, true, "symbolic links"},
  };
  for (const KindCase& c : cases) {
    SCOPED_TRACE(c.kind);
    TearDown();
    SetUp();
    c.make(folder_);
    const bool isNew = !fs::exists(fs::symlink_status(Path("file")));
    const std::string listing = Listing();
    const struct stat before = Status(Path("file"));
    struct stat real {};
    stat(Path("file").c_str(), &real);
    std::string error;
    const bool replaced = ReplaceFileWithBytes(Path("file").string(), "after", "", error);
    chmod(folder_.c_str(), 0755);
    EXPECT_EQ(replaced, !c.refused) << error;
    EXPECT_EQ(Listing(), isNew ? "file " + listing : listing) << "no temporary file is left, no other name comes or goes";
    const struct stat after = Status(Path("file"));
    EXPECT_EQ(S_ISLNK(after.st_mode), S_ISLNK(before.st_mode)) << "a link stays a link";
    if (c.refused) {
      EXPECT_NE(error.find(c.reason), std::string::npos) << error;
      EXPECT_NE(error.find(Path("file").string()), std::string::npos) << "the message names the file";
      EXPECT_EQ(after.st_ino, before.st_ino);
      EXPECT_EQ(after.st_mode, before.st_mode);
      if (S_ISREG(before.st_mode)) {
        EXPECT_EQ(Bytes(Path("file")), "before");
      }
    } else {
      EXPECT_EQ(Bytes(Path("file")), "after");
      if (fs::exists(Path("other"))) {
        EXPECT_EQ(Bytes(Path("other")), "after") << "every name of the file sees the new content";
        EXPECT_EQ(after.st_ino, before.st_ino);
      }
      struct stat now {};
      stat(Path("file").c_str(), &now);
      if (real.st_mode != 0) {
        EXPECT_EQ(now.st_mode, real.st_mode) << "the mode is kept";
      }
    }
  }
}

TEST_F(FileReplacementTest, TheBackupKeepsTheOldFileUnderItsWholeNameWithItsMode) {
  Write(Path("p.tif"), "tif pixels");
  Write(Path("p.png"), "png pixels");
  chmod(Path("p.png").c_str(), 0600);
  std::string error;
  ASSERT_TRUE(ReplaceFileWithBytes(Path("p.tif").string(), "new tif", ".JOV", error)) << error;
  ASSERT_TRUE(ReplaceFileWithBytes(Path("p.png").string(), "new png", ".JOV", error)) << error;
  EXPECT_EQ(Bytes(Path("p.tif.JOV")), "tif pixels");
  EXPECT_EQ(Bytes(Path("p.png.JOV")), "png pixels");
  EXPECT_EQ(Status(Path("p.png.JOV")).st_mode & 07777, 0600u) << "a private file's copy stays private";
  // A second save replaces the first backup; a new file has nothing to back up.
  ASSERT_TRUE(ReplaceFileWithBytes(Path("p.tif").string(), "newer tif", ".JOV", error)) << error;
  EXPECT_EQ(Bytes(Path("p.tif.JOV")), "new tif");
  ASSERT_TRUE(ReplaceFileWithBytes(Path("q.tif").string(), "q", ".JOV", error)) << error;
  EXPECT_FALSE(fs::exists(Path("q.tif.JOV")));
}

TEST_F(FileReplacementTest, ABackupThatCannotBeMadeKeepsTheFile) {
  Write(Path("p.tif"), "tif pixels");
  Write(Path("p.tif.JOV"), "older backup");
  chmod(Path("p.tif.JOV").c_str(), 0444);
  std::string error;
  EXPECT_FALSE(ReplaceFileWithBytes(Path("p.tif").string(), "new", ".JOV", error));
  EXPECT_NE(error.find("no backup copy"), std::string::npos) << error;
  EXPECT_EQ(Bytes(Path("p.tif")), "tif pixels");
  EXPECT_EQ(Bytes(Path("p.tif.JOV")), "older backup");
}

TEST_F(FileReplacementTest, AFinishedFileMovesOverTheLinksTarget) {
  Write(Path("real"), "before");
  chmod(Path("real").c_str(), 0640);
  fs::create_symlink("real", Path("link"));
  Write(Path("written"), "after");
  std::string error;
  ASSERT_TRUE(MoveFileOver(Path("written").string(), Path("link").string(), "", error)) << error;
  EXPECT_TRUE(fs::is_symlink(Path("link")));
  EXPECT_EQ(Bytes(Path("real")), "after");
  EXPECT_EQ(Status(Path("real")).st_mode & 07777, 0640u);
  EXPECT_FALSE(fs::exists(Path("written")));
  // Refused, the written file stays for the caller to deal with.
  Write(Path("written"), "again");
  chmod(Path("real").c_str(), 0444);
  EXPECT_FALSE(MoveFileOver(Path("written").string(), Path("link").string(), "", error));
  EXPECT_EQ(Bytes(Path("real")), "after");
  EXPECT_TRUE(fs::exists(Path("written")));
}

TEST_F(FileReplacementTest, AnAbandonedOrFailedReplacementLeavesNothing) {
  FileReplacement replacement;
  std::string error;
  ASSERT_TRUE(BeginFileReplacement(Path("old").string(), "", replacement, error)) << error;
  std::fputs("half", replacement.file);
  AbandonFileReplacement(replacement);
  EXPECT_EQ(Bytes(Path("old")), "old content");
  // Protected while the new content was written: the commit refuses.
  ASSERT_TRUE(BeginFileReplacement(Path("old").string(), "", replacement, error)) << error;
  std::fputs("new", replacement.file);
  chmod(Path("old").c_str(), 0444);
  EXPECT_FALSE(CommitFileReplacement(replacement, error));
  EXPECT_EQ(Bytes(Path("old")), "old content");
  EXPECT_EQ(Listing(), "old ");
}

// Anyone but root is refused what the kernel forbids; root (run as the nobody user, where the
// test can switch) keeps the owner of the file it replaces.
TEST_F(FileReplacementTest, AnOrdinaryUserIsRefusedWhatTheKernelForbidsAndRootKeepsTheOwner) {
  constexpr uid_t kNobody = 65534;
  Write(Path("protected"), "before");
  chmod(Path("protected").c_str(), 0644);
  Write(Path("own"), "before");
  if (geteuid() == 0) {
    ASSERT_EQ(chown(Path("own").c_str(), kNobody, kNobody), 0);
    std::string error;
    ASSERT_TRUE(ReplaceFileWithBytes(Path("own").string(), "root's", "", error)) << error;
    EXPECT_EQ(Status(Path("own")).st_uid, kNobody) << "the owner is kept";
    ASSERT_EQ(chown(folder_.c_str(), kNobody, kNobody), 0);
  } else {
    chmod(Path("protected").c_str(), 0444);
  }
  // The checks run in a child, which may give up root for good.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (geteuid() == 0 && (setgid(kNobody) != 0 || setuid(kNobody) != 0)) _exit(2);
    std::string error;
    const bool protectedRefused = !ReplaceFileWithBytes(Path("protected").string(), "x", "", error) &&
                                  error.find("write-protected") != std::string::npos;
    const bool ownReplaced = ReplaceFileWithBytes(Path("own").string(), "after", "", error);
    _exit(protectedRefused && ownReplaced ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "1: a refusal or a replacement went the wrong way; 2: no switch of user";
  EXPECT_EQ(Bytes(Path("protected")), "before");
  EXPECT_EQ(Bytes(Path("own")), "after");
}

// A file the new file could not be given to (another user's, or in a group the user is not in)
// takes the new content into its own inode: owner, group, mode and inode stay, no copy is left.
TEST_F(FileReplacementTest, AFileOfAnotherOwnerOrGroupIsWrittenInPlace) {
  constexpr uid_t kNobody = 65534;
  if (geteuid() != 0) GTEST_SKIP() << "making files of another owner needs root";
  Write(Path("others"), "before");
  chmod(Path("others").c_str(), 0666);
  Write(Path("group"), "before");
  ASSERT_EQ(chown(Path("group").c_str(), kNobody, 0), 0);
  chmod(Path("group").c_str(), 0660);
  chmod(folder_.c_str(), 0777);
  const struct stat others = Status(Path("others"));
  const struct stat group = Status(Path("group"));
  const std::string listing = Listing();
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0) _exit(2);
    std::string error;
    const bool written = ReplaceFileWithBytes(Path("others").string(), "after, longer", "", error) &&
                         ReplaceFileWithBytes(Path("group").string(), "new", "", error);
    _exit(written ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "1: a write failed; 2: no switch of user";
  EXPECT_EQ(Bytes(Path("others")), "after, longer");
  EXPECT_EQ(Bytes(Path("group")), "new") << "the file is cut to the new content's length";
  for (const auto& [name, before] : {std::pair{"others", others}, std::pair{"group", group}}) {
    const struct stat after = Status(Path(name));
    EXPECT_EQ(after.st_uid, before.st_uid) << name;
    EXPECT_EQ(after.st_gid, before.st_gid) << name;
    EXPECT_EQ(after.st_mode, before.st_mode) << name;
    EXPECT_EQ(after.st_ino, before.st_ino) << name;
  }
  EXPECT_EQ(Listing(), listing) << "no copy or temporary file is left";
}

}  // namespace

}  // namespace platform_file_replacement_test
