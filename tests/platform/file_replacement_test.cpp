#include <gtest/gtest.h>

#include <grp.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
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

// The exit status of the step run in a child process (0 when it answered true), so that a limit
// or a user switch set for the step stays with the child.
int InChild(const std::function<bool()>& step) {
  const pid_t child = fork();
  if (child == 0) _exit(step() ? 0 : 1);
  int status = 0;
  if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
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

// A backup asked for is kept by the replacement of its file that succeeds, as it commits: a
// replacement refused or failing before that leaves the backup an earlier save kept, on the rename
// path and the in-place path (hard links) alike, through each of the routine's calls.
TEST_F(FileReplacementTest, AnArmedBackupIsKeptOnlyByTheReplacementThatSucceeds) {
  for (const bool hardLinked : {false, true}) {
    SCOPED_TRACE(hardLinked ? "in place" : "by a rename");
    TearDown();
    SetUp();
    Write(Path("p.tif"), "scan");
    Write(Path("p.tif.JOV"), "older");
    if (hardLinked) fs::create_hard_link(Path("p.tif"), Path("other"));
    const ino_t inode = Status(Path("p.tif")).st_ino;
    std::string error;
    ASSERT_TRUE(ArmBackupCopy(Path("p.tif").string(), ".JOV", error)) << error;
    FileReplacement replacement;
    ASSERT_TRUE(BeginFileReplacement(Path("p.tif").string(), "", replacement, error)) << error;
    std::fputs("refused", replacement.file);
    chmod(Path("p.tif").c_str(), 0444);
    EXPECT_FALSE(CommitFileReplacement(replacement, error));
    chmod(Path("p.tif").c_str(), 0644);
    EXPECT_EQ(Bytes(Path("p.tif.JOV")), "older") << "a refused commit keeps no backup";
    ASSERT_TRUE(ArmBackupCopy(Path("p.tif").string(), ".JOV", error)) << error;
    ASSERT_TRUE(ReplaceFileWithBytes(Path("p.tif").string(), "edited", "", error)) << error;
    EXPECT_EQ(Bytes(Path("p.tif")), "edited");
    EXPECT_EQ(Bytes(Path("p.tif.JOV")), "scan");
    EXPECT_EQ(Status(Path("p.tif")).st_ino == inode, hardLinked);
    // Asked for once, kept once: the next save without asking leaves it.
    ASSERT_TRUE(ReplaceFileWithBytes(Path("p.tif").string(), "again", "", error)) << error;
    EXPECT_EQ(Bytes(Path("p.tif.JOV")), "scan");
    // A finished file moved over the name keeps it too.
    Write(Path("written"), "moved");
    ASSERT_TRUE(ArmBackupCopy(Path("p.tif").string(), ".JOV", error)) << error;
    ASSERT_TRUE(MoveFileOver(Path("written").string(), Path("p.tif").string(), "", error)) << error;
    EXPECT_EQ(Bytes(Path("p.tif")), "moved");
    EXPECT_EQ(Bytes(Path("p.tif.JOV")), "again");
    EXPECT_EQ(Listing().find(".jovsave"), std::string::npos) << "a copy or temporary file is left: " << Listing();
  }
  // A backup name that may not be replaced is refused as the backup is asked for.
  Write(Path("p.tif.JOV"), "protected");
  chmod(Path("p.tif.JOV").c_str(), 0444);
  std::string error;
  EXPECT_FALSE(ArmBackupCopy(Path("p.tif").string(), ".JOV", error));
  EXPECT_NE(error.find("no backup copy"), std::string::npos) << error;
}

// A write that fails half way (here at a file-size limit, as on a full disk) leaves the file, its
// backup and its folder as they were, on the rename path and the in-place path, backups on and off.
TEST_F(FileReplacementTest, AWriteThatFailsHalfWayLeavesEveryFileAsItWas) {
  constexpr rlim_t kLimit = 64 << 10;
  const std::string old(16 << 10, 'o');
  const std::string larger(4 * kLimit, 'n');
  for (const bool hardLinked : {false, true}) {
    for (const char* suffix : {"", ".JOV"}) {
      SCOPED_TRACE(std::string(hardLinked ? "in place" : "by a rename") + ", backup '" + suffix + "'");
      TearDown();
      SetUp();
      Write(Path("p.tif"), old);
      Write(Path("p.tif.JOV"), "older");
      if (hardLinked) fs::create_hard_link(Path("p.tif"), Path("other"));
      const std::string listing = Listing();
      const ino_t inode = Status(Path("p.tif")).st_ino;
      std::string error;
      const int status = InChild([&] {
        signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{kLimit, kLimit};
        return setrlimit(RLIMIT_FSIZE, &limit) == 0 &&
               !ReplaceFileWithBytes(Path("p.tif").string(), larger, suffix, error);
      });
      EXPECT_EQ(status, 0) << "the write did not fail, or was not reported";
      EXPECT_EQ(Bytes(Path("p.tif")), old);
      EXPECT_EQ(Status(Path("p.tif")).st_ino, inode);
      EXPECT_EQ(Bytes(Path("p.tif.JOV")), "older");
      EXPECT_EQ(Listing(), listing) << "no copy or temporary file is left";
    }
  }
}

// The in-place path gets the new content into the file (every name sees it) even when the file
// grows past what the old one held, and cuts it to the new length.
TEST_F(FileReplacementTest, InPlaceTheNewContentOfAnyLengthReplacesTheOld) {
  Write(Path("p.tif"), std::string(1000, 'o'));
  fs::create_hard_link(Path("p.tif"), Path("other"));
  std::string error;
  for (const std::size_t length : {std::size_t(100000), std::size_t(10)}) {
    ASSERT_TRUE(ReplaceFileWithBytes(Path("p.tif").string(), std::string(length, 'n'), ".JOV", error)) << error;
    EXPECT_EQ(Bytes(Path("other")), std::string(length, 'n'));
  }
  EXPECT_EQ(Bytes(Path("p.tif.JOV")), std::string(100000, 'n'));
}

// A symbolic link is followed to the file it names, through links in other folders.
TEST_F(FileReplacementTest, TheFileBehindANameIsTheOneItsLinksLeadTo) {
  fs::create_directory(Path("scans"));
  Write(Path("scans/real.tif"), "x");
  fs::create_symlink("real.tif", Path("scans/link.tif"));
  fs::create_symlink("scans/link.tif", Path("link.tif"));
  EXPECT_EQ(fs::path(FileBehindName(Path("link.tif").string())), Path("scans/real.tif"));
  EXPECT_EQ(FileBehindName(Path("old").string()), Path("old").string());
}

}  // namespace

}  // namespace platform_file_replacement_test
