// The ICR font file: a 20-byte header and 416-byte pattern records, 16-bit words big-endian.
#pragma once

#include "raster/textrec/icr_classifier.h"

// Reads the file's patterns, each put at the head of *patterns. 0, or 19 with detail 16 (no
// name or the file does not open), 32 (a record cut short) or 64 (header cut short or not
// matching), or 27 when memory runs out; on failure nothing is returned.
int icrReadFontFile(const char* name, IcrPattern** patterns, int* count, int* detail);

// Replaces the file by the header and the patterns in list order, through a temporary file in
// its folder: 0, 19 (the target is not an existing readable and writable file, or no temporary
// file) or 6 (a write, the close or the rename failed; the target is then unchanged and the
// temporary file removed).
int icrWriteFontFile(const char* name, const IcrPattern* patterns, int* count);
