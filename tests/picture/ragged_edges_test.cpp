// The edge smoothing against a pixel-by-pixel model of its rules, and its measure of raggedness.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <utility>
#include <vector>

#include "raster/picture/ragged_edges.h"
#include "raster/picture/scratch_heap.h"
#include "tests/picture/heap_checked_test.h"
#include "tests/support/picture_model.h"

namespace picture_ragged_edges_test {

// Smooths the picture in place when its edges measure ragged, as both callers of the measure do.
int SmoothRaggedEdges(TPicture* picture, EdgeRules rules = EdgeRules::kText) {
  const EdgeSmoothing smoothing = MeasureRaggedEdges(picture, rules);
  return smoothing.ragged ? ApplyEdgeChanges(picture, smoothing.changes) : 1;
}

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

// Lines one pixel wide (Bresenham's) from near the centre of the picture outwards in eight
// directions; with cuts, every seventh pixel but the ends is cut out, and specks of one pixel lie
// along the top edge.
struct ThinLine {
  int x0, y0, x1, y1;
};
constexpr ThinLine kThinLines[] = {{66, 62, 114, 80}, {63, 66, 80, 114}, {57, 66, 40, 114},
                                   {54, 62, 6, 80},   {54, 58, 6, 40},   {57, 54, 40, 6},
                                   {63, 54, 80, 6},   {66, 58, 114, 40}};

BitPicture ModelThinLines(bool cut) {
  BitPicture p(120, 120);
  for (const ThinLine& l : kThinLines) {
    const int dx = std::abs(l.x1 - l.x0), dy = -std::abs(l.y1 - l.y0);
    const int sx = l.x0 < l.x1 ? 1 : -1, sy = l.y0 < l.y1 ? 1 : -1;
    int x = l.x0, y = l.y0, error = dx + dy;
    for (int n = 0;; ++n) {
      const bool end = x == l.x1 && y == l.y1;
      p.set(std::uint32_t(x), std::uint32_t(y), !(cut && n % 7 == 6 && !end));
      if (end) break;
      const int twice = 2 * error;
      if (twice >= dy) error += dy, x += sx;
      if (twice <= dx) error += dx, y += sy;
    }
  }
  for (std::uint32_t x = 5; cut && x < 115; x += 10) {
    p.set(x, 2, 1);
  }
  return p;
}

// The black pixels 8-connected to (x, y).
std::size_t ModelReach(const BitPicture& p, std::uint32_t x, std::uint32_t y) {
  std::vector<std::pair<int, int>> open{{int(x), int(y)}};
  std::vector<std::uint8_t> seen(p.pixels.size(), 0);
  std::size_t reached = 0;
  while (!open.empty()) {
    const auto [px, py] = open.back();
    open.pop_back();
    if (ModelAt(p, px, py) == 0 || seen[std::size_t(py) * p.columns + std::size_t(px)]) continue;
    seen[std::size_t(py) * p.columns + std::size_t(px)] = 1;
    ++reached;
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx) open.push_back({px + dx, py + dy});
  }
  return reached;
}

TEST_F(RaggedEdgesTest, CutLinesOnePixelWideAreJoinedForStrokesAndCleanOnesLeftAlone) {
  TPicture* clean = MakePicture(ModelThinLines(false));
  ASSERT_NE(clean, nullptr);
  EXPECT_FALSE(MeasureRaggedEdges(clean, EdgeRules::kKeepStrokes).ragged);
  FreeTPicture(clean);

  const BitPicture cut = ModelThinLines(true);
  TPicture* p = MakePicture(cut);
  ASSERT_NE(p, nullptr);
  ASSERT_EQ(SmoothRaggedEdges(p, EdgeRules::kKeepStrokes), 1);
  const BitPicture smoothed = ReadPixels(p);
  FreeTPicture(p);
  // Each line is whole from its inner end to its outer end again; the specks are gone.
  for (std::uint32_t x = 0; x < 120; ++x) EXPECT_EQ(smoothed.at(x, 2), 0) << x;
  for (const ThinLine& l : kThinLines) {
    const auto x0 = std::uint32_t(l.x0), y0 = std::uint32_t(l.y0);
    ASSERT_EQ(smoothed.at(x0, y0), 1) << l.x1 << ", " << l.y1;
    EXPECT_EQ(smoothed.at(std::uint32_t(l.x1), std::uint32_t(l.y1)), 1) << l.x1 << ", " << l.y1;
    EXPECT_EQ(ModelReach(smoothed, x0, y0),
              ModelReach(smoothed, std::uint32_t(l.x1), std::uint32_t(l.y1)))
        << l.x1 << ", " << l.y1;
  }
}

// Level and upright lines one pixel wide cut every sixth pixel, the cuts one and two pixels long
// by turns: the pieces between are four and five pixels long, hardly more than specks.
TEST_F(RaggedEdgesTest, TwoPixelCutsAlongARowOrColumnAreJoinedForStrokesOnly) {
  BitPicture cut(120, 120);
  for (std::uint32_t i = 10; i < 110; ++i) {
    const std::uint32_t n = i - 10;
    const bool gap = n % 6 == 5 || (n % 12 == 0 && n > 0);
    cut.set(i, 30, !gap);
    cut.set(60, i, !gap);
    cut.set(i, 90, !gap);
  }
  TPicture* p = MakePicture(cut);
  ASSERT_NE(p, nullptr);
  ASSERT_EQ(SmoothRaggedEdges(p, EdgeRules::kKeepStrokes), 1);
  const BitPicture strokes = ReadPixels(p);
  FreeTPicture(p);
  EXPECT_EQ(ModelReach(strokes, 10, 30), 298u);  // the three lines, crossing twice, all whole
  for (std::uint32_t i = 10; i < 110; ++i) {
    EXPECT_EQ(strokes.at(i, 30), 1) << i;
    EXPECT_EQ(strokes.at(60, i), 1) << i;
  }

  p = MakePicture(cut);
  ASSERT_NE(p, nullptr);
  ASSERT_EQ(SmoothRaggedEdges(p, EdgeRules::kText), 1);
  const BitPicture text = ReadPixels(p);
  FreeTPicture(p);
  EXPECT_EQ(text.at(22, 30), 0);  // the first two-pixel cut stays open
}

}  // namespace ragged_edges_test

}  // namespace picture_ragged_edges_test
