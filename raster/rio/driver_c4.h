// Format id 32, "C4": a bilevel page cut into 512 x 512 tiles, each a Group 4 page of its own
// (or 64 packed bytes a row), behind a 128-byte little-endian header that carries an 80-byte
// annotation text and a table of 4-byte tile entries. The annotation travels in the extension
// block, tagged "C4".
#pragma once

#include "raster/rio/driver_table.h"

extern const RasterFormatDriver rioC4Driver;
