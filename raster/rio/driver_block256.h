// Format id 31: a header of 256-byte blocks, the first beginning 08 00 or 08 09 (little-endian
// page size, a negative resolution, the data's position and its coding), then the page either as
// Group 4 coding stored least significant bit first (coding 24) or as rows of byte runs
// (coding 9, read only). The writer always writes Group 4.
#pragma once

#include "raster/rio/driver_table.h"

extern const RasterFormatDriver rioBlockHeaderDriver;
