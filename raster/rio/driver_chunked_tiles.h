// Format id 35, read only: a file of tagged chunks (big-endian) found through chains of
// directory blocks, one chunk describing a bilevel raster cut into tiles, each tile a Group 4
// page of its own, listed row by row in a tile table. Absent tiles read as white.
#pragma once

#include "raster/rio/driver_table.h"

extern const RasterFormatDriver rioChunkedTilesDriver;
