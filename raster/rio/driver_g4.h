// Format id 5: the native header followed by one page of Group 4 coding, written most
// significant bit first; the header's bit-order byte says how a file read stores it.
#pragma once

#include "raster/rio/driver_table.h"

extern const RasterFormatDriver rioNativeG4Driver;
