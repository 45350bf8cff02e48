// The object search: drops noise from a grabbed object list and splits off the small objects,
// as the recognition parameters ask.
#pragma once

#include <cstdint>

#include "raster/cr2vlib/object_grab.h"
#include "raster/cr2vlib/recog_param.h"

struct VrObjectSearchResult {
  std::int32_t first_column, last_column, first_row, last_row;
  double resolution;
  VrGrabList* main;   // the searched list itself
  VrGrabList* small;  // a new list with the same window and resolution
};

// Drops objects of fewer than 4 pixels, noise within the noise span and, in small-list mode 0,
// small objects; then moves small objects to the small list (mode 1) or its raw list (mode 2).
// Null after a level-6 report when memory runs out.
VrObjectSearchResult* VrObjectSearch(VrGrabList* list, const vrRecogParam* param);
