// Beams, clefs and braces: filled shapes longer than any stroke's ragged bridge, which the
// erasing keeps whole only when the entities either take all of them or none. A beam lying along
// a staff line or crossing it at a slant looks, from the line, like a strip beside it; a stroke
// the conversion missed or the ragged bridge between two close strokes looks the same, but holds
// no ink kFilledDepth pixels from white paper over more than kLargestShape pixels.
#pragma once

#include <vector>

#include "raster/picture/tpicture.h"
#include "raster/r2vtool/r2v_point.h"

// Whether some of `pixels` (pixel centres of a piece of ink no primitive takes) lie in the core
// of a filled shape of `picture` more than kLargestShape pixels across: ink at least
// kFilledDepth from white paper, joined 8-wise, as the erasing sees a filled shape.
bool r2vHoldsLargeFilledShape(const TPicture* picture, const std::vector<R2vPoint>& pixels);

// Whether the pixel (x, y) lies kFilledDepth or more from white paper (chessboard distance): the
// square of ink about it reaching kFilledDepth - 1 each way is whole.
bool r2vInFilledCore(const TPicture* picture, int x, int y);
