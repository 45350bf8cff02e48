// Format id 4: the native header followed by one page of Group 3 one-dimensional coding, stored
// least significant bit first, each row ending in an end-of-line code on a byte boundary.
#pragma once

#include "raster/rio/driver_table.h"

extern const RasterFormatDriver rioNativeG3Driver;
