// Format id 3: the native header followed by run records, four bytes each, big-endian: the
// run's last column (bit 15 ends the page), then its length (bit 15 ends the row).
#pragma once

#include "raster/rio/driver_table.h"

extern const RasterFormatDriver rioNativeRunLengthDriver;
