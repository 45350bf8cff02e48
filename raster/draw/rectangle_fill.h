// Axis-parallel filled rectangles, written tile by tile: interior tiles become markers, border
// tiles go through the row kernels.
#pragma once

#include <cstdint>

#include "raster/picture/tpicture.h"

// Columns c1 .. c2 and rows r1 .. r2, both ends included; any non-zero colour is black. The
// corners may come in either order and may lie beyond the picture: the rectangle is cut to it,
// and one wholly outside draws nothing. Answers 1, or 0 on failure (error 3 while the picture
// records undo; a tile that cannot be had, after the tiles before it were filled).
int FillRectangleTPicture(TPicture* picture, std::uint32_t c1, std::uint32_t r1, std::uint32_t c2,
                          std::uint32_t r2, std::int32_t colour);
