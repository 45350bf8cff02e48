// Format 20: one-bit PCX files. A 128-byte header (16-bit numbers least significant byte first),
// then every row as one line of bytes in the PCX run-length code: a byte with both top bits set
// gives in its low six bits how often the next byte repeats. A black pixel is a 0 bit.
#pragma once

#include "raster/rio/driver_table.h"

constexpr int kRioFormatPcx = 20;

extern const RasterFormatDriver rioPcxDriver;
