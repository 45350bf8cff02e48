// Joining the fitted segments of a line part: consecutive segments on one circle into arcs, then
// consecutive straight ones into lines, always by adding their exact pixel sums.
#pragma once

#include "raster/cr2vlib/line_part_vectoriser.h"

// Joins arcs while a circle fits the summed pixels with an error of 1 to 127 (1/256 pixel), turns
// arcs that are also straight within a pixel into strokes, fits every line segment, then joins
// lines. Absorbed records are released and their slots emptied.
void MergeSegments(VrVectorizerWork* work, VrSegment* segments, VrSegmentRecord** records);
// Only the line fits and the line joins of MergeSegments (no arcs).
void VrJoinLineSegments(VrVectorizerWork* work, VrSegment* segments, VrSegmentRecord** records);
