// std::round's result, halves away from zero and the sign of a zero kept, without the library
// call that std::round is on processors without a rounding instruction (trunc is one
// instruction there): the fraction v - trunc(v) is exact, so its comparison with one half is too.
#pragma once

#include <cmath>

inline double RoundHalfAway(double v) {
  const double whole = std::trunc(v);
  const double fraction = v - whole;
  if (fraction >= 0.5) return whole + 1;
  if (fraction <= -0.5) return whole - 1;
  return whole;
}
