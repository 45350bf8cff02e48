// One-pixel lines: one horizontal run per row crossed, both end points included.
#pragma once

#include <cstdint>

#include "raster/picture/tpicture.h"

// Colour 1 black, any other value white. End points may lie outside the picture. Answers 1, or
// 0 on failure (error 3 while the picture records undo; a tile that cannot be had).
int DrawThinLineTPicture(TPicture* picture, std::int32_t x1, std::int32_t y1, std::int32_t x2,
                         std::int32_t y2, std::int32_t colour);
// The path for lines that reach outside the picture: every row clipped. Expects y1 < y2.
int ClipAndDrawThinLineTPicture(TPicture* picture, std::int32_t x1, std::int32_t y1,
                                std::int32_t x2, std::int32_t y2, std::int32_t colour);
