// Write-only command streams for JDL raster plotters. Format 11 (Express) sends every row as one
// uncompressed raster command; format 28 (4000E) sends a page set-up with the raster and page
// sizes, then every row as run-length pairs.
#pragma once

#include "raster/rio/driver_table.h"

constexpr int kRioFormatJdlExpress = 11;
constexpr int kRioFormatJdl4000 = 28;

extern const RasterFormatDriver rioJdlExpressDriver;
extern const RasterFormatDriver rioJdl4000Driver;
