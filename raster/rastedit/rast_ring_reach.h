// Circles and arcs far larger than the picture. The integer walk around a ring costs a step per
// pixel of its radius wherever the picture lies, and a centre or radius beyond the int32 pixel
// coordinates would be held at the range's edge, which draws another ring. A ring whose pen
// cannot reach the picture draws nothing; one that reaches it with a radius beyond what the walk
// takes in a moment is refused.
#pragma once

#include "raster/picture/tpicture.h"

enum class RingReach { kMissesPicture, kDrawn, kTooLarge };

// Radii beyond this many pixels are refused where their ring reaches the picture.
constexpr double kMaxRingRadius = 16777216.0;

// Where the ring of the given centre and radius lies, its pen reaching margin pixels to either
// side; a filled disc reaches the picture from inside as well. Values that are not finite miss.
RingReach RastRingReach(const TPicture* image, double cx, double cy, double radius, double margin,
                        bool filled);
