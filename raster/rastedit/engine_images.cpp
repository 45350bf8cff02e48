#include "raster/rastedit/engine_images.h"

TPicture* RastWorkingImage = nullptr;
TPicture* RastSelectionImage = nullptr;
