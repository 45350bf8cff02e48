// The flood fills' pixel set answers as a standard set does: across its growth, for pixels a
// column or row outside the picture (keys below zero), for keys that share their low bits, and
// along floods that wander over a page, across the blocks it keeps its pixels in.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <set>
#include <unordered_set>
#include <vector>

#include "raster/r2vtool/pixel_set.h"

namespace r2vtool_pixel_set_test {

namespace {

std::int64_t Key(std::int64_t x, std::int64_t y) { return (y << 32) + x; }

TEST(PixelSetTest, AnswersAsAStandardSetThroughItsGrowth) {
  std::vector<std::int64_t> keys;
  // A block of pixels with its rim one outside the picture, rows far apart (the same low 32 bits
  // row after row), and each key asked for twice.
  for (std::int64_t y = -1; y < 150; ++y) {
    for (std::int64_t x = -1; x < 150; ++x) keys.push_back(Key(x, y));
  }
  for (std::int64_t y = 0; y < 4096; y += 64) keys.push_back(Key(7, y));
  R2vPixelSet set;
  std::set<std::int64_t> oracle;
  for (int pass = 0; pass < 2; ++pass) {
    for (std::size_t i = 0; i < keys.size(); i += 3) {
      const std::int64_t key = keys[i];
      ASSERT_EQ(set.Contains(key), oracle.count(key) == 1) << "key " << key;
      ASSERT_EQ(set.Insert(key), oracle.insert(key).second) << "key " << key;
      ASSERT_TRUE(set.Contains(key));
    }
    // Every other key, in or not, after the set grew.
    for (const std::int64_t key : keys) ASSERT_EQ(set.Contains(key), oracle.count(key) == 1);
    for (std::size_t i = 1; i < keys.size(); i += 3) keys[i - 1] = keys[i];
  }
  EXPECT_FALSE(R2vPixelSet{}.Contains(Key(0, 0)));
}

// Random walks as floods take them, a step to a 4-neighbour at a time, some starting at the
// picture's corner and edges so that they cross into the row and column outside it, others far
// out on a large page; each pixel is asked about before and after it goes in.
TEST(PixelSetTest, AnswersAsAStandardSetAlongWanderingFloods) {
  std::mt19937 random(20261217);
  const std::int64_t starts[][2] = {{0, 0}, {5000, 0}, {0, 7000}, {13599, 17599}, {6800, 8800}};
  for (const auto& start : starts) {
    R2vPixelSet set;
    std::unordered_set<std::int64_t> oracle;
    std::int64_t x = start[0], y = start[1];
    for (int step = 0; step < 200000; ++step) {
      const int way = int(random() % 4);
      x += way == 0 ? 1 : way == 1 ? -1 : 0;
      y += way == 2 ? 1 : way == 3 ? -1 : 0;
      x = std::max<std::int64_t>(-1, x), y = std::max<std::int64_t>(-1, y);
      const std::int64_t key = Key(x, y);
      ASSERT_EQ(set.Contains(key), oracle.count(key) == 1) << x << ", " << y;
      ASSERT_EQ(set.Insert(key), oracle.insert(key).second) << x << ", " << y;
      // A pixel beside the walk, in or not.
      const std::int64_t beside = Key(x + 3, y - 2);
      ASSERT_EQ(set.Contains(beside), oracle.count(beside) == 1) << x + 3 << ", " << y - 2;
    }
    for (const std::int64_t key : oracle) ASSERT_TRUE(set.Contains(key));
  }
}

}  // namespace

}  // namespace r2vtool_pixel_set_test
