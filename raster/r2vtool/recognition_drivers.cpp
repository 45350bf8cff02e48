/*
 * Turns a picture or a list of grabbed objects into a pair of vector databases by pushing each
 * object through the recognition stages. The entry points clear the clean-up record, check
 * coordinates against the record limit and hand over to the search, which splits the objects into
 * a main and a small list. Each list is then used up by its list driver, which frees objects as it
 * goes and fills one database. CAD and map runs share this path and differ in their driver table.
 * Progress counters and the clean-up record are globals, so runs must not overlap.
 */
#include "raster/r2vtool/recognition_drivers.h"

#include "raster/cr2vlib/analyser.h"
#include "raster/cr2vlib/cad_vectoriser.h"
#include "raster/cr2vlib/current_database.h"
#include "raster/cr2vlib/deseg_passes.h"
#include "raster/cr2vlib/distance_transform.h"
#include "raster/cr2vlib/error_log.h"
#include "raster/cr2vlib/frames.h"
#include "raster/cr2vlib/map_vectoriser.h"
#include "raster/cr2vlib/object_search.h"
#include "raster/cr2vlib/ridge_marking.h"
#include "raster/cr2vlib/thinning.h"
#include "raster/cr2vlib/tracer.h"
#include "raster/picture/ogmm.h"

VrRunCleanup R2vRunCleanup = {nullptr, nullptr, nullptr};

namespace {

constexpr const char* kCadSource = "cr2vlib\\source\\vrcadr2v";
constexpr const char* kMapSource = "cr2vlib\\source\\vrmapr2v";
// Vector records hold 16-bit pixel coordinates.
constexpr std::int32_t kLargestCoordinate = 65535;

// Both counters span the main and the small list of a run. With 300 pixels in the main list and
// 100 in the small one, the small list starts at 300 of 400, not at zero.
double pixelsTotal = 0;
double pixelsDone = 0;

using Vectorizer = VrObject* (*)(VrTraceSet* traces, const vrRecogParam* param);

struct DriverKind {
  const char* source;
  const char* noMemory;
  int noMemoryLine;
  Vectorizer vectorize;
  VrDatabaseHandle* (*list)(VrGrabList*, vrRecogParam*, VrProgressRelay);
};

// Steps 2 to 7 of the pipeline on a frame; null when a stage gave up.
VrObject* VectorizeFrame(VrFrame* frame, vrRecogParam* param, Vectorizer vectorize) {
  // Each stage's return value replaces the frame pointer, so a stage must go on from what the one
  // before it returned; the first null skips the rest.
  if (frame == nullptr) return nullptr;
  frame = VrDistTransform(frame);
  if (frame != nullptr) frame = VrCenterLocate(frame);
  if (frame != nullptr) frame = vrConnect(frame);
  if (frame != nullptr) frame = VrThinning(frame);
  if (frame == nullptr) return nullptr;
  VrTraceSet* traces = VrTracer(frame);
  if (traces != nullptr) traces = VrAnalyzer(traces, param);
  if (traces == nullptr) return nullptr;
  return vectorize(traces, param);
}

// Frees the object on every path, even when no frame came of it, so the caller has to read its
// next pointer beforehand. A null frame is passed on and comes back as a null result.
VrObject* VectorizeObject(VrGrabObject* object, vrRecogParam* param, Vectorizer vectorize) {
  VrFrame* frame = VrFrameCreator(object);
  // The grabbed runs go as soon as the frame holds them.
  VrFreeGrabObject(object);
  return VectorizeFrame(frame, param, vectorize);
}

VrDatabaseHandle* RecognizeList(VrGrabList* list, vrRecogParam* param, VrProgressRelay relay,
                                std::uint8_t kind, Vectorizer vectorize) {
  VrDatabaseHandle* handle = vrCreateVrDatabaseHandle();
  if (handle == nullptr) return nullptr;
  R2vRunCleanup.building = handle;
  if (kind == kRecogCad) {
    handle->made_by_cad = 1;
  } else {
    handle->made_by_map = 1;
  }
  handle->kind = kind;
  handle->first_column = static_cast<std::int16_t>(list->first_column);
  handle->first_row = static_cast<std::int16_t>(list->first_row);
  handle->last_column = static_cast<std::int16_t>(list->last_column);
  handle->last_row = static_cast<std::int16_t>(list->last_row);
  // The raw objects now belong to the handle; the list's pointer is cleared so that freeing the
  // list below cannot reach them.
  handle->grab_objects = list->raw_objects;
  list->raw_objects = nullptr;
  // A prepared frame skips frame creation and enters at the distance transform. Its result is
  // added ahead of the objects' results, and it adds nothing to the pixel count.
  if (kind == kRecogCad && list->prepared_frame != nullptr) {
    VrFrame* frame = static_cast<VrFrame*>(list->prepared_frame);
    list->prepared_frame = nullptr;
    if (VrObject* object = VectorizeFrame(frame, param, vectorize)) vrAddObject(object, handle);
  }
  VrGrabObject* object = list->first_object;
  list->first_object = nullptr;
  while (object != nullptr) {
    VrGrabObject* next = object->next;
    // Counted before vectorising, which frees the object, and counted even if no result follows,
    // so that the progress still reaches the total.
    pixelsDone += object->pixel_count;
    // The clean-up record steps past this object first: vectorising frees it, and a failed run
    // would otherwise free it again.
    R2vRunCleanup.pendingObjects = next;
    if (VrObject* result = VectorizeObject(object, param, vectorize)) vrAddObject(result, handle);
    if (relay != nullptr) relay(pixelsDone, pixelsTotal);
    object = next;
  }
  // The loop already ends with null here; this matters for a list without objects, where the chain
  // set by the entry point would still stand.
  R2vRunCleanup.pendingObjects = nullptr;
  VrFreeGrabList(list);
  R2vRunCleanup.building = nullptr;
  return handle;
}

double PixelSum(const VrGrabList* list) {
  double sum = 0;
  if (list == nullptr) return sum;
  for (const VrGrabObject* o = list->first_object; o != nullptr; o = o->next) sum += o->pixel_count;
  return sum;
}

VrR2vResult* RecognizeSearched(VrGrabList* list, vrRecogParam* param, VrProgressRelay relay,
                               const DriverKind& kind) {
  VrObjectSearchResult* search = VrObjectSearch(list, param);
  if (search == nullptr) return nullptr;
  // The total has to be summed before the list drivers run, since they detach and free the
  // objects.
  if (relay != nullptr) {
    pixelsTotal = 0;
    pixelsDone = 0;
    pixelsTotal = PixelSum(search->main) + PixelSum(search->small);
  }
  auto* result = static_cast<VrR2vResult*>(JOV_callocOGMM(1, sizeof(VrR2vResult)));
  if (result == nullptr) {
    Err_Log(kind.source, kind.noMemoryLine, kErrFatal, kErrCodeNoMemory, kind.noMemory, nullptr, 0);
    return nullptr;
  }
  // Recorded before either list runs, so that a run failing midway still has the pair to free.
  R2vRunCleanup.result = result;
  result->main = kind.list(search->main, param, relay);
  result->small = kind.list(search->small, param, relay);
  JOV_freeOGMMBlock(search);
  return result;
}

// Black pixels beyond what a vector record can hold end the run instead of wrapping.
bool WithinRecordLimit(const VrGrabList* list, const char* source) {
  for (const VrGrabObject* o = list->first_object; o != nullptr; o = o->next) {
    // The limit is inclusive: column 65535 passes, 65536 does not. One object beyond it refuses
    // the whole list.
    if (o->last_column > kLargestCoordinate || o->last_row > kLargestCoordinate) {
      Err_Log(source, __LINE__, kErrFatal, kErrCodeInternal,
              "Black pixels beyond column or row 65535 cannot be converted", nullptr, 0);
      return false;
    }
  }
  return true;
}

VrR2vResult* RecognizePicture(TPicture* picture, vrRecogParam* param, VrProgressRelay relay,
                              const DriverKind& kind) {
  R2vRunCleanup = {nullptr, nullptr, nullptr};
  VrGrabList* list = VrGrabPicture(picture);
  if (list == nullptr) return nullptr;
  // From here a refusal by the limit check returns null with the objects still noted for the
  // clean-up.
  R2vRunCleanup.pendingObjects = list->first_object;
  if (!WithinRecordLimit(list, kind.source)) return nullptr;
  return RecognizeSearched(list, param, relay, kind);
}

const DriverKind kCadDriver = {kCadSource, "vrCadR2v - Insuffient memory", 525, vrCadVectorizer,
                               vrCadR2vList};
const DriverKind kMapDriver = {kMapSource, "vrMapR2v - Insuffient memory", 425, vrMapVectorizer,
                               vrMapR2vList};

// Runs a pass with the handle as the current database, putting the current one back after.
template <typename Pass>
void OnHandle(VrDatabaseHandle* handle, Pass pass) {
  // The passes take no arguments and work on the current database, hence the swap. An empty
  // database returns before anything is swapped.
  if (handle->first_object == nullptr) return;
  VrObject* savedFirst = V_Get_scan_state()->next;
  VrObject* savedWork = V_Get_work_object();
  V_Set_first_object(handle->first_object);
  V_Set_work_object(handle->first_object);
  pass();
  V_Set_first_object(savedFirst);
  V_Set_work_object(savedWork);
}

}  // namespace

VrDatabaseHandle* vrCadR2vList(VrGrabList* list, vrRecogParam* param, VrProgressRelay relay) {
  return RecognizeList(list, param, relay, kRecogCad, vrCadVectorizer);
}

VrDatabaseHandle* vrMapR2vList(VrGrabList* list, vrRecogParam* param, VrProgressRelay relay) {
  list->prepared_frame = nullptr;
  return RecognizeList(list, param, relay, kRecogMap, vrMapVectorizer);
}

VrR2vResult* vrCadR2vTPicture(TPicture* picture, vrRecogParam* param, VrProgressRelay relay) {
  return RecognizePicture(picture, param, relay, kCadDriver);
}

VrR2vResult* vrMapR2vTPicture(TPicture* picture, vrRecogParam* param, VrProgressRelay relay) {
  return RecognizePicture(picture, param, relay, kMapDriver);
}

VrR2vResult* vrCadR2vObjects(VrGrabList* list, vrRecogParam* param, VrProgressRelay relay) {
  // Cleared ahead of the null check, so that even a refused call leaves no pointers of an earlier
  // run behind.
  R2vRunCleanup = {nullptr, nullptr, nullptr};
  if (list == nullptr) return nullptr;
  R2vRunCleanup.pendingObjects = list->first_object;
  if (!WithinRecordLimit(list, kCadSource)) return nullptr;
  return RecognizeSearched(list, param, relay, kCadDriver);
}

VrDatabaseHandle* vrCadRightAnglePass(VrDatabaseHandle* handle, const vrRecogParam*) {
  // Set even when the database is empty and the pass does not run.
  handle->right_angle_done = 1;
  OnHandle(handle, [] { Retype_right_angle_links(); });
  return handle;
}

VrDatabaseHandle* vrCadJunctionCleanup(VrDatabaseHandle* handle, const vrRecogParam* param) {
  // When switched off, the handle comes back untouched, with its done flag not set here.
  if (param->junctionCleanup == 0) return handle;
  handle->junction_cleanup_done = 1;
  OnHandle(handle, [] { Fit_junction_triangles(); });
  return handle;
}
