#include "raster/cr2vlib/identity_passes.h"

// Identities until the passes arrive: a run that calls them hands out the database as the
// vectorisers made it.
void Fill_holes() {}
void keep_largest_owner() {}
void process_junction_records() {}
