/*
 * Wraps the platform's file replacement so that its stream pointer also tells whether a write is
 * pending. Committing and discarding both clear that pointer first, so a second call on the same
 * record touches no file.
 */
#include "raster/rastedit/redit_raster_files.h"

#include <string>

int OpenPendingRasterFile(const char* name, PendingRasterFile* pending) {
  pending->file = nullptr;
  if (name == nullptr || name[0] == '\0') return 0;
  std::string error;
  if (!BeginFileReplacement(name, "", pending->replacement, error)) return 0;
  pending->file = pending->replacement.file;
  return 1;
}

int CommitPendingRasterFile(PendingRasterFile* pending) {
  if (pending->file == nullptr) return 0;
  pending->file = nullptr;
  std::string error;
  return CommitFileReplacement(pending->replacement, error) ? 1 : 0;
}

void DiscardPendingRasterFile(PendingRasterFile* pending) {
  if (pending->file == nullptr) return;
  pending->file = nullptr;
  AbandonFileReplacement(pending->replacement);
}
