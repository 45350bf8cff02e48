// Format 29: a picture drawn as HP-GL/2 pen strokes, write-only. Every black run of a row is one
// pen-down stroke; the whole picture is a single polyline-encoded (PE) instruction in 7-bit mode.
// The plot's x axis runs down the picture (one unit per row), its y axis across it.
#pragma once

#include "raster/rio/driver_table.h"

constexpr int kRioFormatHpgl2 = 29;

extern const RasterFormatDriver rioHpgl2Driver;
