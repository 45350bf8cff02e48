// Short thick stems leaving a line, put on the axis of their own ink (or written where
// recognition kept no record of them) before a CAD run's records are handed out.
#pragma once

#include <vector>

#include "raster/picture/tpicture.h"
#include "raster/r2vtool/filled_shapes.h"

// Recognition traces a short thick stem meeting a line at a slant from the few pixels it holds
// beyond the line's stroke, and the centre-line of a stub only two or three pens long leans
// towards the junction, 10 to 20 degrees off the stem's own axis; the end run on to the line's
// axis then lands pens away along it. Where a plain line of pen 3.5 px or more ends on the
// stroke of a longer plain line at most two thirds as wide (within its own pen and the line's
// half pen and a stray pixel of the line's axis) and the ink beyond that stroke, followed from
// the stem's far half and from its round end poking through the line, is a bar standing free
// off the line as r2vBarOffLine judges it, ending within a pen of the stem's far end and with
// the stem's middle on its pen, the stem becomes that bar: from the line's axis along the ink's
// own axis to its far end, the ink's width its pen.
// A stem whose centre-line beyond the line is no longer than the widths at its two ends
// recognition takes into the junction, and no record is left of it: ink off a plain line's stroke
// (as the line's own ink places it) that no primitive takes, within a few of the line's pens of
// it, that is such a bar no thinner than the line standing out of its stroke 1/80 in or more,
// with no ink facing it across the line, gets a line of its own.
// The picture is only read; records in 1/1024 px.
void r2vFitStemsToTheirInk(std::vector<R2vPrimitive>& primitives, const TPicture* picture);
