// Right-angled corners that a line ending just beside them split in two, put back together
// before a CAD run's records are handed out.
#pragma once

#include "raster/cr2vlib/database_handle.h"
#include "raster/picture/tpicture.h"

// A line ending a few pixels from an L corner (a hatch line at a box's corner) makes a junction
// of its own there, so each side ends at a different junction and the few pixels between them
// become a tiny arc or piece; the sides stop short of the corner. Where such a bend (chord under
// 10 px, shorter than any fillet of radius 10 px, or under two of its pens for wide pens) joins
// the ends of two sides at right angles (within 10 degrees) whose intersection lies within the
// bend's chord (and half a pen and a pixel) of both its ends, the sides run on to the
// intersection and the bend is no longer handed out; a side may also run on past the bend's end
// by up to the chord, the bend's end lying on it. A bent bend within the chord of a quarter
// fillet of radius 14 px does the same where the sides' lines meet on solid ink of `picture` (a
// corner drawn sharp; null for none). Records in 1/1024 px; the picture is only read.
void r2vMeetAtSplitCorners(VrDatabaseHandle* handle, const TPicture* picture);
