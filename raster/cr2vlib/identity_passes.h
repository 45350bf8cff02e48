// The de-segmentation passes that the recognition drivers call but that this library does not
// hold yet. Each one works on the current database and, until the pass itself is built here in
// its place, leaves the database exactly as it finds it.
#pragma once

#include "raster/cr2vlib/alignment_promotion.h"
#include "raster/cr2vlib/cad_deseg_drivers.h"
#include "raster/cr2vlib/cad_post_passes.h"
#include "raster/cr2vlib/direction_snapping.h"
#include "raster/cr2vlib/hole_filling.h"
#include "raster/cr2vlib/junction_processing.h"

// The de-segmentation drivers and CAD post-passes of the conversion runs: each answers the handle
// (or works on the current database) unchanged.
struct VrDatabaseHandle;
struct vrRecogParam;
VrDatabaseHandle* VrMapTopoDeseg(VrDatabaseHandle* handle, const vrRecogParam* param);
VrDatabaseHandle* VrMapDesegPolyline(VrDatabaseHandle* handle, const vrRecogParam* param);
VrDatabaseHandle* VrMapSpatialDeseg(VrDatabaseHandle* handle, const vrRecogParam* param);
