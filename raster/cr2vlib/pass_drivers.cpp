/*
 * Entry points that run the library's passes over a database handle or a single object. The passes
 * find their input through shared state, the scan's first object and the work object, so each
 * driver points that state at its target before calling them. The topology and hole drivers put
 * the caller's state back afterwards; the junction and owner drivers leave it on the handle's
 * objects.
 */
#include "raster/cr2vlib/pass_drivers.h"

#include "raster/cr2vlib/current_database.h"
#include "raster/cr2vlib/deseg_passes.h"
#include "raster/cr2vlib/error_log.h"
#include "raster/cr2vlib/extended_integer_conversion.h"
#include "raster/cr2vlib/topology_reset.h"

namespace {

constexpr const char* kSource = "cr2vlib\\source\\vrdbutil";
constexpr std::uint16_t kJoinedKindsMask = 0x0520;

// Runs a pass over one object as if it were the only object of the database; its neighbours'
// links and its own are as before afterwards.
template <typename Pass>
void RunOnObjectAlone(VrObject* object, Pass pass) {
  // Both links are saved and cleared so that a pass following them stops at this object. The
  // object is written to again after the pass, so the pass must not free it. The first and work
  // objects are left on it, which is why callers hold a CursorKeeper.
  VrObject* previous = object->previous;
  VrObject* next = object->next;
  object->previous = nullptr;
  object->next = nullptr;
  V_Set_first_object(object);
  V_Set_work_object(object);
  pass();
  object->previous = previous;
  object->next = next;
}

// Saves the first and work objects and restores them on every way out of the scope, so it must be
// constructed before either is changed.
class CursorKeeper {
 public:
  CursorKeeper() : first_(V_Get_scan_state()->next), work_(V_Get_work_object()) {}
  ~CursorKeeper() {
    V_Set_first_object(first_);
    V_Set_work_object(work_);
  }
  CursorKeeper(const CursorKeeper&) = delete;
  CursorKeeper& operator=(const CursorKeeper&) = delete;

 private:
  VrObject* first_;
  VrObject* work_;
};

}  // namespace

void vrResetTopology(VrDatabaseHandle* handle) {
  if (!handle || !handle->first_object) return;
  CursorKeeper keeper;
  V_Set_first_object(handle->first_object);
  // The scan only asks whether a record of the masked kinds exists; with none, no object is reset.
  V_Start_scan(kJoinedKindsMask, 0);
  bool joined = V_Next_scan_record() != nullptr;
  V_End_scan();
  if (!joined) return;
  // Stepping to the next object is sound because the links are restored before the loop reads
  // them.
  for (VrObject* object = handle->first_object; object; object = object->next)
    RunOnObjectAlone(object, V_Reset_topology);
}

void vrFillHoles(VrDatabaseHandle* handle) {
  if (!handle || !handle->first_object) return;
  CursorKeeper keeper;
  V_Set_first_object(handle->first_object);
  V_Set_work_object(handle->first_object);
  Fill_holes();
}

void vrFillHolesObject(VrObject* object) {
  if (!object) return;
  CursorKeeper keeper;
  RunOnObjectAlone(object, Fill_holes);
}

VrDatabaseHandle* VrProcessJunctions(VrDatabaseHandle* handle) {
  // Either flag refuses the run, logs a report and returns the handle unchanged.
  if (handle->junctions_processed) {
    Err_Log(kSource, __LINE__, kErrFatal, kErrCodeInternal,
            "VR - VrProcessJunctions: Junction processing already done", nullptr, 0);
    return handle;
  }
  if (handle->extended_integer) {
    Err_Log(kSource, __LINE__, kErrFatal, kErrCodeInternal,
            "VR - VrProcessJunctions: Database already converted to extended integer", nullptr,
            0);
    return handle;
  }
  // Both flags are set before the passes run, so a second call on this handle is refused.
  handle->junctions_processed = 1;
  handle->extended_integer = 1;
  V_Set_first_object(handle->first_object);
  V_Set_work_object(handle->first_object);
  keep_largest_owner();
  convert_to_extended_integer();
  process_junction_records(handle);
  return handle;
}

VrDatabaseHandle* vrKeepLargestOwners(VrDatabaseHandle* handle) {
  V_Set_first_object(handle->first_object);
  keep_largest_owner();
  return handle;
}
