// The TIFF driver of format ids 10, 15, 17, 22, 23 and 27: one bilevel page per control block,
// read from strips or tiles of any of these ids, written as each id asks (Group 4 in one strip or
// in strips, uncompressed or Group 3 strips, Group 4 tiles), or written in place of one page of
// an existing multi-page file.
#pragma once

#include "raster/rio/driver_table.h"

extern const RasterFormatDriver rioTiffDriver;

bool rioIsTiffFormat(int format);

// Frees the reading and the writing state with everything they hold.
void rioTiffFreeStates(RCB* rcb);
