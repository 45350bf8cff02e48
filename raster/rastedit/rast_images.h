// The rast API's calls that create, free, clear, pack and measure images. An image is a tiled picture;
// whoever obtains one from a rast call owns it and frees it with rastFreeImage. Every call checks
// its arguments first; a failed check or step reports the code under the call's own name, stores
// it as the last error and answers 0 or null, with nothing changed by a failed check.
#pragma once

#include "raster/picture/tpicture.h"

// An all-white image of rows x columns, both rounded to whole pixels (99.5 gives 100, 200.4 gives
// 200); resolutions not set. Null for a size above 2147483647 or below 0 (error 9), above what a
// picture can have (9, from the picture layer) or when memory runs out (1).
TPicture* rastAllocImage(double rows, double columns);
// A new all-white image with the model's rows, columns and resolutions; null when memory runs
// out (error 1) or the model is null (error 7).
TPicture* rastAllocRegisterImage(TPicture* model);
// Frees the image with everything allocated for it, its undo journal too; 1, or 0 for a null
// image (error 7).
int rastFreeImage(TPicture* image);
// A new image with the same content and resolutions and no undo journal; null for a null image
// (7) or when memory runs out (1).
TPicture* rastCopyImage(TPicture* image);
// A new image of the rounded size holding the content of the common area, the resolutions and
// the undo protection (recorded changes dropped); the old image is freed. Null when the image is
// null (7, checked before the sizes), a size is out of range (9) or the new image cannot be made:
// the old image then stays the caller's, unchanged.
TPicture* rastResizeImage(TPicture* image, double rows, double columns);
// Makes every pixel white (journalled while the image records undo); 1, or 0 for a null image.
int rastClearImage(TPicture* image);
// Uniform white (black) tiles become markers and give their memory back; 1, or 0 for null (7).
int rastPackWhiteImage(TPicture* image);
int rastPackBlackImage(TPicture* image);
// Packs first; 1 when every pixel is white (black), else 0; 0 with error 7 for a null image.
int rastImageIsAllWhite(TPicture* image);
int rastImageIsAllBlack(TPicture* image);
// The image's rows, columns and resolutions as doubles; 0 for a null image (error 7).
double rastGetImageHeight(TPicture* image);
double rastGetImageWidth(TPicture* image);
double rastGetImageRowDPI(TPicture* image);
double rastGetImageColumnDPI(TPicture* image);
// Stores both resolutions (second argument the row resolution, third the column one); 1.
int rastSetImageDPI(TPicture* image, double rowDpi, double columnDpi);
