// Raster files the engine writes: the new content goes to a temporary file beside the target,
// which replaces the target only once it is complete (by the rule of platform/files: through
// symbolic links, keeping the mode, never over a protected or hard-linked file), so a failed
// write never costs the file that was there.
#pragma once

#include <cstdio>

#include "platform/files/file_replacement.h"

struct PendingRasterFile {
  FileReplacement replacement;
  std::FILE* file;  // open for writing (and reading back) while the write is pending
};

// Creates the temporary file for name; 0 for an empty name or a file that may not be replaced or
// when it cannot be created.
int OpenPendingRasterFile(const char* name, PendingRasterFile* pending);
// Flushes and closes the temporary file and puts it in the target's place; 0 when any step fails,
// the temporary file then removed and the target as it was.
int CommitPendingRasterFile(PendingRasterFile* pending);
// Closes and removes the temporary file; the target stays as it was.
void DiscardPendingRasterFile(PendingRasterFile* pending);
