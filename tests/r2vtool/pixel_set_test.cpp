// The flood fills' pixel set answers as a standard set does: across its growth, for pixels a
// column or row outside the picture (keys below zero), and for keys that share their low bits.
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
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

}  // namespace

}  // namespace r2vtool_pixel_set_test
