// Format id 33, "B4": the tiled Group 4 page of format 32 behind a different 128-byte header
// (the table and data offsets as stored, a format word that must be 1, the resolution big-endian
// at offset 121) and a table of signed 16-bit tile numbers and sizes, a size of 0 or less
// marking a tile of packed rows. The annotation travels in the extension block, tagged "B4".
// Detection never answers 33: callers name the format.
#pragma once

#include "raster/rio/driver_table.h"

extern const RasterFormatDriver rioB4Driver;
