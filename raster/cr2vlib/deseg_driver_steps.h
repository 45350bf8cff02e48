// Steps shared by the CAD and map de-segmentation drivers: their log lines, the refusal of a
// parameter set made for the other kind of run, putting the record layer on a handle, and the
// two ways the drivers run their passes (one object at a time, or across the whole database).
#pragma once

#include <cstdint>

#include "raster/cr2vlib/current_database.h"
#include "raster/cr2vlib/database_handle.h"
#include "raster/cr2vlib/error_log.h"
#include "raster/cr2vlib/link_quadtree.h"
#include "raster/cr2vlib/locational_read.h"
#include "raster/cr2vlib/pass_drivers.h"
#include "raster/cr2vlib/recog_param.h"

inline void LogDesegWarning(const char* source, int line, const char* text) {
  Err_Log(source, line, kErrWarning, kErrCodeInternal, text, nullptr, 0);
}

// True, with a fatal log line, when the parameter set is not of the driver's kind.
inline bool RefuseOtherRunKind(const vrRecogParam* param, std::uint8_t kind, const char* source,
                               int line, const char* text) {
  if (param->kind == kind) return false;
  Err_Log(source, line, kErrFatal, kErrCodeInternal, text, nullptr, 0);
  return true;
}

inline void SetCurrentObjectsToHandle(const VrDatabaseHandle* handle) {
  V_Set_first_object(handle->first_object);
  V_Set_work_object(handle->first_object);
}

// Runs the passes on one object as if it were the whole database: a copy of its header without
// list links takes the new records and goes back into the object, list links kept. The record
// layer is left on the object.
template <typename Passes>
void RunOnObjectAlone(VrObject* object, Passes passes) {
  VrObject alone = *object;
  alone.previous = nullptr;
  alone.next = nullptr;
  V_Set_first_object(&alone);
  V_Set_work_object(&alone);
  passes();
  VrObject* previous = object->previous;
  VrObject* next = object->next;
  *object = alone;
  object->previous = previous;
  object->next = next;
  V_Set_first_object(object);
  V_Set_work_object(object);
}

// Runs the passes over the whole database with a new, empty work object in front and the
// quadtree `build` makes of its links installed for the locational reads; the object goes again
// when nothing landed in it. Without memory for the object or the tree the passes do not run.
template <typename BuildTree, typename Passes>
void RunOnNewWorkObject(VrDatabaseHandle* handle, BuildTree build, Passes passes) {
  vrResetTopology(handle);
  V_Set_first_object(handle->first_object);
  VrObject* made = V_Create_object();
  if (!made) {
    SetCurrentObjectsToHandle(handle);
    return;
  }
  vrAddObject(made, handle);
  SetCurrentObjectsToHandle(handle);
  VrQuadTree* tree =
      build(handle->first_column, handle->first_row, handle->last_column, handle->last_row);
  if (tree) {
    Set_locational_quadtree(tree);
    passes();
    // No later read may reach the freed tree.
    Set_locational_quadtree(nullptr);
    Quadtree_free(tree);
  }
  if (vrVrObjectEmpty(handle->first_object)) vrDeleteFirstObject(handle);
  SetCurrentObjectsToHandle(handle);
}
