// Rings whose side is another stroke. The bowl of a "b", "d", "p" or "q" closes on its stem: the
// stem's ink is the bowl's side. Recognition may trace the bowl as a whole circle and the stem as
// a line running through that side, which puts the side's stroke in the drawing twice and fits
// the circle to ink that is partly the stem's. The bowl is the arc off the stem, ending where it
// meets the stem's axis, as a bowl whose side recognition left to the stem is written.
#pragma once

#include <vector>

#include "raster/r2vtool/filled_shapes.h"

// A circle whose ring runs within a straight line's half pen over one stretch of more than
// kSideShare of its length, crossing the line's axis twice within it, becomes the arc beyond the
// crossings. A circle a line only touches (tangent, or lying on one side of its axis) or crosses
// (two short stretches) stays whole. Adds and drops nothing.
void r2vOpenRingsAlongStems(std::vector<R2vPrimitive>& primitives);
