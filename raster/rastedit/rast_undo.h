// The rast API's undo calls on an image's tile journal. Each answers 1, or 0 with 7 for a null
// image. An image is in one of three states: no journal, journal recording, journal not recording.
#pragma once

#include "raster/picture/tpicture.h"

// Creates the journal and starts recording; 1 also when already protected; 0 with 1 when memory
// runs out.
int rastUndoProtectImage(TPicture* image);
// Drops the recorded changes and stops recording, keeping the journal.
int rastUndoDisableImage(TPicture* image);
// Starts recording again when a journal exists.
int rastUndoEnableImage(TPicture* image);
// Drops the recorded changes and frees the journal; the content stays as it is.
int rastUndoAbandonImage(TPicture* image);
// Forgets the recorded changes: the present content becomes the new starting point.
int rastUndoResetImage(TPicture* image);
// Swaps every recorded tile with its saved value: the first call undoes, the next redoes.
int rastUndoToggleImage(TPicture* image);
// Writes into difference (white, the image's tile grid) the pixels the recorded changes touched;
// 0 with 7 for a null difference image, or when a tile cannot be had.
int rastUndoInquireImage(TPicture* image, TPicture* difference);
