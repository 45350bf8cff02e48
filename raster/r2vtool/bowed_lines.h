// Long lines whose stroke bows or wobbles off the straight (a staff line bowing on a scan, a
// scanner's slow wobble along a grid line), written as the stroke runs.
#pragma once

#include <vector>

#include "raster/picture/tpicture.h"
#include "raster/r2vtool/filled_shapes.h"

// A plain line is one straight fit over a stroke whose centre may bow a few pixels away from it:
// its ends then stand off the ink and erasing leaves a sliver of the stroke beside it. The ink's
// centre is measured across the line every two pixels along it where the ink across is as wide as
// it mostly is along the line, within a pixel (a crossing, a junction or a head beside it tells
// nothing), and smoothed over a stretch of ten pens (at least 60 px). Where that centre leaves the
// chord between the line's ends by more than a pixel, the line is split at the point of largest
// departure, and each piece again, as long as both pieces stay at least two stretches long; the
// pieces run from centre to centre, so they meet where they were split. A line whose ink stays
// within a pixel of its chord, or whose ink cannot be read, stays one line; so does a straight
// line's pixel staircase (a line a little off the level or the upright steps a pixel every
// 1/tan(angle) px, each stretch between steps reading its row, up to half a pixel off the line):
// rows two stretches long or more, the whole line's centres, averaged over a stretch, stepping one
// way only, never back by a pixel row, climbing no more than a row over a stretch and lying within
// half a pixel and a reading's quarter of one straight line. A step of the stroke near an end is
// one of more than a pixel row and a reading's quarter.
// The outer ends keep their places along the line (where it meets its junctions) and move across
// onto the ink's centre there: a straight fit of the stroke's own centre over the stretch nearest
// the end (readings as wide as the stroke mostly is there, clear of the rule it ends on, a
// crossing or a head), carried out to the end and moved across by the median offset from that fit
// of all the line's readings over the stretch nearest the end (a fringe along one side of the
// stroke there, inside the pen). A line skewed a little against its stroke, or
// fitted through the pixels of an even pen's skeleton half a pixel to one side, so has both ends
// on the ink. Two such lines meeting end to end move their joint together onto both strokes'
// centres (it stays closed); an end stays where it is when it meets the end of an arc running on
// along the line (a bend) or more than one other such line's, or when the line runs over white
// near it; a shorter line's end at a moved end moves with it, unless an arc meets it there too.
// Where the stroke steps sideways by more than a pixel near a free end, hidden
// under a head or a crossing, the line follows both sides of the step. So it does where such a
// step, hidden over at most a stretch, lies in the line's middle within a stretch of a split point:
// each side of the step is judged for bows apart, and a short piece crosses the step, rather than
// a piece running slanting through both levels from a split point beside the head. `picture` is
// only read; records in 1/1024 px.
void r2vFollowBowedLines(std::vector<R2vPrimitive>& primitives, const TPicture* picture);
