// Write-only command streams for HP-compatible raster devices. Formats 8 (RTL) and 19 (NovaJET)
// send every row compressed with run-length method 1; id 8 wraps the raster in an HP-GL/2 page
// set-up, id 19 sends the bare raster commands. Format 14 (PCL) sends uncompressed rows for page
// printers.
#pragma once

#include "raster/rio/driver_table.h"

constexpr int kRioFormatRtl = 8;
constexpr int kRioFormatPcl = 14;
constexpr int kRioFormatNovaJet = 19;

extern const RasterFormatDriver rioRtlDriver;
extern const RasterFormatDriver rioPclDriver;
