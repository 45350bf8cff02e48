// Segments whose ends lie beyond the integer pixel coordinates the drawing primitives take.
// Rounding holds such an end at the int32 range's edge, which turns the segment: a line running
// across the picture from far outside would miss it. Such a segment is cut, in doubles, to the
// picture grown by a margin on every side before its ends are rounded; a segment whose ends fit
// is left exactly as it is.
#pragma once

#include <vector>

#include "raster/picture/geometry/geo_records.h"
#include "raster/picture/tpicture.h"

// Cuts the segment when an end lies beyond the int32 range; answers false when nothing of it
// comes within margin pixels of the picture or an end is not finite (nothing to draw), true
// otherwise.
bool RastCutSegmentToReach(const TPicture* image, double margin, geoLine* segment);

// The same for a filled polygon given as (y, x) pairs: when a vertex lies beyond the int32 range
// the polygon is cut to the picture grown by margin (each side of the window in turn), which
// keeps what it fills within that window; answers false when nothing of it is left or a vertex is
// not finite, true otherwise (pairs then holds the polygon to fill).
bool RastCutPolygonToReach(const TPicture* image, double margin, std::vector<double>* pairs);
