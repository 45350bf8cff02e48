// The reading side of the TIFF driver: the chosen page's directory, then its rows one at a time
// from strips (tiled pages: tiff_tiles.h).
#pragma once

#include "raster/rio/rcb.h"
#include "raster/rio/tiff_state.h"

// The reading state, when the control block reads; -3 when memory runs out.
int rioTiffInitRead(RCB* rcb);
// The header and the chosen page's directory; on failure both states are freed.
int rioTiffReadHeader(RCB* rcb);
// Row buffers for the page's compression: one for raw data, a pair for coded data.
int rioTiffAllocRows(RCB* rcb);
// The next row into `row`; -1 at the end of the page.
int rioTiffReadRow(RCB* rcb);

void rioTiffFreeReadState(TiffState* state);
