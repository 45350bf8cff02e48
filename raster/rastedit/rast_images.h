// The rast API's calls that create, free, clear and measure images. Each checks its arguments
// first; a failed check reports the code under the function's own name, stores it as the last
// error and answers 0 or null.
#pragma once

#include "raster/picture/tpicture.h"

// A new all-white image with the model's rows, columns and resolutions; null when memory runs
// out (error 1) or the model is null (error 7).
TPicture* rastAllocRegisterImage(TPicture* model);
// Frees the image with everything allocated for it; 1, or 0 for a null image (error 7).
int rastFreeImage(TPicture* image);
// Makes every pixel white (journalled while the image records undo); 1, or 0 for a null image.
int rastClearImage(TPicture* image);
// The image's rows and columns as doubles; 0 for a null image (error 7).
double rastGetImageHeight(TPicture* image);
double rastGetImageWidth(TPicture* image);
