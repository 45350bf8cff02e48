// The rast API's boolean operations on whole images.
#pragma once

#include "raster/picture/tpicture.h"

// destination := destination OR source; with consume 1 the source is left white. 0 for a null
// image (error 7), a consume value other than 0 and 1 (error 8) or a failed combination (its own
// error: 4 when a consumed source records undo, 1 when memory runs out).
int rastOrImage(TPicture* destination, TPicture* source, int consume);
