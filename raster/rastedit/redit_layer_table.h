// The engine's table of raster layers: record pointers indexed by layer number, each slot empty
// or holding a record. The table grows eight slots at a time and shrinks only from its end.
#pragma once

#include "raster/rastedit/redit_state.h"

// Appends one empty slot; 0 when the table cannot grow.
int GrowLayerTable();
// The record of an existing layer; null for a negative number, one beyond the table or an
// empty slot.
RasterLayer* FindLayer(int number);
// The record of the layer, appending slots and allocating a zero-filled record as needed; null
// for a negative number, a number of 65536 or more, or when memory runs out.
RasterLayer* GetLayerRecord(int number);
// Closes the working image, frees the current layer's record and empties its slot, then drops
// empty slots from the end of the table.
void CloseCurrentLayer();
