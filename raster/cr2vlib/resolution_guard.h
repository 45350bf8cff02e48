// The one rule for resolutions in the recognition library: a resolution that is not finite or is
// below 1 dpi counts as 200 dpi, one above 9600 dpi as 9600, so that nothing derived from it
// divides by zero or explodes.
#pragma once

#include <cmath>

constexpr double kDefaultResolution = 200.0;
constexpr double kHighestResolution = 9600.0;

inline double GuardedResolution(double dpi) {
  if (!std::isfinite(dpi) || dpi < 1.0) return kDefaultResolution;
  return dpi > kHighestResolution ? kHighestResolution : dpi;
}
