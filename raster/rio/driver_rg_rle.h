// Format 21: Raster Graphics RLE, write-only. A 76-byte header with a short command text, the
// picture size and a resolution switch, then every row as PackBits-style packets: a literal
// packet k - 1 followed by k bytes, or a repeat packet 1 - n (as a signed byte) followed by one
// byte that stands for n equal bytes.
#pragma once

#include "raster/rio/driver_table.h"

constexpr int kRioFormatRasterGraphicsRle = 21;

extern const RasterFormatDriver rioRasterGraphicsRleDriver;
