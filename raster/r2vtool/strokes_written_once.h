// Lines and arcs standing for a stroke another already stands for. Several joining paths can
// take one stroke twice (two compounds over one stem, lines joined across a table's rows over
// the same pieces); written, the second puts the stroke in the drawing twice and takes no ink the
// other does not. A line or an arc longer than its pen whose centre-line lies within another
// line's or arc's half pen less its own half pen (and kInsideSlack) all along but for a pixel at
// most, whose ink lies within the other's erase reach, is not handed out; of two lying inside
// each other, the shorter one (the later one at equal length). Of two straight lines
// overlapping end on that way over more than kOverlap pixels and half the shorter one, the
// shorter is cut back to where it leaves the other, when more than its pen is left.
#pragma once

#include <vector>

#include "raster/r2vtool/filled_shapes.h"

// Drops (kind 0) the lines and arcs among `primitives` lying inside another's body and cuts back
// the lines overlapping another's end on.
void r2vWriteStrokesOnce(std::vector<R2vPrimitive>& primitives);

// The share of `inner`'s centre-line (a line's or an arc's) lying within `outer`'s half pen; 0
// for other kinds and for no length.
double r2vShareWithinPen(const R2vPrimitive& inner, const R2vPrimitive& outer);
