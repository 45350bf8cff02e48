// Filled shapes (arrowheads, diode triangles and bars, capacitor plates, dots, markers) among the
// primitives a CAD run hands out. Erasing a conversion takes the pixels under its entities, so a
// line drawn through a filled shape, with nothing written for the rest of it, would leave the
// shape cut in two in the picture. A filled shape is therefore either written whole or left
// whole. Where a line runs through ink that spreads beyond its stroke on both sides (beyond half
// its pen and a pixel), or on one side along more than the stroke's reach across and with at
// least 6 pixels off it (a note head touching a staff line, a head a stem ends in), and that no
// other primitive takes (or a second plain line running through the shape, the ink reaching
// beyond its stroke on both sides there: a square marker on a grid's crossing is one shape, not
// two halves decided apart), that ink and the line's own part of it form a shape:
// - a shape that fills a convex polygon of at most 12 corners on its pixel centres is written as
//   filled triangles fanned over that polygon, and the line runs on through it (a line ending in
//   such a head, three pens across or more, runs on to its tip on the line's axis; one ending in
//   a round head, a leader's dot, ends at its centre);
// - a marker no wider than the largest one (1/8 in) and deeper than the line's pen, whose ink
//   holds strokes running out of it that no line takes (a line fitted a few pixels off its ink,
//   ended at a junction beside the marker or drawn through a bend), is fitted without them: its
//   ink within a reach of its deepest pixel (2, sqrt 2 or 1 times that pixel's depth, for a
//   triangle's, a square's or a round marker's rim) is written as above, where the polygon holds
//   its deepest ink whole and white paper lies about most of its rim;
// - any other filled shape (it fills at least 55 % of its hull) is left whole: the line is taken
//   out of it, with half its pen and 2.5 px to spare;
// - a strip along the line (on one side, or crossed at a slant) is a stroke the conversion
//   missed or the ragged bridge to one and is left to the other passes, unless it is a beam, a
//   clef or a brace (see large_filled_shapes.h): that is left whole, the line taken out of it;
// - sparse ink (letters touching the line) is no filled shape and is left to the other passes;
// - a short thick bar on one side of the line, touching no other stroke (a stem meeting it at a
//   slant that recognition wrote no stroke for; see short_bars.h), is a stroke: it is written as
//   a line from the line's axis to its end.
// A small shape (an arrowhead hardly wider than its shaft's stroke, a dot hardly wider than its
// wire's, spreading beyond the stroke on one side only or by fewer than 6 pixels) is written
// whole when it fits such a polygon that reaches across the stroke, lies along the line and is
// at most 4 times as long as wide, and lies near the line's end or else touches no other
// stroke; else it is left to the other passes, and the line is never taken out of it.
// Thin strokes a few pixels apart whose ragged edges bridge the white between them (a dense wave
// of a thin pen) are no filled shape either: ink with no pixel inked all round, whose polygon
// holds the scan's white paper on more than a fifth of its pixels, is left to the other passes.
// Nor is the crest where two thin sides of such a wave close in on their tip, the ragged edges
// filling the wedge between them: where the shape lies within the pens of the two sides run on
// into it, over ink, they are run on and nothing else is written there.
// The filled triangles of recognition over such a shape give way, and so do lines lying wholly
// inside it or no longer than 2.5 pens (the strokes a thick filled shape is traced into). Those
// left standing are fitted anew to the ink about them that no other primitive takes, where it
// fills such a polygon, so that they reach the shape's rim; a shape on its own traced into
// several such stubby lines alone, whose strokes miss some of its ink, is written whole in
// their place where it fills such a polygon and is no strip. A piece of a filled shape beside
// filled triangles that no primitive takes and that holds the shape's core (the half of a note
// head beyond the ledger line its triangles were fitted along, a strip of a block beside its
// triangles) is written as filled triangles of its own where it fills such a polygon. Every
// filled triangle's corners are drawn to the nearest black pixel towards its middle, in both
// pictures, so that it never stands out beyond the ink it stands for (one with no ink on the way
// is dropped). Pieces of a line no longer than its pen (at least 2 px) and 5 px are stubs of the
// shape and are no longer handed out. Before all this, a plain line of a pen 4/300 inch wide or
// wider (4 px at 300 dpi) runs on to the round end of its ink where recognition ended it more
// than a pixel short (a capacitor's plate traced from its wire to one end): ink no other
// primitive takes, no wider than the pen (beyond it on two samples in a row) and ending within
// two pens of the line's end. Last, at 300 dpi and finer, a short straight stroke standing alone
// (a stitch line's dash, no longer than the largest marker, thinner than the thick pen) that any
// of this or recognition wrote as filled triangles is written as one line in its pen instead.
#pragma once

#include <cstdint>
#include <vector>

#include "raster/cr2vlib/database_handle.h"
#include "raster/picture/tpicture.h"
#include "raster/r2vtool/r2v_callbacks.h"
#include "raster/r2vtool/r2v_runs.h"

// One primitive as the output scan hands it out: its kind with flags, and its words (1/1024 px).
struct R2vPrimitive {
  int kind;
  std::int32_t data[8];
};

// Every primitive of a finished CAD database, in the order the output scan hands them out.
std::vector<R2vPrimitive> r2vCollectCadPrimitives(VrDatabaseHandle* handle);

// Decides, per filled shape of `traced` among `primitives`, whether it is written whole as
// filled triangles or left whole with the lines taken out of it (or left to the other passes);
// triangle corners lie on the ink of `scanned` too (the caller's picture when `traced` is its
// smoothed copy; may be null). Where the converted pixels stay (`converted` kKept) no shape is
// left whole: one that would be keeps the lines and triangles recognition traced over it. The
// pictures are only read.
void r2vWriteOrLeaveFilledShapesWhole(std::vector<R2vPrimitive>& primitives, TPicture* traced,
                                      TPicture* scanned,
                                      R2vConverted converted = R2vConverted::kErased);

// Hands the primitives left to `callback` in order; answers how many were handed out.
int r2vHandOutPrimitives(std::vector<R2vPrimitive>& primitives, R2vEntityCallback callback);
