#include "raster/cr2vlib/isqrt.h"

std::uint32_t V_Isqrt(std::uint32_t a) {
  if (a < 2) return a;
  // Newton's iteration from above ends at floor(sqrt(a)); the start is taken in 64 bits so that
  // the largest value does not wrap to a zero divisor.
  const std::uint64_t value = a;
  std::uint64_t r = (value + 1) / 2;
  for (std::uint64_t next = (r + value / r) / 2; next < r; next = (r + value / r) / 2) r = next;
  // Round: sqrt(a) >= r + 1/2 exactly when 100a >= (10r + 5)^2.
  const std::uint64_t half = 10 * r + 5;
  return static_cast<std::uint32_t>(100 * value >= half * half ? r + 1 : r);
}
