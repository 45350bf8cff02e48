/*
 * Aliases two engine state fields.
 */
#include "raster/rastedit/engine_images.h"

#include "raster/rastedit/redit_state.h"

// Bound statically, before any dynamic initializer runs.
constinit TPicture*& RastWorkingImage = RasterEditEngine.workImage;
constinit TPicture*& RastSelectionImage = RasterEditEngine.selectImage;
