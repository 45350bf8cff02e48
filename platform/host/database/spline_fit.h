// The NURBS data of a spline given by fit points: the cubic through them that the host builds.
#pragma once

#include <vector>

#include "platform/host/database/geometry_types.h"

// The cubic through the fit points: parameters by chord length, the interior parameters as the
// knots (clamped at 0 and 1), and end derivatives as long as the fit polygon, pointing along the
// curve that the first (last) three points suggest. Repeated points count once. False, with
// nothing written, for fewer than two distinct points or a coordinate that is not finite.
bool InterpolateFitPoints(const std::vector<ZcGePoint3d>& fitPoints, std::vector<ZcGePoint3d>& controlPoints,
                          std::vector<double>& knots);
