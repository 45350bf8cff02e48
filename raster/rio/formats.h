// Format ids 1 to 35 of the raster file library: display names, the keywords and file extensions
// that name them, what each can do, and the detection of an input's format from its first bytes.
#pragma once

#include "raster/rio/rcb.h"

constexpr int kRioFormatRunList = 1;
constexpr int kRioFormatPlaceholder = 2;
constexpr int kRioFormatNativeRunLength = 3;
constexpr int kRioFormatNativeG3 = 4;
constexpr int kRioFormatNativeG4 = 5;

struct RioFormatInfo {
  const char* name;  // null for ids without a display name
  bool readable;
  bool writable;
  bool detected;  // rioDetectFormat can answer the id
};

// Null outside 1 to 35.
const RioFormatInfo* rioFormatInfo(int format);
// The id a keyword ("tif", "cg4", ...) or its upper-case form names; 0 for none.
int rioFormatForKeyword(const char* word);
// The id a file extension (without the dot, lower or upper case) names; 0 for none.
int rioFormatForExtension(const char* extension);

// Bytes detection reads from the start of the input.
constexpr int kRioDetectBytes = 5;

// Reads the first five bytes of the input Stream, leaves them in `lookAhead` and answers the
// format id they show, or 0 with -2 (not recognised), -3 or -8 (input shorter than five bytes)
// in status out and in the RCB's status.
int rioDetectFormat(RCB* rcb, int* status);
