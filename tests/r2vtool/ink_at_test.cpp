// The walks' own rounding helpers give what the library's functions give, on every kind of value
// they may meet: whole numbers and halves either side of zero, tiny and huge magnitudes, and
// values beyond any picture.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

#include "raster/r2vtool/ink_at.h"

namespace r2vtool_ink_at_test {

namespace {

// Equal as the walks use them: the same number, a zero of either sign counting as zero.
bool SameWhole(double a, double b) { return (std::isnan(a) && std::isnan(b)) || a == b; }

TEST(InkAtTest, FloorMatchesTheLibraryOnEdgesAndRandomValues) {
  std::vector<double> values = {0.0,     -0.0,    0.5,     -0.5,    1.0,     -1.0,   1.5,
                                -1.5,    63.999,  64.0,    -64.0,   -64.001, 1e-300, -1e-300,
                                0x1p52,  -0x1p52, 0x1p52 - 0.5, -0x1p52 + 0.5, 0x1p53 + 2, -0x1p60,
                                std::numeric_limits<double>::infinity(),
                                -std::numeric_limits<double>::infinity(),
                                std::numeric_limits<double>::quiet_NaN(),
                                std::nextafter(1.0, 0.0), std::nextafter(-1.0, 0.0)};
  std::mt19937_64 random(20261217);
  std::uniform_real_distribution<double> exponent(-20, 60), fraction(-1, 1);
  for (int i = 0; i < 200000; ++i) values.push_back(fraction(random) * std::exp2(exponent(random)));
  for (int i = 0; i < 20000; ++i) values.push_back(double(std::int64_t(random() % 40000) - 20000) / 2);
  int wrong = 0;
  for (const double v : values) {
    if (!SameWhole(r2vFloor(v), std::floor(v)) && ++wrong <= 5)
      ADD_FAILURE() << "floor of " << v << ": " << r2vFloor(v) << " against " << std::floor(v);
  }
  EXPECT_EQ(wrong, 0);
}

}  // namespace

}  // namespace r2vtool_ink_at_test
