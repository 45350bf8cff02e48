#include "raster/picture/rounded_square_root.h"

std::int32_t RoundedSquareRoot(std::int32_t n) {
  const std::int64_t a = n < 0 ? -std::int64_t(n) : std::int64_t(n);
  if (a <= 1) return std::int32_t(a);
  // Newton's iteration from above settles on floor(sqrt(a)).
  std::int64_t r = (a + 1) / 2;
  for (std::int64_t next = (r + a / r) / 2; next < r; next = (r + a / r) / 2) r = next;
  // Round up when a >= (r + 1/2)^2, compared in integers as 100 a >= (10 r + 5)^2.
  return std::int32_t(100 * a >= (10 * r + 5) * (10 * r + 5) ? r + 1 : r);
}
