// The rast API's boolean operations on whole images, tile by tile over the tile range both images
// share. While the destination records undo its changed tiles are journalled. With consume 1 the
// source's tiles are taken over and the source is left white over the shared range.
#pragma once

#include "raster/picture/tpicture.h"

// destination := destination AND / OR / XOR source, or destination AND NOT source. 0 for a null
// destination or source (error 7), a consume value other than 0 and 1 (8) or a failed
// combination: 4 when a consumed source records undo (nothing changed), 1 when memory runs out
// (the tiles combined so far stay combined).
int rastAndImage(TPicture* destination, TPicture* source, int consume);
int rastOrImage(TPicture* destination, TPicture* source, int consume);
int rastXorImage(TPicture* destination, TPicture* source, int consume);
int rastAndNotImage(TPicture* destination, TPicture* source, int consume);
// Inverts every pixel; 0 with 7 for a null image, 19 when it could not (the image as it was).
int rastNotImage(TPicture* image);
// destination := first AND second over their shared tile range, whatever it held before. 0 with
// 7 for any null image, 4 when the destination records undo (nothing changed).
int rastImageAndImage(TPicture* destination, TPicture* first, TPicture* second);
