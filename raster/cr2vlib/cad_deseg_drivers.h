// The two joining drivers of the CAD run. The topological one joins the pieces that meet at
// shared junctions, one object at a time; the spatial one joins pieces that merely lie close
// together anywhere in the database, through a quadtree over their ends, into a new object. Both
// work on the pixel form, are steered by a CAD recognition parameter, log what they refuse or
// repeat under the source name "vrcadds", and leave the current database and the work object on
// the handle's first object.
#pragma once

#include "raster/cr2vlib/database_handle.h"
#include "raster/cr2vlib/recog_param.h"

void VrCadTopoDeseg(VrDatabaseHandle* handle, const vrRecogParam* param);
// One object as if it were the whole database; its list links are as before afterwards.
void VrCadTopoDesegObject(VrObject* object, const vrRecogParam* param);
void VrCadSpatialDeseg(VrDatabaseHandle* handle, const vrRecogParam* param);
