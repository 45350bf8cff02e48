// Format 9: a PostScript page program, write-only. Every black run is a horizontal line segment,
// one text line of segments per row, at a fixed scale of 300 units per inch; a page holds at most
// 4800 rows (16 inches).
#pragma once

#include "raster/rio/driver_table.h"

constexpr int kRioFormatPostScript = 9;

extern const RasterFormatDriver rioPostScriptDriver;
