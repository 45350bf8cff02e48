// Format 12: the CalComp CCRF raster format, write-only. A fixed device-control preamble, a
// short parameter block, then every row as a run-length coding of its 32-bit words: a count byte
// (1 to 127) followed by the four bytes of a word repeated that often.
#pragma once

#include "raster/rio/driver_table.h"

constexpr int kRioFormatCalComp = 12;

extern const RasterFormatDriver rioCalCompDriver;
