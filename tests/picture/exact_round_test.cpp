// The inline rounding gives std::round's bits on halves, near-halves, signed zeros, the edges of
// exact integers, infinities and random values.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

#include "raster/picture/exact_round.h"

namespace picture_exact_round_test {

namespace {

TEST(ExactRound, SameBitsAsTheLibrary) {
  std::vector<double> values = {0.0, -0.0, 0.5, -0.5, 1.5, -1.5, 2.5, -2.5, 0.49999999999999994,
                                -0.49999999999999994, 4503599627370495.5, -4503599627370495.5,
                                4503599627370497.0, 9007199254740993.0, 1e300, -1e300,
                                std::numeric_limits<double>::infinity(),
                                -std::numeric_limits<double>::infinity(),
                                std::numeric_limits<double>::denorm_min(),
                                -std::numeric_limits<double>::denorm_min()};
  for (double whole = -40; whole <= 40; whole += 1)
    for (double part : {0.25, 0.5, 0.75})
      values.push_back(std::nextafter(whole + part, 1e9)), values.push_back(whole + part),
          values.push_back(std::nextafter(whole + part, -1e9));
  std::mt19937_64 random(72);
  std::uniform_real_distribution<double> spread(-1e7, 1e7);
  for (int i = 0; i < 100000; ++i) values.push_back(spread(random));
  for (double v : values)
    EXPECT_EQ(std::bit_cast<std::uint64_t>(RoundHalfAway(v)), std::bit_cast<std::uint64_t>(std::round(v)))
        << v;
  EXPECT_TRUE(std::isnan(RoundHalfAway(std::numeric_limits<double>::quiet_NaN())));
}

}  // namespace

}  // namespace picture_exact_round_test
