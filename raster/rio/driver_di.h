// Format id 13: a 164-byte little-endian header beginning "DI" (a stamp, the resolution, the
// lengths of blocks between header and data, the coded length, the coding and the page size),
// then one page of Group 4 coding, most significant bit first. The writer fills in the coded
// length when the page is finished.
#pragma once

#include "raster/rio/driver_table.h"

extern const RasterFormatDriver rioDiDriver;
