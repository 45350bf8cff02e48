#include "raster/cr2vlib/identity_passes.h"

// Identities until the passes arrive: a run that calls them hands out the database as the
// vectorisers made it.
VrDatabaseHandle* VrMapTopoDeseg(VrDatabaseHandle* handle, const vrRecogParam*) { return handle; }
VrDatabaseHandle* VrMapDesegPolyline(VrDatabaseHandle* handle, const vrRecogParam*) { return handle; }
VrDatabaseHandle* VrMapSpatialDeseg(VrDatabaseHandle* handle, const vrRecogParam*) { return handle; }
