// Filled polygons, integer and double points, through the polygon scan tables.
#pragma once

#include <cstdint>

#include "raster/picture/tpicture.h"

// count (row, column) points read as a closed polygon, boundary included; colour 1 black, any
// other value white. Spans outside the picture are cut off. The scan table is taken from the
// scratch heap, so a counted call must be open. Answers 1, or 0 on failure: error 3 while the
// picture records undo, error 12 when the polygon cannot be filled (too few or too many
// points, fewer than two non-horizontal edges, identical edges, no memory), or a failed row
// write (spans written before stay).
int FillPolygonTPicture(TPicture* picture, const std::int32_t points[], std::uint32_t count,
                        std::int32_t colour);
// The same for double points; each span is truncated toward zero, and one that truncates to a
// single column covers that column and the next.
int dblFillPolygonTPicture(TPicture* picture, const double points[], std::uint32_t count,
                           std::int32_t colour);
