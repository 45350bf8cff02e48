// Angles of the rast API: radians brought into 0 .. 2 pi by whole turns.
#pragma once

#include <cmath>

constexpr double kRastTwoPi = 6.283185307179586;

// Adds 2 pi while the angle is negative and takes 2 pi off while it is above 2 pi (2 pi itself
// stays). Angles of many turns are first reduced with fmod, which the stepwise folding could not
// finish. False for an angle that is not finite.
inline bool RastNormaliseAngle(double* angle) {
  double a = *angle;
  if (!std::isfinite(a)) return false;
  if (std::fabs(a) > 64 * kRastTwoPi) a = std::fmod(a, kRastTwoPi);
  while (a < 0) a += kRastTwoPi;
  while (a > kRastTwoPi) a -= kRastTwoPi;
  *angle = a;
  return true;
}
