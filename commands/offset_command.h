// JOFFSET: parallel copies of raster lines, arcs and circles of the active image, at a distance
// towards a picked side or through a picked point. A line's pixels are copied with the
// displacement; an arc or circle is drawn anew with the changed radius and the found stroke width.
#pragma once

#include <cstdint>

#include "raster/picture/geometry/geo_records.h"

// Kept for the process as the next run's defaults: the distance in drawing units (-1 for the
// through mode, as at start) and the shape mode of the last offset (a line at start).
extern double LastOffsetDistance;
extern std::int32_t LastOffsetMode;

// The copy of a line: from `POINT1` to `POINT2` in pixels. The line and the offset point are
// given in pixels (x to the right, y down).
struct LineOffset {
  geoPoint from;
  geoPoint to;
};
// At the distance dp (pixels) towards the side of the point.
LineOffset LineOffsetByDistance(const geoLine& pixels, const geoPoint& point, double dp);
// Through the point.
LineOffset LineOffsetThroughPoint(const geoLine& pixels, const geoPoint& point);

// Command handlers, registered with the frame's command table; their answers are ignored.
int CmdJOFFSET();
