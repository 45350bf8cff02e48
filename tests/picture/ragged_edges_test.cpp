// The edge smoothing against a pixel-by-pixel model of its rules, and its measure of raggedness.
#include <gtest/gtest.h>

#include <random>

#include "raster/picture/ragged_edges.h"
#include "raster/rastedit/scratch_heap.h"
#include "tests/picture/heap_checked_test.h"
#include "tests/support/picture_model.h"

namespace ragged_edges_test {

int ModelAt(const BitPicture& p, int x, int y) {
  if (x < 0 || y < 0 || x >= int(p.columns) || y >= int(p.rows)) return 0;
  return p.at(std::uint32_t(x), std::uint32_t(y));
}
int ModelBeside(const BitPicture& p, int x, int y) {
  return ModelAt(p, x - 1, y) + ModelAt(p, x + 1, y) + ModelAt(p, x, y - 1) + ModelAt(p, x, y + 1);
}

// Notches and one-pixel cuts filled, then pixels with at most one black pixel beside them cleared.
BitPicture ModelSmoothed(const BitPicture& p) {
  BitPicture filled = p;
  for (int y = 0; y < int(p.rows); ++y) {
    for (int x = 0; x < int(p.columns); ++x) {
      const bool between = ModelAt(p, x, y - 1) + ModelAt(p, x, y + 1) == 2 ||
                           ModelAt(p, x - 1, y) + ModelAt(p, x + 1, y) == 2;
      if (ModelBeside(p, x, y) >= 3 || between) filled.set(std::uint32_t(x), std::uint32_t(y), 1);
    }
  }
  BitPicture out = filled;
  for (int y = 0; y < int(p.rows); ++y) {
    for (int x = 0; x < int(p.columns); ++x) {
      if (ModelBeside(filled, x, y) < 2) out.set(std::uint32_t(x), std::uint32_t(y), 0);
    }
  }
  return out;
}

// Thick bars and a disc, optionally with every edge pixel flipped at random.
BitPicture ModelStrokes(std::uint32_t rows, std::uint32_t columns, double flip, unsigned seed) {
  BitPicture p(rows, columns);
  for (std::uint32_t y = 0; y < rows; ++y) {
    for (std::uint32_t x = 0; x < columns; ++x) {
      const double dx = double(x) - 70, dy = double(y) - 50;
      const bool bar = (y % 23 < 6 && x > 5 && x + 5 < columns) || (x % 31 < 4 && y > 3);
      p.set(x, y, bar || dx * dx + dy * dy < 400);
    }
  }
  std::mt19937 random(seed);
  std::bernoulli_distribution flipped(flip);
  BitPicture out = p;
  for (int y = 0; y < int(rows); ++y) {
    for (int x = 0; x < int(columns); ++x) {
      const int c = ModelAt(p, x, y);
      const bool edge = ModelAt(p, x - 1, y) != c || ModelAt(p, x + 1, y) != c ||
                        ModelAt(p, x, y - 1) != c || ModelAt(p, x, y + 1) != c;
      if (edge && flipped(random)) out.set(std::uint32_t(x), std::uint32_t(y), !c);
    }
  }
  return out;
}

class RaggedEdgesTest : public HeapCheckedTest {
 protected:
  RastScratchScope scratch_;
};

TEST_F(RaggedEdgesTest, RaggedPicturesAreSmoothedAsThePixelRulesSay) {
  // Widths across word and tile boundaries.
  for (const std::uint32_t columns : {33u, 64u, 95u, 130u}) {
    for (unsigned seed = 1; seed <= 3; ++seed) {
      const BitPicture model = ModelStrokes(90, columns, 0.15, seed);
      TPicture* p = MakePicture(model);
      ASSERT_NE(p, nullptr);
      const EdgeSmoothing smoothing = MeasureRaggedEdges(p);
      EXPECT_TRUE(smoothing.ragged) << columns << " columns, seed " << seed;
      ASSERT_EQ(ApplyEdgeChanges(p, smoothing.changes), 1);
      EXPECT_EQ(ReadPixels(p), ModelSmoothed(model)) << columns << " columns, seed " << seed;
      FreeTPicture(p);
    }
  }
}

TEST_F(RaggedEdgesTest, CleanPicturesAreLeftAlone) {
  const BitPicture model = ModelStrokes(90, 130, 0, 1);
  TPicture* p = MakePicture(model);
  ASSERT_NE(p, nullptr);
  const EdgeSmoothing smoothing = MeasureRaggedEdges(p);
  EXPECT_FALSE(smoothing.ragged);
  EXPECT_TRUE(smoothing.changes.empty());
  ASSERT_EQ(SmoothRaggedEdges(p), 1);
  EXPECT_EQ(ReadPixels(p), model);
  FreeTPicture(p);
}

}  // namespace ragged_edges_test
