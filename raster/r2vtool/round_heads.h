// Round heads at a line's end: a dot a leader ends in, not an arrowhead pointing on.
#pragma once

#include <optional>
#include <vector>

#include "raster/r2vtool/r2v_point.h"

// The centre of the convex polygon (corners in order) when it is round: it fills most of the
// circle about its centre through its farthest corner, as a dot's polygon does and a pointed
// head's (a triangle, a kite) does not. A line ends in a round head at its centre, where a
// leader's dot marks the point it points at.
std::optional<R2vPoint> r2vRoundHeadCentre(const std::vector<R2vPoint>& corners);
