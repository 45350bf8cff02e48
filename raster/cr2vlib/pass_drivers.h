// Drivers that run a whole-database pass over a handle, setting the current database and the
// work object for it.
#pragma once

#include "raster/cr2vlib/database_handle.h"

// Resets the topology of each object alone when the database holds joined lines, arcs or circles;
// the current database and work object are put back afterwards.
void vrResetTopology(VrDatabaseHandle* handle);
// Fills holes in the handle's first object (or in one object), putting back the current database
// and work object.
void vrFillHoles(VrDatabaseHandle* handle);
void vrFillHolesObject(VrObject* object);
// The one-time junction processing before output: owner reduction, conversion to extended
// integers and junction records. A repeat is logged at level 6 (code 7) and does nothing more.
// Leaves the current database and work object on the handle.
VrDatabaseHandle* VrProcessJunctions(VrDatabaseHandle* handle);
VrDatabaseHandle* vrKeepLargestOwners(VrDatabaseHandle* handle);
