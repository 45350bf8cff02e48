// Formats 7 (Image Systems RLC), 18 (OCE plotter) and 24 (Graphtec RLC): run-length plotter
// files. A row is a count of black runs followed by the runs from right to left, every position
// mirrored (stored as columns - p), all unsigned 16-bit numbers, most significant byte first.
// Ids 7 and 18 start with rows and columns; id 24 with a 20-byte header that names the maker.
#pragma once

#include "raster/rio/driver_table.h"

constexpr int kRioFormatRlc = 7;
constexpr int kRioFormatOce = 18;
constexpr int kRioFormatGraphtec = 24;

extern const RasterFormatDriver rioPlotterRunsDriver;
