// Replacing a user's file with new content, by one rule for every save of the system: the new
// content is written to a temporary file beside the file it replaces, flushed to disk, given the
// old file's mode, owner and group, and renamed over it, so that the name always holds either the
// whole old content or the whole new one.
//
// The rule, wherever a file is written over:
// - a name that is a symbolic link is followed: the file it points at is replaced, the link stays;
// - a file the running user may not write (for root, one with no write permission for anyone),
//   or in a folder the user may not write (likewise), is refused;
// - a file with more than one name (hard links), or whose owner or group the new file cannot be
//   given (only root gives a file away), keeps its inode: a copy of the old content is kept
//   first (the backup, else a temporary copy removed after), then the new content is written
//   into the file itself, so every name sees it and owner, group and mode stay;
// - anything but a regular file is refused;
// - with a backup suffix, a copy of the old file is kept first under its name plus the suffix
//   ("plan.tif" -> "plan.tif.JOV"), by the same rule; a copy that cannot be kept fails the save.
// Every refusal and failure answers false with a message naming the file, and leaves the old file
// and everything beside it as they were.
#pragma once

#include <sys/types.h>

#include <cstdio>
#include <string>

// One replacement under way: the new content goes into `file` (or, for writers that open files
// by name, into the file named `temporary`) between the begin and the commit.
struct FileReplacement {
  std::string name;       // the name the caller gave
  std::string target;     // the file replaced: the name with its symbolic links followed
  std::string temporary;  // the new content, beside the target
  std::string backupSuffix;
  std::FILE* file = nullptr;  // open for binary writing on the temporary file
  bool existed = false;       // whether the target existed when the replacement began
  mode_t mode = 0;
  uid_t owner = 0;
  gid_t group = 0;
};

// Whether the name may be replaced by the rule above; false with the reason when not. Callers that
// must refuse before they do any work ask this first; the begin and the commit ask it again.
bool CheckFileReplaceable(const std::string& name, std::string& error);

// Asks for a backup copy of the file of the name (under its name plus the suffix) to be kept by
// the next replacement of that file, as part of it: after every check and the whole new content,
// just before the new content takes the file's place. A replacement refused or failing keeps no
// copy, so the backup kept by an earlier save stays as it was. The request holds until that
// replacement or until asked again. False with the reason when the file or its backup name may
// not be replaced.
bool ArmBackupCopy(const std::string& name, const std::string& backupSuffix, std::string& error);

// The file the name leads to once its symbolic links are followed (the name itself when they
// cannot be): a new file staged to take its place is made beside it, in its folder.
std::string FileBehindName(const std::string& name);

// Starts replacing the file of the name (which need not exist yet); an empty backup suffix keeps
// no copy. False with the reason, and nothing made, when the file may not be replaced.
bool BeginFileReplacement(const std::string& name, const std::string& backupSuffix,
                          FileReplacement& replacement, std::string& error);

// Puts the written content in the target's place (flushing and closing `file` when still open).
// False with the reason, the temporary file removed and the target as it was, when any step fails.
bool CommitFileReplacement(FileReplacement& replacement, std::string& error);

// Drops the new content: the temporary file is closed and removed, the target left as it was.
void AbandonFileReplacement(FileReplacement& replacement);

// Replaces the file of the name with the bytes given; false with the reason when not done.
bool ReplaceFileWithBytes(const std::string& name, const std::string& bytes,
                          const std::string& backupSuffix, std::string& error);

// A finished file (written elsewhere, best beside the name) takes the name's place by the same
// rule and is gone after; on failure it stays where it was and the name's file is unchanged.
bool MoveFileOver(const std::string& written, const std::string& name,
                  const std::string& backupSuffix, std::string& error);
