// The last recognition stage of one frame in map (contour) runs: the analysed traces become one
// object of the vector database as in CAD runs, except that no arcs are fitted and a line part
// that is not straight becomes one curve (a polyline through its corner points with a straight
// end line at each end).
#pragma once

#include "raster/cr2vlib/line_part_vectoriser.h"
#include "raster/cr2vlib/recog_param.h"
#include "raster/cr2vlib/tracer.h"
#include "raster/cr2vlib/vector_records.h"

// Objects narrower and lower than this (spans counted without the last pixel) are small: split
// tolerance 1 and line joins only.
constexpr int kMapSmallObjectSpan = 50;
// Spread codes (1/256 pixel) below which a whole line part, or two neighbouring pieces of it,
// count as one straight line.
constexpr int kMapWholePartSpread = 256;
constexpr int kMapJoinSpread = 128;

// Answers the new object (type 15 with the set's bounds, not linked into a database), or null
// after a level-6 report. The trace set is consumed either way. Reads smallSpan and mapTolerance.
VrObject* vrMapVectorizer(VrTraceSet* traces, const vrRecogParam* param);

// The fitting of the line part in hand of a small object: line fits and greedy line joins.
void MapJoinLines(VrVectorizerWork* work, VrSegment* segments, VrSegmentRecord** records);
// The fitting of the line part in hand of a larger object: the whole part as one line when it is
// straight enough, else neighbouring segments joined from the front and then from the back; the
// record array and the segment list are compacted, and the first record is flagged when more
// than one piece remains (the part then becomes a curve).
void MapFitLinePart(VrVectorizerWork* work, VrSegment* segments, VrSegmentRecord** records);
