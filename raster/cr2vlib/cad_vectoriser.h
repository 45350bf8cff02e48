// The last recognition stage of one frame in CAD runs: the analysed traces become one object of
// the vector database with lines, strokes, arcs, circles, nodes and blobs.
#pragma once

#include "raster/cr2vlib/recog_param.h"
#include "raster/cr2vlib/tracer.h"
#include "raster/cr2vlib/vector_records.h"

// Answers the new object (type 15 with the set's bounds, not linked into a database), or null
// after a level-6 report (null for no trace set). The trace set is consumed either way.
VrObject* vrCadVectorizer(VrTraceSet* traces, const vrRecogParam* param);
