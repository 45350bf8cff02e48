// Whether a tiled picture is all white or all black, tile padding included. Both pack uniform
// tiles into markers first, which changes the representation, never the pixels.
#pragma once

#include "raster/picture/tpicture.h"

int IsAllWhiteTPicture(TPicture* picture);
int IsAllBlackTPicture(TPicture* picture);
