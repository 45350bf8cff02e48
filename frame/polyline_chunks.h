// Hands a collected polyline to an entity writer in pieces of at most 127 points, each piece
// starting where the previous one ended.
#pragma once

#include "raster/picture/geometry/geo_records.h"
#include "raster/rastedit/redit_records.h"

// `source` holds a header element (its y is the number of points) and the points after it;
// `elementCount` includes the header. `buffer` holds at least 128 elements. The writer is called
// with the kind and the buffer, its answer ignored. Answers 1.
int EmitPolylineInChunks(const geoPoint* source, int elementCount, int kind, geoPoint* buffer,
                         ReditEntityCallback writer);
