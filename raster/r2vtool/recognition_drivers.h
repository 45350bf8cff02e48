// The recognition drivers: a picture (or a list of grabbed objects) becomes a result pair of
// vector databases. The black objects are grabbed, split into a main list and a small list, and
// sent one at a time through frame, distance transform, centre location and connection,
// thinning, tracing, analysis and the CAD or map vectoriser; each vectorised object goes first
// into the database of its list.
#pragma once

#include <cstdint>

#include "raster/cr2vlib/database_handle.h"
#include "raster/cr2vlib/object_grab.h"
#include "raster/cr2vlib/recog_param.h"
#include "raster/picture/tpicture.h"

// (pixels done, pixels in total), called once per object after it was added.
using VrProgressRelay = void (*)(double done, double total);

// What a failed run frees: the grabbed objects not yet vectorised, the database under
// construction and the result pair. The drivers clear all three when they start.
struct VrRunCleanup {
  VrGrabObject* pendingObjects;
  VrDatabaseHandle* building;
  VrR2vResult* result;
};
extern VrRunCleanup R2vRunCleanup;

// Null when nothing was grabbed or found, or memory ran out (logged).
VrR2vResult* vrCadR2vTPicture(TPicture* picture, vrRecogParam* param, VrProgressRelay relay);
VrR2vResult* vrCadR2vObjects(VrGrabList* list, vrRecogParam* param, VrProgressRelay relay);
VrR2vResult* vrMapR2vTPicture(TPicture* picture, vrRecogParam* param, VrProgressRelay relay);
// The database of one list; the list header is freed.
VrDatabaseHandle* vrCadR2vList(VrGrabList* list, vrRecogParam* param, VrProgressRelay relay);
VrDatabaseHandle* vrMapR2vList(VrGrabList* list, vrRecogParam* param, VrProgressRelay relay);

// The CAD post-pass switches run after recognition: right-angle links (always flagged), and the
// junction clean-up when the parameters ask for it.
VrDatabaseHandle* vrCadRightAnglePass(VrDatabaseHandle* handle, const vrRecogParam* param);
VrDatabaseHandle* vrCadJunctionCleanup(VrDatabaseHandle* handle, const vrRecogParam* param);

// Width classes sorted in place: the distinct widths in ascending order, the rest of the eight
// slots -1. A negative width is logged as invalid (level 6, code 7).
void SortCadLineWidths(std::int32_t widths[8]);
void vrSortMapLineWidths(std::int32_t widths[8]);
// The sorter itself, logging with the given source, line and message.
void SortLineWidthClasses(std::int32_t widths[8], const char* source, int line,
                          const char* message);
