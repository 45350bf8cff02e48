// What REDIT_CUT would write, asked by the application directly: the cut takes the selection
// picture's pixels inside its window, and a window that holds the user's window and these pixels
// loses nothing of the selection while keeping the user's window where it lies in the piece.
#pragma once

#include "raster/picture/geometry/geo_records.h"

// The box of the selection picture's black pixels in whole pixels, last column and row included;
// false (the box left alone) without a working image or selection picture, or when it is white.
bool ReditCutInkBounds(geoBox& box);
