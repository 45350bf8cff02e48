#include "raster/draw/thin_line.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "tests/draw/draw_fixture.h"

namespace draw_thin_line_test {

namespace {

struct LineCase {
  int x1, y1, x2, y2;
  std::vector<std::vector<std::pair<int, int>>> runsByRow;  // rows 0 .. from the first row
  int firstRow;
};

BitPicture DrawLine(std::uint32_t rows, std::uint32_t columns, int x1, int y1, int x2, int y2,
                    int colour = 1) {
  return DrawnOnWhite(rows, columns,
                      [&](TPicture* p) { return DrawThinLineTPicture(p, x1, y1, x2, y2, colour); });
}

// The pixel rule written out per row with floor divisions, independent of the stepping.
PixelSet RulePixels(long long x1, long long y1, long long x2, long long y2) {
  if (y1 > y2) {
    std::swap(x1, x2);
    std::swap(y1, y2);
  }
  PixelSet out;
  long long dy = y2 - y1, adx = std::llabs(x2 - x1), s = x2 >= x1 ? 1 : -1;
  if (dy == 0) {
    for (long long x = std::min(x1, x2); x <= std::max(x1, x2); ++x) out.insert({int(x), int(y1)});
  } else if (adx <= dy) {
    for (long long k = 0; k <= dy; ++k)
      out.insert({int(x1 + s * ((k * adx + dy / 2) / dy)), int(y1 + k)});
  } else {
    long long m = dy + 1, n = adx + 1;
    auto S = [&](long long k) { return (k * n + m / 2) / m; };
    for (long long k = 0; k <= dy; ++k)
      for (long long j = S(k); j < S(k + 1); ++j) out.insert({int(x1 + s * j), int(y1 + k)});
  }
  return out;
}

double DistanceToSegment(double px, double py, double x1, double y1, double x2, double y2) {
  double vx = x2 - x1, vy = y2 - y1, len2 = vx * vx + vy * vy;
  double t = len2 == 0 ? 0 : std::clamp(((px - x1) * vx + (py - y1) * vy) / len2, 0.0, 1.0);
  return std::hypot(px - (x1 + t * vx), py - (y1 + t * vy));
}

}  // namespace

TEST(ThinLine, WorkedExamplesGiveTheirRuns) {
  struct Case {
    int x1, y1, x2, y2;
    std::vector<std::pair<int, std::pair<int, int>>> runs;  // row, first .. last
  };
  const std::vector<Case> cases = {
      {0, 0, 10, 1, {{0, {0, 5}}, {1, {6, 10}}}},
      {10, 0, 0, 1, {{0, {5, 10}}, {1, {0, 4}}}},
      {0, 1, 10, 0, {{0, {5, 10}}, {1, {0, 4}}}},
      {0, 0, 7, 3, {{0, {0, 1}}, {1, {2, 3}}, {2, {4, 5}}, {3, {6, 7}}}},
      {0, 0, 2, 5, {{0, {0, 0}}, {1, {0, 0}}, {2, {1, 1}}, {3, {1, 1}}, {4, {2, 2}}, {5, {2, 2}}}},
      {10, 5, 3, 5, {{5, {3, 10}}}},
      {4, 4, 4, 4, {{4, {4, 4}}}},
      // Runs crossing tile boundaries, and a steep line walking over a tile row boundary.
      {20, 30, 90, 31, {{30, {20, 55}}, {31, {56, 90}}}},
      {33, 30, 31, 33, {{30, {33, 33}}, {31, {32, 32}}, {32, {32, 32}}, {33, {31, 31}}}},
  };
  for (const Case& c : cases) {
    BitPicture drawn = DrawLine(40, 100, c.x1, c.y1, c.x2, c.y2);
    std::size_t expectedCount = 0;
    for (const auto& [row, run] : c.runs) {
      EXPECT_EQ(RowRuns(drawn, row), (std::vector<std::pair<int, int>>{run}))
          << c.x1 << "," << c.y1 << " - " << c.x2 << "," << c.y2 << " row " << row;
      expectedCount += run.second - run.first + 1;
    }
    EXPECT_EQ(drawn.blackCount(), expectedCount);
  }
}

TEST(ThinLine, FollowsThePixelRuleAndCoversTheIdealSegment) {
  std::mt19937 random(11);
  for (int i = 0; i < 400; ++i) {
    int x1 = int(random() % 150), y1 = int(random() % 150);
    int x2 = int(random() % 150), y2 = int(random() % 150);
    if (i % 4 == 0) y2 = std::min(149, y1 + int(random() % 3));  // nearly horizontal
    BitPicture forward = DrawLine(150, 150, x1, y1, x2, y2);
    BitPicture backward = DrawLine(150, 150, x2, y2, x1, y1);
    ASSERT_EQ(forward, backward) << x1 << "," << y1 << " - " << x2 << "," << y2;
    PixelSet pixels = BlackPixels(forward);
    ASSERT_EQ(pixels, RulePixels(x1, y1, x2, y2)) << x1 << "," << y1 << " - " << x2 << "," << y2;
    // One pixel per row for a steep line, one per column for a shallow one.
    std::size_t extent = std::size_t(std::max(std::abs(x2 - x1), std::abs(y2 - y1))) + 1;
    EXPECT_EQ(pixels.size(), extent);
    EXPECT_TRUE(pixels.count({x1, y1}) && pixels.count({x2, y2}));
    // Geometry: every pixel centre lies within one pixel of the segment, and every point of the
    // segment lies within one pixel of a drawn pixel.
    for (const Pixel& p : pixels)
      ASSERT_LE(DistanceToSegment(p.first, p.second, x1, y1, x2, y2), 1.0);
    for (int t = 0; t <= 200; ++t) {
      double px = x1 + (x2 - x1) * t / 200.0, py = y1 + (y2 - y1) * t / 200.0;
      bool near = false;
      for (int ox = -1; ox <= 1 && !near; ++ox)
        for (int oy = -1; oy <= 1 && !near; ++oy)
          near = pixels.count({int(std::lround(px)) + ox, int(std::lround(py)) + oy}) > 0;
      ASSERT_TRUE(near);
    }
  }
}

TEST(ThinLine, LinesReachingOutsideAreCutExactlyAtTheEdge) {
  // The picture is the window (pad .. pad + 79, pad .. pad + 59) of a large one holding the
  // whole line.
  const int pad = 120;
  std::mt19937 random(5);
  for (int i = 0; i < 300; ++i) {
    int x1 = int(random() % 320) - pad, y1 = int(random() % 300) - pad;
    int x2 = int(random() % 320) - pad, y2 = int(random() % 300) - pad;
    BitPicture small = DrawLine(60, 80, x1, y1, x2, y2);
    BitPicture large = DrawLine(60 + 2 * pad, 80 + 2 * pad, x1 + pad, y1 + pad, x2 + pad, y2 + pad);
    BitPicture window(60, 80);
    for (int y = 0; y < 60; ++y)
      for (int x = 0; x < 80; ++x) window.set(x, y, large.at(x + pad, y + pad));
    ASSERT_EQ(small, window) << x1 << "," << y1 << " - " << x2 << "," << y2;
  }
}

TEST(ThinLine, HugeCoordinatesAreDrawnWithoutOverflowOrLongWalks) {
  // Only the rows inside the picture are walked; positions come from exact wide arithmetic.
  const int big = 2000000000;
  BitPicture drawn = DrawLine(64, 64, -big, -big, big, big);
  PixelSet diagonal;
  for (int k = 0; k < 64; ++k) diagonal.insert({k, k});
  EXPECT_EQ(BlackPixels(drawn), diagonal);
  BitPicture steep = DrawLine(64, 64, 10, -big, 11, big);
  PixelSet expected;
  for (int y = 0; y < 64; ++y) expected.insert({11, y});  // the step to column 11 is at row 0
  EXPECT_EQ(BlackPixels(steep), expected);
  BitPicture flat = DrawLine(64, 64, -big, 5, big, 6);
  // The first half of the columns falls on row 5, ending at column 0; row 6 takes the rest.
  EXPECT_EQ(RowRuns(flat, 5), (std::vector<std::pair<int, int>>{{0, 0}}));
  EXPECT_EQ(RowRuns(flat, 6), (std::vector<std::pair<int, int>>{{1, 63}}));
  EXPECT_EQ(flat.blackCount(), 64u);
  EXPECT_EQ(DrawLine(64, 64, -big, 70, big, 90).blackCount(), 0u);
}

TEST(ThinLine, WhiteOverBlackUndoesTheLineAndUniformSlotsAreRespected) {
  std::mt19937 random(3);
  for (int i = 0; i < 60; ++i) {
    int x1 = int(random() % 140) - 20, y1 = int(random() % 140) - 20;
    int x2 = int(random() % 140) - 20, y2 = int(random() % 140) - 20;
    TPicture* picture = AllocTPicture(100, 100);
    ASSERT_EQ(DrawThinLineTPicture(picture, x1, y1, x2, y2, 1), 1);
    ASSERT_EQ(DrawThinLineTPicture(picture, x1, y1, x2, y2, 0), 1);
    EXPECT_EQ(ReadPixels(picture).blackCount(), 0u);
    FreeTPicture(picture);
  }
  // Black on a black picture takes no tile; white on it cuts exactly the line's pixels.
  BitPicture black(64, 64);
  std::fill(black.pixels.begin(), black.pixels.end(), 1);
  TPicture* picture = MakePicture(black);
  ASSERT_EQ(DrawThinLineTPicture(picture, 0, 0, 63, 40, 1), 1);
  EXPECT_EQ(CountSlots(picture).tiles, 0u);
  ASSERT_EQ(DrawThinLineTPicture(picture, 0, 0, 63, 40, 0), 1);
  BitPicture cut = ReadPixels(picture);
  EXPECT_EQ(BlackPixels(Not(cut)), RulePixels(0, 0, 63, 40));
  FreeTPicture(picture);
  // A line inside one tile materialises that tile only.
  picture = AllocTPicture(100, 100);
  ASSERT_EQ(DrawThinLineTPicture(picture, 40, 40, 60, 50, 1), 1);
  EXPECT_EQ(CountSlots(picture).tiles, 1u);
  FreeTPicture(picture);
}

TEST(ThinLine, RefusedWhileRecording) {
  ExpectRefusedWhileRecording("DrawThinLineTPicture",
                              [](TPicture* p) { return DrawThinLineTPicture(p, 1, 2, 80, 90, 1); });
  ExpectRefusedWhileRecording("DrawThinLineTPicture", [](TPicture* p) {
    return DrawThinLineTPicture(p, -5, 2, 200, 2, 0);
  });
}

}  // namespace draw_thin_line_test
