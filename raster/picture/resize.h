// Size changes of a tiled picture with its content kept: resizing, trimming to the tile-aligned
// box of the non-white tiles, and that box itself.
#pragma once

#include <cstdint>

#include "raster/picture/tpicture.h"

// A new picture of the given size holding the given one's tiles where both have them; the given
// picture is freed. An undo-protected picture's copy is protected too, in the same recording
// state, with an empty journal. On failure the given picture is answered as it was, journal and
// all.
TPicture* ResizeTPicture(TPicture* picture, std::uint32_t rows, std::uint32_t columns);
// Crops to the tile-aligned box of the non-white tiles, moved to the origin, and answers the
// columns and rows cut off at the left and top; the given picture is freed. A picture with a
// journal is answered unchanged with offsets 0; an all-white one becomes 32 x 32. On failure the
// given picture is answered unchanged, with offsets 0.
TPicture* TrimTPicture(TPicture* picture, std::int32_t* left, std::int32_t* top);
// The box of the non-white tiles in pixels, not clipped to the picture; four zeros when there is
// none.
void GetTileBoundsTPicture(TPicture* picture, std::uint32_t* firstColumn, std::uint32_t* firstRow,
                           std::uint32_t* lastColumn, std::uint32_t* lastRow);
