// The raster editing engine's process-wide images.
#pragma once

#include "raster/picture/tpicture.h"

// The image being edited and displayed; null while no image is open.
extern TPicture* RastWorkingImage;
// The pixels a selection took out of the working image; the working image's size.
extern TPicture* RastSelectionImage;
