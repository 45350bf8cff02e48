// Steps shared by the CAD and map de-segmentation drivers: their log lines, the refusal of a
// parameter set made for the other kind of run, and putting the record layer on a handle.
#pragma once

#include <cstdint>

#include "raster/cr2vlib/current_database.h"
#include "raster/cr2vlib/database_handle.h"
#include "raster/cr2vlib/error_log.h"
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
