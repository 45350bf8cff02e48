/*
 * Runs the snapping steps in a fixed order on one handle's database and returns that same handle,
 * whether or not the last steps ran.
 */
#include "raster/cr2vlib/consistency_checks.h"
#include "raster/cr2vlib/current_database.h"
#include "raster/cr2vlib/deseg_passes.h"
#include "raster/cr2vlib/extended_integer_conversion.h"
#include "raster/r2vtool/r2v_runs.h"

VrDatabaseHandle* r2vSnapPass(VrDatabaseHandle* handle, double orthoTolerance, int orthoUseWidth,
                              double gridTolerance, int gridUseWidth, int composedSegments,
                              int promoteAlignments, int junctionFlag, const geoPolyline* rectify,
                              int gridFlag, int lineStyles) {
  // Steps such as r2vSnapDirections get no handle, so the current database has to be set to this
  // one before they run.
  V_Set_first_object(handle->first_object);
  V_Set_work_object(handle->first_object);
  int consistent = 1;
  if (promoteAlignments != 0) {
    r2vPromoteAlignments(lineStyles);
    consistent = DBG_vr_data_consistent(__FILE__, __LINE__, handle);
  } else {
    keep_largest_owner();
  }
  convert_to_extended_integer();
  handle->extended_integer = 1;
  r2vSnapDirections(orthoTolerance, orthoUseWidth, gridTolerance, gridUseWidth, rectify, gridFlag);
  r2vRebuildArcRegres();
  // Zero only if the check after promotion returned zero: directions are snapped by then, but
  // junctions and r2vFinishSnap are skipped; without promotion it stays 1.
  if (consistent != 0) {
    if (junctionFlag != 0) {
      process_junction_records(handle);
      handle->junctions_processed = 1;
    }
    r2vFinishSnap(composedSegments);
  }
  return handle;
}
