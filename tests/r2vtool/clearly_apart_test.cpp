// The comparison by squares answers as the comparison of the lengths themselves, for offsets
// and reaches drawn in inches at 150 to 600 dpi, the pixel grid's own distances (where lengths
// land exactly on a reach) and reaches within rounding of the length.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "raster/r2vtool/clearly_apart.h"

namespace r2vtool_clearly_apart_test {

namespace {

constexpr int kResolutions[] = {150, 200, 300, 400, 600};
constexpr int kDrawsPerResolution = 200000;
// Offsets and reaches up to this far, inches.
constexpr double kFarthestInches = 0.3;

TEST(ClearlyApartTest, WithinReachAnswersAsTheLength) {
  for (const int dpi : kResolutions) {
    std::mt19937 random{unsigned(dpi)};
    std::uniform_real_distribution<double> offset(-kFarthestInches * dpi, kFarthestInches * dpi);
    std::uniform_int_distribution<int> column(-40, 40);
    for (int i = 0; i < kDrawsPerResolution; ++i) {
      double dx = offset(random), dy = offset(random);
      double reach = std::fabs(offset(random));
      switch (i % 4) {
        case 0:  // grid offsets against a reach of a grid length, or just either side of it
          dx = column(random), dy = column(random);
          reach = std::hypot(double(column(random)), double(column(random)));
          if (i % 3 == 1) reach = std::nextafter(std::hypot(dx, dy), 0.0);
          if (i % 3 == 2) reach = std::hypot(dx, dy);
          break;
        case 1:  // a reach within rounding of the length
          reach = std::hypot(dx, dy) * (1 + (offset(random) / dpi) * 1e-12);
          break;
        case 2:  // no point lies within a reach below naught
          reach = -reach;
          break;
        default:
          break;
      }
      ASSERT_EQ(WithinReach(dx, dy, reach), std::hypot(dx, dy) <= reach)
          << dx << "," << dy << " reach " << reach;
    }
  }
}

}  // namespace

}  // namespace r2vtool_clearly_apart_test
