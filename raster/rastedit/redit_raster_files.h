// Raster files the engine writes: the new content goes to a temporary file beside the target,
// which replaces the target only once it is complete, so a failed write never costs the file
// that was there.
#pragma once

#include <cstdio>

struct PendingRasterFile {
  char target[4096];
  char temporary[4096];
  std::FILE* file;  // open for writing while the write is pending
};

// Creates the temporary file beside name; 0 for an empty or overlong name or when it cannot be
// created.
int OpenPendingRasterFile(const char* name, PendingRasterFile* pending);
// Flushes and closes the temporary file and renames it over the target; 0 when any step fails,
// the temporary file then removed and the target as it was.
int CommitPendingRasterFile(PendingRasterFile* pending);
// Closes and removes the temporary file; the target stays as it was.
void DiscardPendingRasterFile(PendingRasterFile* pending);
