// The edge smoothing keeps two ragged strokes running side by side a few pixels apart as two
// strokes: pixels flipped into the white between them are not grown into bridges, while the
// holes of one stroke are still filled.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>
#include <vector>

#include "raster/picture/ragged_edges.h"
#include "raster/picture/scratch_heap.h"
#include "tests/picture/heap_checked_test.h"
#include "tests/support/picture_model.h"

namespace picture_close_strokes_apart_test {

constexpr int kSize = 160;

// A pair of strokes and which stroke each pixel of its clean drawing belongs to: 1 and 2 the two
// strokes, 0 the white between them, -1 anything else. The last 6 px of the white at either end
// are left out: there it opens onto the page, and a cap joining the two ends is no channel.
struct Pair {
  BitPicture pixels{kSize, kSize};
  std::vector<int> owner = std::vector<int>(kSize * kSize, -1);
  int At(int x, int y) const {
    if (x < 0 || y < 0 || x >= kSize || y >= kSize) return 0;
    return pixels.at(std::uint32_t(x), std::uint32_t(y));
  }
  int Owner(int x, int y) const {
    return x < 0 || y < 0 || x >= kSize || y >= kSize ? -1 : owner[y * kSize + x];
  }
};

// Two strokes width px wide and 3 px apart, 120 px long through the centre at the angle given.
// Their outer edges are scanned (pixels on either side of them flip at random, enough for the
// picture to measure ragged; a stroke one pixel wide only grows); into the white between them
// single pixels are flipped every 8 px along, beside one stroke, beside the other, or beside
// both facing each other, by turns.
Pair PairWithFlippedGap(double width, double degrees, unsigned seed) {
  const double a = degrees * std::numbers::pi / 180, ux = std::cos(a), uy = -std::sin(a);
  const double c = kSize / 2 + 0.25, off = (width + 3) / 2;
  Pair pair;
  std::vector<double> along(kSize * kSize), across(kSize * kSize);
  for (int y = 0; y < kSize; ++y) {
    for (int x = 0; x < kSize; ++x) {
      const int i = y * kSize + x;
      along[i] = (x + 0.5 - c) * ux + (y + 0.5 - c) * uy;
      across[i] = -(x + 0.5 - c) * uy + (y + 0.5 - c) * ux;
      if (std::fabs(along[i]) > 60) continue;
      const bool one = std::fabs(across[i] - off) <= width / 2;
      const bool two = std::fabs(across[i] + off) <= width / 2;
      pair.pixels.set(std::uint32_t(x), std::uint32_t(y), one || two);
      pair.owner[i] = one                                                     ? 1
                      : two                                                   ? 2
                      : std::fabs(across[i]) < off && std::fabs(along[i]) < 54 ? 0
                                                                              : -1;
    }
  }
  auto beside = [&](int x, int y, int stroke) {
    return pair.Owner(x - 1, y) == stroke || pair.Owner(x + 1, y) == stroke ||
           pair.Owner(x, y - 1) == stroke || pair.Owner(x, y + 1) == stroke;
  };
  std::mt19937 random(seed);
  std::bernoulli_distribution bump(0.3);
  BitPicture out = pair.pixels;
  for (int y = 0; y < kSize; ++y) {
    for (int x = 0; x < kSize; ++x) {
      const int i = y * kSize + x;
      if (pair.owner[i] == -1 && (beside(x, y, 1) || beside(x, y, 2)) && bump(random))
        out.set(std::uint32_t(x), std::uint32_t(y), 1);
      if (pair.owner[i] > 0 && width > 1 && beside(x, y, -1) && !beside(x, y, 0) && bump(random))
        out.set(std::uint32_t(x), std::uint32_t(y), 0);
      if (pair.owner[i] != 0) continue;
      const int k = int(std::floor(along[i]));
      if (((k % 8) + 8) % 8 != 0) continue;
      const int turn = ((k / 8) % 3 + 3) % 3;  // 0 beside one, 1 beside the other, 2 both
      if ((turn != 1 && beside(x, y, 1)) || (turn != 0 && beside(x, y, 2)))
        out.set(std::uint32_t(x), std::uint32_t(y), 1);
    }
  }
  pair.pixels = out;
  return pair;
}

// Black pixels in the white between the strokes, in 8-connected groups, that touch both strokes.
int Bridges(const Pair& pair) {
  std::vector<char> seen(pair.owner.size(), 0);
  int bridges = 0;
  for (int start = 0; start < kSize * kSize; ++start) {
    if (pair.owner[start] != 0 || seen[start] || !pair.At(start % kSize, start / kSize)) continue;
    std::vector<int> stack{start};
    seen[start] = 1;
    int touches = 0;
    while (!stack.empty()) {
      const int i = stack.back();
      stack.pop_back();
      for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
          const int x = i % kSize + dx, y = i / kSize + dy;
          if (!pair.At(x, y)) continue;
          const int owner = pair.Owner(x, y);
          if (owner > 0) touches |= owner;
          const int j = y * kSize + x;
          if (owner == 0 && !seen[j]) seen[j] = 1, stack.push_back(j);
        }
      }
    }
    bridges += touches == 3;
  }
  return bridges;
}

// The picture smoothed as conversion smooths it; written is 0 when it did not measure ragged.
BitPicture Smoothed(const BitPicture& pixels, int& written) {
  TPicture* picture = MakePicture(pixels);
  if (picture == nullptr) return pixels;
  const EdgeSmoothing smoothing = MeasureRaggedEdges(picture, EdgeRules::kKeepStrokes);
  written = smoothing.ragged ? ApplyEdgeChanges(picture, smoothing.changes) : 0;
  BitPicture out = ReadPixels(picture);
  FreeTPicture(picture);
  return out;
}

class CloseStrokesApartTest : public HeapCheckedTest {
 protected:
  RastScratchScope scratch_;
};

// A pixel flipped beside one stroke leaves a cut two pixels long to the other, and one flipped
// beside each a cut of one pixel: neither is a stroke's cut.
TEST_F(CloseStrokesApartTest, PixelsFlippedIntoTheGapDoNotBridgeIt) {
  int smoothed = 0;
  for (const double width : {1.0, 2.0, 3.0, 4.0}) {
    for (const double degrees : {0.0, 45.0, 90.0, 135.0}) {
      Pair pair = PairWithFlippedGap(width, degrees, unsigned(width * 1000 + degrees));
      ASSERT_EQ(Bridges(pair), 0) << "the fixture's strokes touch";
      int written = 0;
      pair.pixels = Smoothed(pair.pixels, written);
      if (written == 0) continue;  // measured clean: left as it was
      ++smoothed;
      EXPECT_EQ(Bridges(pair), 0) << width << " px at " << degrees;
    }
  }
  EXPECT_GE(smoothed, 14);
}

// A pinhole and a hole two pixels long inside a bar 6 px wide, 3 px from a second bar, are
// filled all the same.
TEST_F(CloseStrokesApartTest, HolesInsideAWideStrokeAreStillFilled) {
  Pair pair = PairWithFlippedGap(6, 0, 7);
  const int y = kSize / 2 - 5;  // the middle row of the upper bar
  ASSERT_EQ(pair.Owner(40, y), 2);
  for (const int x : {40, 70, 71, 100}) pair.pixels.set(std::uint32_t(x), std::uint32_t(y), 0);
  int written = 0;
  const BitPicture smoothed = Smoothed(pair.pixels, written);
  ASSERT_EQ(written, 1);
  for (const int x : {40, 70, 71, 100})
    EXPECT_EQ(smoothed.at(std::uint32_t(x), std::uint32_t(y)), 1) << x;
}

}  // namespace picture_close_strokes_apart_test
