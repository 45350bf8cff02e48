// Tiled TIFF pages. Reading keeps one Stream channel and one decoder per tile column and builds
// each page row from one row of every tile of the band; writing collects a band of rows in a
// tiled picture and, once the band is complete, codes it as Group 4 tiles of 512 columns.
#pragma once

#include "raster/rio/rcb.h"
#include "raster/rio/tiff_state.h"

// Checks the tile tables against the page, opens one channel per tile column and makes the
// column readers.
int TiffSetUpTiledRead(RCB* rcb, TiffState* state);
// A band starts: every channel goes to its tile of the band and every decoder restarts.
int TiffStartBand(RCB* rcb, TiffState* state);

// Tiles 512 columns wide and as long as the page up to 512 rows, their tables and the band.
int TiffSetUpTiledWrite(RCB* rcb, TiffState* state);
// Adds the row to the band and codes the band when it is complete.
int TiffWriteTiledRow(RCB* rcb, TiffState* state);
// Codes a band left incomplete and fills the two tile tables.
int TiffFinishTiles(RCB* rcb, TiffState* state);
void TiffFreeTileWriter(TiffState* state);
