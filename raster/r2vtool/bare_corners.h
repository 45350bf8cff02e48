// Right-angled corners whose two sides stop short of each other with nothing written between
// them, put back together before a CAD run's records are handed out.
#pragma once

#include "raster/cr2vlib/database_handle.h"
#include "raster/picture/tpicture.h"

// A short hatch line cutting off a box's corner rings a white triangle of a few pixels; hole
// filling takes the ring for a pinhole and merges it, hatch line and corner, into one blob, so
// both sides end a few pixels short of the corner and no bend is left for the split-corner pass
// to close. Where two sides (each 0.1 inch or longer) at right angles (within 10 degrees) end
// from 1 px to 1/30 inch short of the point where their lines cross, that point lies on solid ink and each side's
// run on to it is inked all the way, and no other line or arc ends within the longer run of the
// corner, both sides run on to their corner. Records in 1/1024 px; the picture is only read.
void r2vMeetAtBareCorners(VrDatabaseHandle* handle, const TPicture* picture);
