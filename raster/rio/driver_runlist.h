// Format id 1: rows stored as the library's own run lists, one 8-byte record per run and an
// 8-byte end record per row, with no header. Format id 2: a reserved row whose every operation
// refuses.
#pragma once

#include "raster/rio/driver_table.h"

extern const RasterFormatDriver rioRunListDriver;
extern const RasterFormatDriver rioPlaceholderDriver;
