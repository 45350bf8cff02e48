// The joining drivers of the map run. Straight pieces are joined within each object and then
// across the whole database; in between, runs of pieces become polylines of one standard width,
// first through the junctions of each object, then across small gaps between free ends anywhere
// in the database. All work on the pixel form, are steered by a map recognition parameter, log
// what they refuse or repeat under the source name "vrmapds", and leave the current database and
// the work object on the handle's first object.
#pragma once

#include "raster/cr2vlib/database_handle.h"
#include "raster/cr2vlib/recog_param.h"

void VrMapTopoDeseg(VrDatabaseHandle* handle, const vrRecogParam* param);
// The two polyline stages with a topology reset between them.
void VrMapDesegPolyline(VrDatabaseHandle* handle, const vrRecogParam* param);
void VrMapTopoDesegPolyline(VrDatabaseHandle* handle, const vrRecogParam* param);
void vrMapSpatialDesegPolyline(VrDatabaseHandle* handle, const vrRecogParam* param);
void VrMapSpatialDeseg(VrDatabaseHandle* handle, const vrRecogParam* param);
