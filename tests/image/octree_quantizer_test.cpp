// The octree colour quantizer against a model of its own: leaves and inner nodes kept as flat
// maps keyed by their branch paths (no pointer tree), reduced by the same rule (the deepest,
// most recently created inner node), read in path order. Fixed cases pin the averaging,
// truncation, alpha and depth rules by hand; a photograph is quantized next to ImageMagick.
#include "image/octree_quantizer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <random>
#include <set>
#include <vector>

#include "image/colour_nearest.h"
#include "tests/image/colour_test_pictures.h"

namespace image_octree_quantizer_test {

namespace {

struct Rgba {
  std::uint8_t r, g, b, a;
};

class QuantizerModel {
 public:
  QuantizerModel(int requested, unsigned bits)
      : requested_(unsigned(requested)), bits_(std::min(bits, 8u)),
        limit_(std::max(unsigned(requested), 16u)) {}

  void add(const Rgba& c) {
    std::vector<int> path;
    for (unsigned level = 0;; ++level) {
      if (auto leaf = leaves_.find(path); leaf != leaves_.end()) {
        Sums& s = leaf->second;
        s.n += 1, s.r += c.r, s.g += c.g, s.b += c.b, s.a += c.a;
        break;
      }
      if (level == bits_) {
        leaves_[path] = {1, c.r, c.g, c.b, c.a};
        break;
      }
      if (!inner_.count(path)) inner_[path] = serial_++;
      const int bit = 7 - int(level);
      path.push_back(((c.r >> bit) & 1) * 4 + ((c.g >> bit) & 1) * 2 + ((c.b >> bit) & 1));
    }
    while (leaves_.size() > limit_) reduce();
  }

  std::vector<QuantizerColor> table() const {
    std::vector<std::pair<QuantizerColor, std::uint64_t>> leaves;
    for (const auto& [path, s] : leaves_)
      leaves.push_back({{std::uint8_t(s.b / s.n), std::uint8_t(s.g / s.n), std::uint8_t(s.r / s.n),
                         std::uint8_t(s.a / s.n)},
                        s.n});
    std::vector<QuantizerColor> out;
    if (requested_ >= 16 || leaves.size() <= requested_) {
      for (std::size_t i = 0; i < leaves.size() && i < requested_; ++i) out.push_back(leaves[i].first);
      return out;
    }
    for (std::size_t i = 0; i < requested_; ++i) {
      std::uint64_t r = 0, g = 0, b = 0, a = 0, n = 0;
      for (std::size_t k = i * leaves.size() / requested_; k < (i + 1) * leaves.size() / requested_; ++k) {
        const auto& [c, count] = leaves[k];
        r += c.red * count, g += c.green * count, b += c.blue * count, a += c.alpha * count;
        n += count;
      }
      out.push_back({std::uint8_t(b / n), std::uint8_t(g / n), std::uint8_t(r / n), std::uint8_t(a / n)});
    }
    return out;
  }

  std::size_t leafCount() const { return leaves_.size(); }

 private:
  struct Sums {
    std::uint64_t n, r, g, b, a;
  };
  void reduce() {
    // The deepest inner node still there; among those, the one made last.
    auto chosen = inner_.end();
    for (auto it = inner_.begin(); it != inner_.end(); ++it) {
      if (chosen == inner_.end() || it->first.size() > chosen->first.size() ||
          (it->first.size() == chosen->first.size() && it->second > chosen->second))
        chosen = it;
    }
    const std::vector<int> prefix = chosen->first;
    Sums merged{};
    for (auto it = leaves_.begin(); it != leaves_.end();) {
      if (it->first.size() > prefix.size() && std::equal(prefix.begin(), prefix.end(), it->first.begin())) {
        merged.n += it->second.n, merged.r += it->second.r, merged.g += it->second.g;
        merged.b += it->second.b, merged.a += it->second.a;
        it = leaves_.erase(it);
      } else {
        ++it;
      }
    }
    inner_.erase(chosen);
    leaves_[prefix] = merged;
  }

  unsigned requested_, bits_, limit_;
  std::map<std::vector<int>, Sums> leaves_;
  std::map<std::vector<int>, std::uint64_t> inner_;
  std::uint64_t serial_ = 0;
};

std::vector<QuantizerColor> TableOf(const CQuantizer& quantizer, int requested) {
  std::vector<QuantizerColor> table(std::size_t(std::max(requested, 16)));
  table.resize(quantizer.GetColorTable(table.data()));
  return table;
}

QuantizerColor Bgra(int r, int g, int b, int a = 255) {
  return {std::uint8_t(b), std::uint8_t(g), std::uint8_t(r), std::uint8_t(a)};
}

// Colours in a few tight clusters with scattered outliers, so that reductions happen at many
// depths; or spread evenly over the cube.
std::vector<Rgba> Colours(std::uint32_t seed, int count, bool clustered) {
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> byte(0, 255), noise(-6, 6), pick(0, 7);
  std::vector<Rgba> centres;
  for (int i = 0; i < 8; ++i)
    centres.push_back({std::uint8_t(byte(random)), std::uint8_t(byte(random)),
                       std::uint8_t(byte(random)), 255});
  auto clamp = [](int v) { return std::uint8_t(std::clamp(v, 0, 255)); };
  std::vector<Rgba> colours;
  for (int i = 0; i < count; ++i) {
    if (clustered && i % 10 != 0) {
      const Rgba& c = centres[std::size_t(pick(random))];
      colours.push_back({clamp(c.r + noise(random)), clamp(c.g + noise(random)),
                         clamp(c.b + noise(random)), std::uint8_t(byte(random))});
    } else {
      colours.push_back({std::uint8_t(byte(random)), std::uint8_t(byte(random)),
                         std::uint8_t(byte(random)), std::uint8_t(byte(random))});
    }
  }
  return colours;
}

TEST(OctreeQuantizer, AgreesWithTheModelOnLeavesAndTable) {
  for (bool clustered : {false, true}) {
    for (unsigned bits : {0u, 1u, 3u, 5u, 8u, 9u}) {
      for (int requested : {2, 3, 7, 15, 16, 17, 64, 256}) {
        SCOPED_TRACE(testing::Message() << "clustered " << clustered << " bits " << bits
                                        << " requested " << requested);
        CQuantizer quantizer(requested, bits);
        QuantizerModel model(requested, bits);
        for (const Rgba& c : Colours(bits * 1000 + unsigned(requested), 3000, clustered)) {
          quantizer.AddColor(c.r, c.g, c.b, c.a);
          model.add(c);
          ASSERT_EQ(quantizer.LeafCount(), model.leafCount());
        }
        EXPECT_LE(quantizer.LeafCount(), std::max(16u, unsigned(requested)));
        EXPECT_EQ(TableOf(quantizer, requested), model.table());
      }
    }
  }
}

TEST(OctreeQuantizer, KeepsEveryDistinctColourWhenThereIsRoom) {
  std::set<std::uint32_t> inserted;
  CQuantizer quantizer(256, 8);
  std::mt19937 random(7);
  while (inserted.size() < 100) {
    const std::uint32_t word = random() & 0xFFFFFF;
    inserted.insert(word);
    // Each colour twice: repeats add to their own leaf.
    for (int repeat = 0; repeat < 2; ++repeat)
      quantizer.AddColor(std::uint8_t(word >> 16), std::uint8_t(word >> 8), std::uint8_t(word), 255);
  }
  const std::vector<QuantizerColor> table = TableOf(quantizer, 256);
  ASSERT_EQ(table.size(), 100u);
  std::set<std::uint32_t> found;
  for (const QuantizerColor& c : table) {
    found.insert(std::uint32_t(c.red) << 16 | std::uint32_t(c.green) << 8 | c.blue);
    EXPECT_EQ(c.alpha, 255);
  }
  EXPECT_EQ(found, inserted);
}

TEST(OctreeQuantizer, FewColoursAreWeightedAveragesOfNeighbouringLeaves) {
  // Sixteen reds 16 k apart, colour k given k + 1 times: sixteen leaves in red order, no
  // reduction; the table then merges runs of them.
  CQuantizer two(2, 8), three(3, 8);
  for (int k = 0; k < 16; ++k) {
    for (int n = 0; n <= k; ++n) {
      two.AddColor(std::uint8_t(16 * k), 0, 0, 255);
      three.AddColor(std::uint8_t(16 * k), 0, 0, 255);
    }
  }
  EXPECT_EQ(two.LeafCount(), 16u) << "fewer than 16 colours still keep 16 leaves";
  // Leaves 0-7: 16 x (sum k (k + 1)) / (sum (k + 1)) = 16 x 168 / 36 = 74.67; leaves 8-15:
  // 16 x 1192 / 100 = 190.72.
  EXPECT_EQ(TableOf(two, 2), (std::vector{Bgra(74, 0, 0), Bgra(190, 0, 0)}));
  // Runs 0-4, 5-9, 10-15: 16 x 40 / 15, 16 x 290 / 40, 16 x 1030 / 81.
  EXPECT_EQ(TableOf(three, 3), (std::vector{Bgra(42, 0, 0), Bgra(116, 0, 0), Bgra(203, 0, 0)}));
}

TEST(OctreeQuantizer, ReductionMergesTheLastDeepestNodeWithTruncatedAverages) {
  CQuantizer quantizer(16, 8);
  // Fifteen colours far apart, then two that share every branch but the last.
  for (int k = 0; k < 15; ++k) quantizer.AddColor(std::uint8_t(17 * k), std::uint8_t(255 - 17 * k), 128, 255);
  quantizer.AddColor(10, 20, 30, 255);
  EXPECT_EQ(quantizer.LeafCount(), 16u);
  quantizer.AddColor(11, 21, 31, 255);
  EXPECT_EQ(quantizer.LeafCount(), 16u) << "the seventeenth leaf is merged at once";
  const std::vector<QuantizerColor> table = TableOf(quantizer, 16);
  EXPECT_EQ(std::count(table.begin(), table.end(), Bgra(10, 20, 30)), 1) << "(21/2, 41/2, 61/2)";
  for (int k = 0; k < 15; ++k)
    EXPECT_EQ(std::count(table.begin(), table.end(), Bgra(17 * k, 255 - 17 * k, 128)), 1);
}

TEST(OctreeQuantizer, AlphaAndDepthRules) {
  CQuantizer alpha(16, 8);
  alpha.AddColor(1, 2, 3, 100);
  alpha.AddColor(1, 2, 3, 201);
  EXPECT_EQ(alpha.LeafCount(), 1u) << "alpha never chooses a branch";
  EXPECT_EQ(TableOf(alpha, 16), std::vector{Bgra(1, 2, 3, 150)});

  CQuantizer flat(16, 0);
  flat.AddColor(0, 0, 0, 255);
  flat.AddColor(255, 100, 7, 255);
  flat.AddColor(30, 60, 90, 0);
  EXPECT_EQ(flat.LeafCount(), 1u) << "no colour bits: one leaf at the root";
  EXPECT_EQ(TableOf(flat, 16), std::vector{Bgra(95, 53, 32, 170)});

  CQuantizer empty(4, 8);
  EXPECT_TRUE(TableOf(empty, 4).empty());
}

// A photograph (ImageMagick's built-in rose) quantized to N colours and mapped to its nearest
// colours, next to ImageMagick's "+dither -colors N" of the same file: at most N colours, and a
// mean colour error close to ImageMagick's.
TEST(OctreeQuantizer, PhotographComparesWithImageMagick) {
  const ColourPicture rose = ReadPpm(ColourFixturePath("rose.ppm"));
  ASSERT_EQ(rose.pixels.size(), 70u * 46u);
  for (int n : {4, 16, 64}) {
    SCOPED_TRACE(n);
    const ColourPicture reference = ReadPpm(ColourFixturePath("rose_colors" + std::to_string(n) + ".ppm"));
    ASSERT_EQ(reference.pixels.size(), rose.pixels.size());
    CQuantizer quantizer(n, 8);
    for (const Ztil::RgbColor& c : rose.pixels) quantizer.AddColor(c.red, c.green, c.blue, c.alpha);
    const std::vector<QuantizerColor> table = TableOf(quantizer, n);
    EXPECT_LE(table.size(), std::size_t(n));
    ColourPicture reduced = rose;
    std::set<std::uint32_t> used;
    for (Ztil::RgbColor& c : reduced.pixels) {
      used.insert(std::uint32_t(NearestPaletteColor(c, table.data(), int(table.size()))));
    }
    EXPECT_LE(used.size(), std::size_t(n));
    const double ours = MeanColourError(rose, reduced);
    const double theirs = MeanColourError(rose, reference);
    RecordProperty("error" + std::to_string(n), std::to_string(ours) + " vs " + std::to_string(theirs));
    EXPECT_LT(ours, theirs * 1.5) << "ours " << ours << ", ImageMagick " << theirs;
  }
}

}  // namespace

}  // namespace image_octree_quantizer_test
