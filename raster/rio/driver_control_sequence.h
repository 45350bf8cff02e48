// Format id 34: one page of Group 4 coding, stored least significant bit first, behind a header of
// short records that each begin with the control sequence introducer 0x9B and a final character
// from 'N' to '_' (resolution, bit order and compression, page size, coded length). Reading stops
// after the announced rows; the writer fills in the coded length and closes the file with a
// record of its own.
#pragma once

#include "raster/rio/driver_table.h"

extern const RasterFormatDriver rioControlSequenceDriver;
