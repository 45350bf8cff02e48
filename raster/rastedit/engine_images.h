// The raster editing engine's working and selection images, under the names the raster core's
// drawing and cleaning code uses: they are the engine state's own fields, not copies.
#pragma once

#include "raster/picture/tpicture.h"

// The image being edited and displayed; null while no image is open.
extern TPicture*& RastWorkingImage;
// The pixels a selection took out of the working image; the working image's size.
extern TPicture*& RastSelectionImage;
