// The writing side of the TIFF driver: one bilevel page as a file of its own, little-endian with
// one directory, or in place of a page of an existing file (tiff_replace.h). The directory goes
// out with the first row and is completed at the finish by seeking back.
#pragma once

#include "raster/picture/sline.h"
#include "raster/rio/rcb.h"
#include "raster/rio/tiff_state.h"

// The writing state, when the control block writes a TIFF id: compression and strips by id,
// rows per strip from JOV_STRIPS.
int rioTiffInitWrite(RCB* rcb);
int rioTiffWriteHeader(RCB* rcb);
int rioTiffWriteRow(RCB* rcb);
int rioTiffFinish(RCB* rcb);
void rioTiffFreeWriteState(TiffState* state);

// Codes one row of a Group 3 or Group 4 segment (a strip or a tile): the first row restarts the
// coder against a white reference, the last one ends the segment's coded page.
int TiffWriteCodedRow(RCB* rcb, TiffState* state, sline* row, const sline* reference,
                      std::int32_t columns, bool firstRow, bool lastRow);
