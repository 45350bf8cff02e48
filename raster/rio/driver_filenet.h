// Format ids 25 and 26, FileNET image files: a short header (kind 2, the whole page one tile)
// or a tagged header (kind 3) leading to an image descriptor, a tile table and tiles, each tile
// cut into pieces of rows coded by themselves: blank, packed, Group 3 one-dimensional or
// Group 4. The first byte tells the kind whatever id the caller named. Pages are written as
// kind 3 with tiles of 1024 x 1024 and Group 4 pieces of 64 rows. All numbers are big-endian.
#pragma once

#include "raster/rio/driver_table.h"

extern const RasterFormatDriver rioFilenetDriver;
