#include "platform/files/file_replacement.h"

#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <vector>

namespace {

// The kernel's own limit on links followed in one path.
constexpr int kMaxLinksFollowed = 40;

std::string FolderOf(const std::string& path) {
  const std::string::size_type slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string SystemText(int error) { return std::strerror(error); }

// The file the name leads to once its symbolic links are followed (also when the last link points
// at no file yet: the new file goes where the link points).
bool FollowLinks(const std::string& name, std::string& target, std::string& error) {
  target = name;
  for (int followed = 0;; ++followed) {
    struct stat status {};
    if (lstat(target.c_str(), &status) != 0) {
      if (errno == ENOENT) return true;
      error = name + ": " + SystemText(errno);
      return false;
    }
    if (!S_ISLNK(status.st_mode)) return true;
    if (followed == kMaxLinksFollowed) {
      error = name + ": " + SystemText(ELOOP);
      return false;
    }
    std::vector<char> link(PATH_MAX + 1);
    const ssize_t length = readlink(target.c_str(), link.data(), link.size());
    if (length < 0 || std::size_t(length) >= link.size()) {
      error = name + ": cannot read the symbolic link " + target + ": " + SystemText(length < 0 ? errno : ENAMETOOLONG);
      return false;
    }
    const std::string to(link.data(), std::size_t(length));
    target = to[0] == '/' ? to : FolderOf(target) + "/" + to;
  }
}

// Root may write anything, so for root a file or folder that grants no one write permission
// counts as write-protected: that is how a user protects a file from every save. Anyone else
// may write what the kernel lets them.
bool MayWrite(const std::string& path, const struct stat& status) {
  if (geteuid() == 0) return (status.st_mode & 0222) != 0;
  return faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) == 0;
}

// The backup suffix asked for each file (by the file behind its name) by ArmBackupCopy, kept by
// that file's next replacement.
std::map<std::string, std::string>& ArmedBackups() {
  static std::map<std::string, std::string> armed;
  return armed;
}

// The suffix the replacement of the target keeps its backup under: the one the caller gives, else
// one armed for it (taken: it serves one replacement).
std::string BackupSuffixFor(const std::string& target, const std::string& given) {
  const auto armed = ArmedBackups().find(target);
  if (armed == ArmedBackups().end()) return given;
  const std::string suffix = given.empty() ? armed->second : given;
  ArmedBackups().erase(armed);
  return suffix;
}

mode_t ModeForNewFile() {
  const mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

// What the replacement must know of the target and may keep of it.
struct TargetState {
  std::string target;
  bool existed = false;
  mode_t mode = 0;
  uid_t owner = 0;
  gid_t group = 0;
  nlink_t links = 0;
};

bool ExamineTarget(const std::string& name, TargetState& state, std::string& error) {
  if (name.empty()) {
    error = "no file name was given";
    return false;
  }
  if (!FollowLinks(name, state.target, error)) return false;
  const std::string folder = FolderOf(state.target);
  struct stat status {};
  if (stat(folder.c_str(), &status) != 0) {
    error = name + ": cannot write a file in its folder " + folder + ": " + SystemText(errno);
    return false;
  }
  if (!MayWrite(folder, status)) {
    error = name + ": the folder " + folder + " is write-protected: the file was not saved";
    return false;
  }
  state.existed = stat(state.target.c_str(), &status) == 0;
  if (!state.existed) {
    if (errno == ENOENT) return true;
    error = name + ": " + SystemText(errno);
    return false;
  }
  if (!S_ISREG(status.st_mode)) {
    error = name + ": not a regular file: it was not replaced";
    return false;
  }
  if (!MayWrite(state.target, status)) {
    error = name + ": the file is write-protected: it was not replaced";
    return false;
  }
  state.mode = status.st_mode & 07777;
  state.owner = status.st_uid;
  state.group = status.st_gid;
  state.links = status.st_nlink;
  return true;
}

bool MakeTemporary(const std::string& name, const std::string& target, std::string& temporary,
                   int& descriptor, std::string& error) {
  temporary = FolderOf(target) + "/.jovsave-XXXXXX";
  descriptor = mkostemp(temporary.data(), O_CLOEXEC);
  if (descriptor >= 0) return true;
  error = name + ": cannot write a file in its folder " + FolderOf(target) + ": " + SystemText(errno);
  temporary.clear();
  return false;
}

// Flushes the folder's entries to disk, so the rename survives a power cut too.
void SyncFolder(const std::string& folder) {
  const int descriptor = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (descriptor < 0) return;
  fsync(descriptor);
  close(descriptor);
}

// Copies the file's bytes to the stream; false on any read or write error.
bool CopyBytes(const std::string& source, std::FILE* to) {
  const int from = open(source.c_str(), O_RDONLY | O_CLOEXEC);
  if (from < 0) return false;
  std::vector<char> buffer(1 << 16);
  ssize_t length = 0;
  bool ok = true;
  while (ok && (length = read(from, buffer.data(), buffer.size())) > 0)
    ok = std::fwrite(buffer.data(), 1, std::size_t(length), to) == std::size_t(length);
  close(from);
  return ok && length == 0;
}

// Writes the source's bytes over the target's own inode (cut to their length) and flushes it.
bool OverwriteInPlace(const std::string& source, const std::string& target) {
  const int to = open(target.c_str(), O_WRONLY | O_CLOEXEC);
  if (to < 0) return false;
  std::FILE* stream = fdopen(to, "wb");
  if (stream == nullptr) {
    close(to);
    return false;
  }
  bool written = CopyBytes(source, stream) && std::fflush(stream) == 0;
  written = written && ftruncate(to, std::ftell(stream)) == 0 && fsync(to) == 0;
  const int failure = errno;
  written = std::fclose(stream) == 0 && written;
  if (!written) errno = failure != 0 ? failure : EIO;
  return written;
}

// A file whose owner or group a new file could not be given, or with other names (hard links),
// keeps its inode: the new content is written into it. A copy of the old content is kept first
// (the backup when one is asked for, else a temporary copy beside it, removed after), so a write
// that fails half way can be undone.
bool WriteInPlace(const std::string& name, const TargetState& state, const std::string& source,
                  const std::string& backupSuffix, std::string& error);

// Gives the finished file the old file's mode, owner and group, flushes it to disk, keeps the
// backup copy when one is asked for, renames it over the target and flushes the folder: a power
// cut at any moment leaves the old content or the new one, never an empty file. A file that
// would lose its owner, group or other names that way is written in place instead.
bool PutInPlace(const std::string& name, const TargetState& state, const std::string& source,
                const std::string& backupSuffix, std::string& error);

// A copy of the old file under its name plus the suffix, with the old file's mode and owner, so
// that a private file's copy stays private.
bool KeepBackup(const std::string& name, const TargetState& original, const std::string& suffix,
                std::string& error) {
  struct stat status {};
  if (stat(original.target.c_str(), &status) != 0 && errno == ENOENT) return true;
  FileReplacement copy;
  std::string reason;
  bool kept = BeginFileReplacement(original.target + suffix, "", copy, reason);
  if (kept) {
    copy.existed = true;
    copy.mode = original.mode;
    copy.owner = original.owner;
    copy.group = original.group;
    if (!CopyBytes(original.target, copy.file)) {
      reason = "cannot copy " + original.target + ": " + SystemText(errno);
      AbandonFileReplacement(copy);
      kept = false;
    }
  }
  kept = kept && CommitFileReplacement(copy, reason);
  if (!kept) error = name + ": no backup copy could be made, so the file was not replaced (" + reason + ")";
  return kept;
}

bool PutInPlace(const std::string& name, const TargetState& state, const std::string& source,
                const std::string& givenSuffix, std::string& error) {
  const std::string backupSuffix = BackupSuffixFor(state.target, givenSuffix);
  const int descriptor = open(source.c_str(), O_RDONLY | O_CLOEXEC);
  if (descriptor < 0) {
    error = name + ": cannot write the file: " + SystemText(errno);
    return false;
  }
  if (state.existed) {
    const bool given = fchown(descriptor, state.owner, state.group) == 0;
    if (state.links > 1 || (state.links == 1 && !given)) {
      close(descriptor);
      if (!WriteInPlace(name, state, source, backupSuffix, error)) return false;
      unlink(source.c_str());
      return true;
    }
    // A file made anew (a backup copy) is this user's, in the old group where allowed.
    if (!given && fchown(descriptor, uid_t(-1), state.group) != 0) errno = 0;
  }
  const bool flushed = fchmod(descriptor, state.existed ? state.mode : ModeForNewFile()) == 0 &&
                       fsync(descriptor) == 0;
  const int failure = errno;
  close(descriptor);
  if (!flushed) {
    error = name + ": cannot write the file: " + SystemText(failure);
    return false;
  }
  if (state.existed && !backupSuffix.empty() && !KeepBackup(name, state, backupSuffix, error)) return false;
  if (std::rename(source.c_str(), state.target.c_str()) != 0) {
    error = name + ": cannot replace the file: " + SystemText(errno);
    return false;
  }
  SyncFolder(FolderOf(state.target));
  return true;
}

bool WriteInPlace(const std::string& name, const TargetState& state, const std::string& source,
                  const std::string& backupSuffix, std::string& error) {
  // The backup's name is checked first; the copy takes it only once the new content is in.
  std::string backup;
  if (!backupSuffix.empty()) {
    TargetState backupState;
    if (!ExamineTarget(state.target + backupSuffix, backupState, error)) {
      error = name + ": no backup copy could be made, so the file was not replaced (" + error + ")";
      return false;
    }
    backup = backupState.target;
  }
  std::string copy;
  int descriptor = -1;
  if (!MakeTemporary(name, state.target, copy, descriptor, error)) return false;
  std::FILE* stream = fdopen(descriptor, "wb");
  bool kept = stream != nullptr && CopyBytes(state.target, stream) && std::fflush(stream) == 0 &&
              fchmod(descriptor, state.mode) == 0 && fsync(descriptor) == 0;
  const int failure = errno;
  // The copy that becomes the backup keeps the old file's group where the user may give it.
  if (kept && fchown(descriptor, uid_t(-1), state.group) != 0) errno = 0;
  if (stream != nullptr) kept = std::fclose(stream) == 0 && kept;
  else close(descriptor);
  if (!kept) {
    unlink(copy.c_str());
    error = name + ": no copy of the old content could be kept, so the file was not replaced (" +
            SystemText(failure != 0 ? failure : EIO) + ")";
    return false;
  }
  // The copy is on disk under its name before the file's own bytes change: after a power cut
  // half way it holds the whole old content.
  SyncFolder(FolderOf(copy));
  if (!OverwriteInPlace(source, state.target)) {
    const int written = errno;
    const bool restored = OverwriteInPlace(copy, state.target);
    if (restored) unlink(copy.c_str());
    error = name + ": cannot write the file: " + SystemText(written) +
            (restored ? std::string() : "; its old content is kept in " + copy);
    return false;
  }
  if (backup.empty()) {
    unlink(copy.c_str());
  } else if (std::rename(copy.c_str(), backup.c_str()) != 0) {
    error = name + ": the file was written, but its old content could not be kept as " + backup + ": " +
            SystemText(errno) + "; it is in " + copy;
    return false;
  }
  SyncFolder(FolderOf(state.target));
  return true;
}

}  // namespace

bool CheckFileReplaceable(const std::string& name, std::string& error) {
  TargetState state;
  return ExamineTarget(name, state, error);
}

bool ArmBackupCopy(const std::string& name, const std::string& backupSuffix, std::string& error) {
  TargetState state;
  if (!ExamineTarget(name, state, error)) return false;
  ArmedBackups().erase(state.target);
  if (!state.existed || backupSuffix.empty()) return true;
  TargetState backup;
  if (!ExamineTarget(state.target + backupSuffix, backup, error)) {
    error = name + ": no backup copy can be made, so the file is not replaced (" + error + ")";
    return false;
  }
  ArmedBackups()[state.target] = backupSuffix;
  return true;
}

std::string FileBehindName(const std::string& name) {
  std::string target, error;
  return FollowLinks(name, target, error) ? target : name;
}

bool BeginFileReplacement(const std::string& name, const std::string& backupSuffix,
                          FileReplacement& replacement, std::string& error) {
  replacement = FileReplacement{};
  TargetState state;
  int descriptor = -1;
  if (!ExamineTarget(name, state, error) ||
      !MakeTemporary(name, state.target, replacement.temporary, descriptor, error))
    return false;
  replacement.file = fdopen(descriptor, "w+b");
  if (replacement.file == nullptr) {
    error = name + ": cannot write the file: " + SystemText(errno);
    close(descriptor);
    unlink(replacement.temporary.c_str());
    replacement.temporary.clear();
    return false;
  }
  replacement.name = name;
  replacement.target = state.target;
  replacement.backupSuffix = backupSuffix;
  replacement.existed = state.existed;
  replacement.mode = state.mode;
  replacement.owner = state.owner;
  replacement.group = state.group;
  return true;
}

bool CommitFileReplacement(FileReplacement& replacement, std::string& error) {
  if (replacement.temporary.empty()) {
    error = replacement.name + ": the file was not written";
    return false;
  }
  bool written = true;
  int failure = 0;
  if (replacement.file != nullptr) {
    written = std::fflush(replacement.file) == 0 && std::ferror(replacement.file) == 0;
    failure = errno;
    written = std::fclose(replacement.file) == 0 && written;
    if (failure == 0) failure = errno;
    replacement.file = nullptr;
  }
  // The file may have been protected, linked or moved while the new content was written.
  TargetState now;
  if (!written) {
    error = replacement.name + ": cannot write the file: " + SystemText(failure != 0 ? failure : EIO);
  } else if (ExamineTarget(replacement.name, now, error)) {
    if (now.target != replacement.target) {
      error = replacement.name + ": the name was pointed elsewhere while the file was written: it was not replaced";
    } else {
      // The mode is the one the file had when the replacement began (or the one asked for).
      now.existed = replacement.existed;
      now.mode = replacement.mode;
      now.owner = replacement.owner;
      now.group = replacement.group;
      if (PutInPlace(replacement.name, now, replacement.temporary, replacement.backupSuffix, error)) {
        replacement.temporary.clear();
        return true;
      }
    }
  }
  AbandonFileReplacement(replacement);
  return false;
}

void AbandonFileReplacement(FileReplacement& replacement) {
  if (replacement.file != nullptr) std::fclose(replacement.file);
  replacement.file = nullptr;
  if (!replacement.temporary.empty()) unlink(replacement.temporary.c_str());
  replacement.temporary.clear();
}

bool ReplaceFileWithBytes(const std::string& name, const std::string& bytes,
                          const std::string& backupSuffix, std::string& error) {
  FileReplacement replacement;
  if (!BeginFileReplacement(name, backupSuffix, replacement, error)) return false;
  if (std::fwrite(bytes.data(), 1, bytes.size(), replacement.file) != bytes.size()) {
    error = name + ": cannot write the file: " + SystemText(errno);
    AbandonFileReplacement(replacement);
    return false;
  }
  return CommitFileReplacement(replacement, error);
}

bool MoveFileOver(const std::string& written, const std::string& name,
                  const std::string& backupSuffix, std::string& error) {
  TargetState state;
  if (!ExamineTarget(name, state, error)) return false;
  struct stat source {}, folder {};
  if (stat(written.c_str(), &source) != 0) {
    error = written + ": " + SystemText(errno);
    return false;
  }
  if (stat(FolderOf(state.target).c_str(), &folder) == 0 && folder.st_dev == source.st_dev)
    return PutInPlace(name, state, written, backupSuffix, error);
  // A link into another file system: the bytes go to a temporary file beside the target.
  FileReplacement copy;
  if (!BeginFileReplacement(name, backupSuffix, copy, error)) return false;
  if (!CopyBytes(written, copy.file)) {
    error = name + ": cannot copy " + written + ": " + SystemText(errno);
    AbandonFileReplacement(copy);
    return false;
  }
  if (!CommitFileReplacement(copy, error)) return false;
  unlink(written.c_str());
  return true;
}
