// Translation of a tiled picture's content in place: whole tiles move as slot values, the
// remainder of 1 to 31 pixels by bit shifts. Size, resolutions and tile layout stay; content that
// leaves the tile grid is lost and the uncovered area becomes white. All refuse with error 3
// while the picture records undo; a translation that cannot have the tiles it needs changes
// nothing.
#pragma once

#include <cstdint>

#include "raster/picture/tpicture.h"

// dx > 0 moves towards higher columns, dy > 0 towards higher rows.
int TranslateTPicture(TPicture* picture, std::int32_t dx, std::int32_t dy);
// Distances at or beyond the picture's width (height) clear it.
int TranslateLeftTPicture(TPicture* picture, std::uint32_t n);
int TranslateRightTPicture(TPicture* picture, std::uint32_t n);
int TranslateUpTPicture(TPicture* picture, std::uint32_t n);
int TranslateDownTPicture(TPicture* picture, std::uint32_t n);
