// Lines written as chords of a curved stroke (one running close beside another, a dense wave's
// side), moved onto the stroke they stand for.
#pragma once

#include <vector>

#include "raster/picture/tpicture.h"
#include "raster/r2vtool/filled_shapes.h"

// Where ragged edges bridge the white between two close concentric arcs, recognition breaks them
// into straight pieces from bridge to bridge, and some come out as chords that sag off their
// stroke's edge into the gap or cross from one stroke to the other along the way: their
// centre-lines run between the two strokes, and erasing takes nothing for them. Along each plain
// line of 20 px or more whose centre-line runs so, the middle of the ink under it is followed
// from either end, look by look a pixel apart, staying on the run of ink nearest its last place (a
// look where both strokes merge into ink wider than the pen tells nothing). Where that stroke is
// followed along nearly all of the line and its middles bend smoothly, clearly more than a
// ragged edge bends them (a sagitta of 0.6 px and three standard errors of their scatter), the
// line is written as the arc through the middles at its ends and its middle, kept only where
// erasing takes that arc's stroke, and where the arc leaves the line's end for a stroke beside
// it, only where no other line or arc stands for that stroke already (followed from a dense
// wave's crest, where two sides merge, the middles may run down the other side); the stroke
// followed from the other end is tried next, and a line so held back that erasing takes nothing
// for, and that no pieces replace, stands for nothing and is not handed out. The other stroke's
// part, if any, stays as pixels. A line of a dense wave drawn with a thin pen, put from crest to
// crest, strays so off the S its side bends as, and erasing takes nothing for it: where the
// followed middles lie along a smooth S or bend running under both its ends, the line is written as
// pieces along it instead, each taking its stroke, but for pieces another line or arc stands for
// already. `picture` (the one erasing reads) is only read; records in 1/1024 px.
void r2vMoveChordsOntoTheirStrokes(std::vector<R2vPrimitive>& primitives, const TPicture* picture);
