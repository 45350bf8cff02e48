// Arcs of a given width between two angles: the part of the ring of the same radius and width
// that the angles enclose.
#pragma once

#include <cstdint>

#include "raster/picture/tpicture.h"

// Angles in radians, counter-clockwise on the screen from +x, the arc running from the start
// angle to the end angle; callers bring them into 0 .. 2 pi (others are folded into it). Equal
// angles, and 0 with 2 pi, draw nothing. Colour 1 black, any other value white. A negative
// radius or a width below 1 draws nothing. Answers 1, or 0 on failure: error 3 while the
// picture records undo, or a failed row write.
int DrawArcTPicture(TPicture* picture, std::int32_t cx, std::int32_t cy, std::int32_t radius,
                    std::int32_t width, double startAngle, double endAngle, std::int32_t colour);
