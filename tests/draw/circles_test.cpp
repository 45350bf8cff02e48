#include "raster/draw/circles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "tests/draw/draw_fixture.h"

namespace draw_circles_test {

namespace {

constexpr int kSide = 160, kCentre = 80;

BitPicture Filled(int r, int side = kSide, int cx = kCentre, int cy = kCentre) {
  return DrawnOnWhite(side, side,
                      [&](TPicture* p) { return DrawFilledCircleTPicture(p, cx, cy, r, 1); });
}
BitPicture Outline(int r, int side = kSide, int cx = kCentre, int cy = kCentre) {
  return DrawnOnWhite(side, side,
                      [&](TPicture* p) { return DrawCircleOutlineTPicture(p, cx, cy, r, 1); });
}
BitPicture Ring(int r, int w, int side = kSide, int cx = kCentre, int cy = kCentre) {
  return DrawnOnWhite(side, side,
                      [&](TPicture* p) { return DrawCircleTPicture(p, cx, cy, r, w, 1); });
}

// The pixels of a filled picture that have a 4-neighbour outside it.
BitPicture Border(const BitPicture& filled) {
  BitPicture out(filled.rows, filled.columns);
  auto at = [&](int x, int y) {
    return x >= 0 && y >= 0 && x < int(filled.columns) && y < int(filled.rows) && filled.at(x, y);
  };
  for (int y = 0; y < int(filled.rows); ++y)
    for (int x = 0; x < int(filled.columns); ++x)
      out.set(x, y, at(x, y) && !(at(x - 1, y) && at(x + 1, y) && at(x, y - 1) && at(x, y + 1)));
  return out;
}

// The ring's closed form: with a = max(|u|, |v|) and b = min(|u|, |v|), a pixel lies within a
// walked circle of radius R when a x a - a + b x b <= R x R + 1.
bool WithinWalkedCircle(int u, int v, long long radius) {
  long long a = std::max(std::abs(u), std::abs(v)), b = std::min(std::abs(u), std::abs(v));
  return a * a - a + b * b <= radius * radius + 1;
}

int HalfWidth(const BitPicture& picture, int row) {
  auto runs = RowRuns(picture, row);
  EXPECT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs[0].first + runs[0].second, 2 * kCentre);
  return kCentre - runs[0].first;
}

}  // namespace

TEST(Circles, SmallRadiiGiveTheirPixelCounts) {
  const std::size_t filled[] = {1, 5, 21, 45};
  const std::size_t outline[] = {1, 4, 12, 20};
  for (int r = 0; r <= 3; ++r) {
    EXPECT_EQ(Filled(r).blackCount(), filled[r]) << r;
    EXPECT_EQ(Outline(r).blackCount(), outline[r]) << r;
  }
  EXPECT_EQ(BlackPixels(Filled(0)), (PixelSet{{kCentre, kCentre}}));
  EXPECT_EQ(BlackPixels(Outline(0)), (PixelSet{{kCentre, kCentre}}));
  const PixelSet neighbours = {{kCentre - 1, kCentre},
                               {kCentre + 1, kCentre},
                               {kCentre, kCentre - 1},
                               {kCentre, kCentre + 1}};
  EXPECT_EQ(BlackPixels(Outline(1)), neighbours);
  PixelSet plus = neighbours;
  plus.insert({kCentre, kCentre});
  EXPECT_EQ(BlackPixels(Filled(1)), plus);
  BitPicture two = Filled(2);
  const int widths[] = {1, 2, 2, 2, 1};
  for (int k = 0; k < 5; ++k) EXPECT_EQ(HalfWidth(two, kCentre - 2 + k), widths[k]);
}

TEST(Circles, RadiusEighteenLeavesItsDiagonalCornersWhite) {
  BitPicture disc = Filled(18);
  EXPECT_EQ(HalfWidth(disc, kCentre + 12), 13);
  EXPECT_EQ(HalfWidth(disc, kCentre - 12), 13);
  EXPECT_EQ(HalfWidth(disc, kCentre + 13), 12);
  EXPECT_EQ(HalfWidth(disc, kCentre - 13), 12);
  for (int sx : {-13, 13})
    for (int sy : {-13, 13}) EXPECT_EQ(disc.at(kCentre + sx, kCentre + sy), 0);
}

TEST(Circles, FilledCirclesCoverTheIdealDiscAndOutlinesAreTheirBorder) {
  for (int r = 0; r <= 75; ++r) {
    BitPicture disc = Filled(r);
    std::size_t count = 0;
    for (int y = 0; y < kSide; ++y) {
      for (int x = 0; x < kSide; ++x) {
        const double d = std::hypot(x - kCentre, y - kCentre);
        const int v = disc.at(x, y);
        count += v;
        // Every pixel lies within one pixel of the ideal disc, and every pixel deeper than one
        // pixel inside it is set.
        if (v) {
          ASSERT_LE(d, r + 1.0) << r << ": " << x << "," << y;
        }
        if (d <= r - 1.0) {
          ASSERT_EQ(v, 1) << r << ": " << x << "," << y;
        }
        // Eight-fold symmetry.
        const int u = x - kCentre, w = y - kCentre;
        if (x == 0 || y == 0) continue;
        ASSERT_EQ(v, disc.at(kCentre + w, kCentre + u));
        ASSERT_EQ(v, disc.at(kCentre - u, kCentre + w));
        ASSERT_EQ(v, disc.at(kCentre + u, kCentre - w));
      }
    }
    EXPECT_LE(std::fabs(double(count) - M_PI * r * r), 2 * M_PI * r + 1) << r;
    ASSERT_EQ(Outline(r), Border(disc)) << r;
  }
}

TEST(Circles, RingsFollowTheirClosedForm) {
  for (int r = 3; r <= 60; ++r) {
    for (int w = 1; w <= 9; ++w) {
      const int ri = r - w / 2 - 1, ro = ri + w;
      if (ri < 2 || kCentre + ro >= kSide) continue;
      BitPicture ring = Ring(r, w);
      for (int y = 0; y < kSide; ++y) {
        for (int x = 0; x < kSide; ++x) {
          const int u = x - kCentre, v = y - kCentre;
          const bool expected = WithinWalkedCircle(u, v, ro) && !WithinWalkedCircle(u, v, ri);
          ASSERT_EQ(ring.at(x, y), expected ? 1 : 0)
              << "r " << r << " w " << w << " at " << u << "," << v;
        }
      }
    }
  }
  // Radius 10: width 3 covers the radii 9 .. 11, width 4 the radii 8 .. 11.
  for (auto [w, lowest] : {std::pair{3, 9}, std::pair{4, 8}}) {
    BitPicture ring = Ring(10, w);
    EXPECT_EQ(RowRuns(ring, kCentre),
              (std::vector<std::pair<int, int>>{{kCentre - 11, kCentre - lowest},
                                                {kCentre + lowest, kCentre + 11}}));
  }
}

TEST(Circles, FiguresCrossingTheEdgeAreCutAndOnesOutsideDrawNothing) {
  std::mt19937 random(9);
  const int pad = 100;
  for (int i = 0; i < 120; ++i) {
    const int cx = int(random() % 140) - 40, cy = int(random() % 140) - 40;
    const int r = int(random() % 50), w = 1 + int(random() % 8);
    const int kind = i % 3;
    auto draw = [&](TPicture* p, int ox, int oy) {
      if (kind == 0) return DrawFilledCircleTPicture(p, cx + ox, cy + oy, r, 1);
      if (kind == 1) return DrawCircleOutlineTPicture(p, cx + ox, cy + oy, r, 1);
      return DrawCircleTPicture(p, cx + ox, cy + oy, r, w, 1);
    };
    BitPicture small = DrawnOnWhite(60, 60, [&](TPicture* p) { return draw(p, 0, 0); });
    BitPicture large =
        DrawnOnWhite(60 + 2 * pad, 60 + 2 * pad, [&](TPicture* p) { return draw(p, pad, pad); });
    BitPicture window(60, 60);
    for (int y = 0; y < 60; ++y)
      for (int x = 0; x < 60; ++x) window.set(x, y, large.at(x + pad, y + pad));
    ASSERT_EQ(small, window) << kind << " " << cx << "," << cy << " r " << r;
  }
  EXPECT_EQ(Filled(10, 40, -11, 20).blackCount(), 0u);
  EXPECT_EQ(Outline(10, 40, 20, 51).blackCount(), 0u);
  EXPECT_EQ(Ring(10, 3, 40, 20, -12).blackCount(), 0u);
}

TEST(Circles, WhiteUndoesBlackAndNegativeSizesDrawNothing) {
  TPicture* picture = AllocTPicture(100, 100);
  ASSERT_EQ(DrawFilledCircleTPicture(picture, 40, 50, 30, 1), 1);
  ASSERT_EQ(DrawCircleTPicture(picture, 60, 50, 30, 5, 1), 1);
  ASSERT_EQ(DrawCircleTPicture(picture, 60, 50, 30, 5, 0), 1);
  ASSERT_EQ(DrawFilledCircleTPicture(picture, 40, 50, 30, 0), 1);
  EXPECT_EQ(ReadPixels(picture).blackCount(), 0u);
  EXPECT_EQ(DrawFilledCircleTPicture(picture, 40, 50, -3, 1), 1);
  EXPECT_EQ(DrawCircleOutlineTPicture(picture, 40, 50, -3, 1), 1);
  EXPECT_EQ(DrawCircleTPicture(picture, 40, 50, 10, 0, 1), 1);
  EXPECT_EQ(DrawCircleTPicture(picture, 40, 50, -10, 3, 1), 1);
  EXPECT_EQ(ReadPixels(picture).blackCount(), 0u);
  FreeTPicture(picture);
}

TEST(Circles, RefusedWhileRecording) {
  ExpectRefusedWhileRecording("DrawFilledCircleTPicture", [](TPicture* p) {
    return DrawFilledCircleTPicture(p, 40, 40, 20, 1);
  });
  ExpectRefusedWhileRecording("DrawFilledCircleTPicture", [](TPicture* p) {
    return DrawCircleOutlineTPicture(p, 40, 40, 20, 0);
  });
  ExpectRefusedWhileRecording("DrawCircleTPicture",
                              [](TPicture* p) { return DrawCircleTPicture(p, 40, 40, 20, 4, 1); });
}

}  // namespace draw_circles_test
