// Cut of a window of the selection to the paste buffer or a raster file, and paste of either as
// a new selection.
#pragma once

#include "raster/picture/geometry/geo_records.h"
#include "raster/picture/tpicture.h"

// Gives the pasted picture the model's size with its lower left corner at column insert.x and
// on the row above insert.y. Takes the picture over: answers the placed one, or null after
// freeing it.
TPicture* PlacePastedImage(TPicture* pasted, TPicture* model, const geoPoint& insert);

int ReditCut(void* handle);
int ReditPaste(void* handle);
