// Lines ending at a round dot that lies beyond their end (a leader's dot).
#pragma once

#include <vector>

#include "raster/picture/tpicture.h"
#include "raster/r2vtool/filled_shapes.h"

// Recognition may end a leader at the near rim of the dot it ends in, or a pixel or two inside
// it, so the walk along the line that finds the filled shapes it runs through never sees the
// dot spread beyond the stroke on both sides, and the dot is written neither as a shape nor
// with its line. Where the ink beyond a plain line's end, read along the line's axis, is a disc
// (centred on the axis, clearly wider than the pen, as long along the axis as it is wide,
// narrowing back to the stroke before it and ending in white all round), the line runs on to
// the disc's centre, so that the dot is found as a shape at the line's end. The picture is only
// read; records in 1/1024 px.
void r2vRunLinesIntoEndDots(std::vector<R2vPrimitive>& primitives, const TPicture* picture);
