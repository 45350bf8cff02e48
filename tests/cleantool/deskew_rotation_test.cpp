// The deskew's own rotation against a pixel-by-pixel model of its fixed-point mapping.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>

#include "raster/cleantool/deskew.h"
#include "raster/picture/tpicture.h"
#include "raster/picture/scratch_heap.h"
#include "tests/support/picture_model.h"

namespace cleantool_deskew_rotation_test {

namespace {

// Every output pixel takes the source pixel that its Q15 mapping about the centre lands on.
BitPicture NearestRotation(const BitPicture& source, double angle) {
  const std::int64_t w = source.columns, h = source.rows;
  const std::int64_t s = std::int64_t(std::sin(angle) * 32768 + 0.5);
  const std::int64_t c = std::int64_t(std::cos(angle) * 32768 + 0.5);
  const std::int64_t cx = w / 2, cy = h / 2;
  BitPicture rotated(source.rows, source.columns);
  for (std::int64_t y = 0; y < h; ++y) {
    for (std::int64_t x = 0; x < w; ++x) {
      const std::int64_t column = ((cx << 15) + (x - cx) * c - (y - cy) * s) >> 15;
      const std::int64_t row = ((cy << 15) + (x - cx) * s + (y - cy) * c) >> 15;
      if (column >= 0 && column < w && row >= 0 && row < h)
        rotated.set(std::uint32_t(x), std::uint32_t(y),
                    source.at(std::uint32_t(column), std::uint32_t(row)));
    }
  }
  return rotated;
}

// Small deskew angles both ways, where rows and columns repeat rarely, and large ones, where
// the mapping repeats or skips a source column at nearly every pixel; odd sizes leave partial
// tiles at both edges.
TEST(DeskewRotation, MatchesTheNearestPixelMappingAtEveryAngle) {
  RastScratchScope scratch;
  std::mt19937 random(50);
  for (const auto& [rows, columns] : {std::pair{97u, 203u}, std::pair{300u, 64u}, std::pair{1u, 77u}}) {
    const BitPicture model = RandomBlockPicture(rows, columns, random);
    for (const double degrees : {0.0, 0.05, -0.05, 0.7, -0.7, 3.0, -12.5, 19.9, 45.0, -90.0, 135.0}) {
      const double angle = degrees * 3.141592653589793 / 180;
      TPicture* picture = MakePicture(model);
      ASSERT_EQ(RotateImage(picture, angle), 1);
      EXPECT_EQ(ReadPixels(picture), NearestRotation(model, angle))
          << rows << " x " << columns << " at " << degrees << " degrees";
      FreeTPicture(picture);
    }
  }
}

}  // namespace

}  // namespace cleantool_deskew_rotation_test
