#include "raster/cr2vlib/isqrt.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>

namespace cr2vlib_isqrt_test {

namespace {

// Independent rounding: the root in long double, halves up.
std::uint64_t RoundedRoot(std::uint64_t a) {
  return static_cast<std::uint64_t>(std::floor(std::sqrt(static_cast<long double>(a)) + 0.5L));
}

TEST(Isqrt, DocumentedValues) {
  const struct {
    std::uint32_t a, root;
  } cases[] = {{0, 0}, {1, 1}, {2, 1}, {3, 2}, {6, 2}, {7, 3}, {65535u * 65535u, 65535},
               {4294967295u, 65536}, {4294836225u + 65535u, 65535}, {4294836225u + 65536u, 65536}};
  for (const auto& c : cases) EXPECT_EQ(V_Isqrt(c.a), c.root) << c.a;
}

TEST(Isqrt, ExhaustiveUpTo2To20) {
  for (std::uint32_t a = 0; a <= (1u << 20); ++a) {
    ASSERT_EQ(V_Isqrt(a), RoundedRoot(a)) << a;
  }
}

TEST(Isqrt, RandomAndBoundary32BitValues) {
  std::mt19937 random(28);
  for (int i = 0; i < 200000; ++i) {
    const std::uint32_t a = random();
    ASSERT_EQ(V_Isqrt(a), RoundedRoot(a)) << a;
  }
  // Either side of every rounding boundary r^2 + r near the top of the range.
  for (std::uint64_t r = 65000; r < 65536; ++r) {
    const std::uint64_t boundary = r * r + r;
    for (std::uint64_t a = boundary - 1; a <= boundary + 1 && a <= 4294967295u; ++a) {
      ASSERT_EQ(V_Isqrt(static_cast<std::uint32_t>(a)), RoundedRoot(a)) << a;
    }
  }
}

}  // namespace

}  // namespace cr2vlib_isqrt_test
