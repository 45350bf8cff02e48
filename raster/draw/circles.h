// Filled circles, one-pixel circle outlines and rings, walked with the integer midpoint walk
// and written as whole row spans. Colour 1 is black, any other value white. A negative radius,
// or a ring width below 1, draws nothing. Each answers 1, or 0 on failure: error 3 while the
// picture records undo, or a failed row write (spans written before stay).
#pragma once

#include <cstdint>

#include "raster/picture/tpicture.h"

int DrawFilledCircleTPicture(TPicture* picture, std::int32_t cx, std::int32_t cy,
                             std::int32_t radius, std::int32_t colour);
// The pixels of the filled circle of the same radius that have a 4-neighbour outside it.
int DrawCircleOutlineTPicture(TPicture* picture, std::int32_t cx, std::int32_t cy,
                              std::int32_t radius, std::int32_t colour);
// The ring width pixels wide whose outer edge lies width / 2 beyond the radius.
int DrawCircleTPicture(TPicture* picture, std::int32_t cx, std::int32_t cy, std::int32_t radius,
                       std::int32_t width, std::int32_t colour);
