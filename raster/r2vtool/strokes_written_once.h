// Lines and arcs standing for a stroke another already stands for. Several joining paths can
// take one stroke twice (two compounds over one stem, lines joined across a table's rows over
// the same pieces); written, the second puts the stroke in the drawing twice and takes no ink the
// other does not. A line or an arc longer than its pen whose centre-line lies within another
// line's or arc's half pen less its own half pen (and kInsideSlack) all along but for a pixel at
// most, whose ink lies within the other's erase reach, is not handed out; of two lying inside
// each other, the shorter one (the later one at equal length). A straight line running from an
// end along a longer line's or arc's stroke over half its length is cut back to where it leaves
// it: one of about the other's pen with its centre-line on the other's ink over more than
// kAlongPens of its own pens (dropped when no more than its pen is left), a thinner one with its
// ink inside the other's body over more than that and kAcrossPens of the other's pen. Of two
// heavy lines of about one pen (the shorter no more than a ragged pixel thicker) forking from
// one end, the shorter is not handed out where it runs inside the other's pen over more than its
// own pen and half its length and leaves it by no more than its half pen: one stroke's ragged
// bend traced twice. With the picture, an arc running along a longer line's ink whose ink the
// line's erase takes (but for a ragged row) is not handed out: the line's centre-line bent round a
// notch in its edge. So is a stub where strokes meet (a line on a cored pen no longer than
// kStrokePens of its pens) lying on a line written through it, or a short line of any pen lying
// as a rung from one line on a cored pen to another (a bridge across the wedge below a dense
// wave's crest), where the erases of the lines about it take all its ink but for a ragged row
// along it.
#pragma once

#include <vector>

#include "raster/r2vtool/filled_shapes.h"

// Drops (kind 0) the lines and arcs among `primitives` lying inside another's body, the shorter
// prong of a fork that is one stroke and, given the picture they were traced on, the arcs along
// a line's stroke and the stubs whose ink the strokes through them hold; cuts back (or drops) the
// lines running from an end along another's stroke.
void r2vWriteStrokesOnce(std::vector<R2vPrimitive>& primitives,
                         const TPicture* picture = nullptr);

// The share of `inner`'s centre-line (a line's or an arc's) lying within `outer`'s half pen; 0
// for other kinds and for no length.
double r2vShareWithinPen(const R2vPrimitive& inner, const R2vPrimitive& outer);
