#include "raster/rastedit/redit_raster_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

mode_t ModeForNewFile() {
  const mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

}  // namespace

int OpenPendingRasterFile(const char* name, PendingRasterFile* pending) {
  *pending = PendingRasterFile{};
  if (name == nullptr || name[0] == '\0') return 0;
  const std::size_t length = std::strlen(name);
  if (length + sizeof(".jovXXXXXX") > sizeof(pending->temporary)) return 0;
  std::memcpy(pending->target, name, length + 1);
  std::memcpy(pending->temporary, name, length);
  std::memcpy(pending->temporary + length, ".jovXXXXXX", sizeof(".jovXXXXXX"));
  const int descriptor = mkstemp(pending->temporary);
  if (descriptor < 0) return 0;
  struct stat existing {};
  fchmod(descriptor, stat(name, &existing) == 0 ? (existing.st_mode & 07777) : ModeForNewFile());
  pending->file = fdopen(descriptor, "wb+");
  if (pending->file == nullptr) {
    close(descriptor);
    unlink(pending->temporary);
    return 0;
  }
  return 1;
}

int CommitPendingRasterFile(PendingRasterFile* pending) {
  if (pending->file == nullptr) return 0;
  const bool flushed = std::fflush(pending->file) == 0 && std::ferror(pending->file) == 0 &&
                       fsync(fileno(pending->file)) == 0;
  const bool closed = std::fclose(pending->file) == 0;
  pending->file = nullptr;
  if (!flushed || !closed || std::rename(pending->temporary, pending->target) != 0) {
    unlink(pending->temporary);
    return 0;
  }
  return 1;
}

void DiscardPendingRasterFile(PendingRasterFile* pending) {
  if (pending->file == nullptr) return;
  std::fclose(pending->file);
  pending->file = nullptr;
  unlink(pending->temporary);
}
