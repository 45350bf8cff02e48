// The band of a given width around a line, as a four-corner polygon.
#pragma once

#include "raster/picture/geometry/geo_records.h"

// The corners in order: first point + n, first point - n, second point - n, second point + n,
// where n is half the width along the line's left normal (for a null line, the normal of a line
// pointing along x).
void LineBandPolygon(const geoLine& line, geoPoint corners[4], double width);
