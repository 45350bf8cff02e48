// A comparison of a length with a reach that looks at squares first: squares clearly apart settle
// how the lengths compare, and only those close take the length itself, so it answers exactly as
// the comparison of the lengths would.
#pragma once

#include <cmath>

// A factor on squared lengths far wider than the rounding of a length or its square.
inline constexpr double kWellBeyondRounding = 1 + 1e-9;

// A share of a length far wider than how far the square root of its squares and hypot may lie
// apart (a few units in the last place of either).
inline constexpr double kLengthRounding = 1e-12;

// Whether hypot(dx, dy) <= reach.
inline bool WithinReach(double dx, double dy, double reach) {
  const double dd = dx * dx + dy * dy, reach2 = reach * reach;
  if (reach >= 0 && dd * kWellBeyondRounding < reach2) return true;
  return dd <= reach2 * kWellBeyondRounding && std::hypot(dx, dy) <= reach;
}
