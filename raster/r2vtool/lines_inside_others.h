// Lines and arcs lying inside another's body. Several joining paths can stand for one stroke
// twice (two compounds over one stem, a piece promoted beside the line that already covers it);
// the inner one, written, puts the stroke in the drawing twice and takes no ink the other does
// not. A line or an arc longer than its pen whose centre-line lies, all but a pixel of it,
// within another line's or arc's half pen less its own half pen (and kInsideSlack) is not
// handed out; of two lying inside each other, the shorter one (the later one at equal length).
#pragma once

#include <vector>

#include "raster/r2vtool/filled_shapes.h"

// Drops (kind 0) the lines and arcs among `primitives` lying inside another line's or arc's body.
void r2vDropLinesInsideOthers(std::vector<R2vPrimitive>& primitives);
