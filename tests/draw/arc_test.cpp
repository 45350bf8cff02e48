#include "raster/draw/arc.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "raster/draw/circles.h"
#include "tests/draw/draw_fixture.h"

namespace draw_arc_test {

namespace {

constexpr int kSide = 200, kCentre = 100;

BitPicture Arc(int r, int w, double start, double end, int side = kSide, int cx = kCentre,
               int cy = kCentre) {
  return DrawnOnWhite(side, side,
                      [&](TPicture* p) { return DrawArcTPicture(p, cx, cy, r, w, start, end, 1); });
}

BitPicture Ring(int r, int w) {
  return DrawnOnWhite(
      kSide, kSide, [&](TPicture* p) { return DrawCircleTPicture(p, kCentre, kCentre, r, w, 1); });
}

// The ring's pixels that pass a test on (u, v) relative to the centre, v downwards.
template <typename Keep>
BitPicture RingWhere(int r, int w, Keep keep) {
  BitPicture ring = Ring(r, w);
  for (int y = 0; y < kSide; ++y)
    for (int x = 0; x < kSide; ++x)
      if (!keep(x - kCentre, y - kCentre)) ring.set(x, y, 0);
  return ring;
}

// The counter-clockwise angle on the screen of (u, v), v downwards, in [0, 2 pi).
double ScreenAngle(int u, int v) {
  double a = std::atan2(-double(v), double(u));
  return a < 0 ? a + 2 * M_PI : a;
}

// How far angle a lies inside the counter-clockwise sweep from s to e (negative: outside).
double InsideSweep(double a, double s, double e) {
  double sweep = std::fmod(e - s + 4 * M_PI, 2 * M_PI);
  double from = std::fmod(a - s + 4 * M_PI, 2 * M_PI);
  if (from <= sweep) return std::min(from, sweep - from);
  return -std::min(from - sweep, 2 * M_PI - from);
}

}  // namespace

TEST(Arc, QuartersAndHalvesAreThoseOfTheRing) {
  EXPECT_EQ(Arc(10, 3, 0, M_PI / 2),
            RingWhere(10, 3, [](int u, int v) { return u >= 0 && v <= 0; }));
  EXPECT_EQ(Arc(10, 3, 0, M_PI), RingWhere(10, 3, [](int, int v) { return v <= 0; }));
  EXPECT_EQ(Arc(10, 3, M_PI, 0), RingWhere(10, 3, [](int, int v) { return v >= 0; }));
}

TEST(Arc, EqualAnglesAndTheFullTurnDrawNothing) {
  EXPECT_EQ(Arc(10, 3, 1.0, 1.0).blackCount(), 0u);
  EXPECT_EQ(Arc(10, 3, 0, 2 * M_PI).blackCount(), 0u);
  EXPECT_EQ(Arc(30, 5, 4.5, 4.5).blackCount(), 0u);
}

TEST(Arc, HalfWidthBeyondTheRadiusStartsAtTheCentre) {
  // Radius 3, width 8: inner radius 0 and outer radius 3 - 4 - 1 + 8 = 6, which is also what
  // radius 4 with width 6 gives.
  for (auto [s, e] : {std::pair{0.0, M_PI}, std::pair{0.3, 5.0}, std::pair{4.0, 1.0}}) {
    BitPicture wide = Arc(3, 8, s, e);
    EXPECT_EQ(wide, Arc(4, 6, s, e));
    EXPECT_GT(wide.blackCount(), 0u);
  }
}

TEST(Arc, ArcsCoverTheirPartOfTheRing) {
  // Independent check against the ring and the ideal sweep: every arc pixel lies within a pixel
  // of the ideal annulus, and within two pixels of the sweep unless it is at one of the arc's
  // ends; a ring pixel inside the sweep is drawn, except at the arc's ends. (End and diagonal
  // points are truncated toward the centre: the walk of an end octant can stop a row short of
  // the outer circle, whose last row near an axis is about sqrt(2 r) pixels long, an end edge
  // that lies on one row takes the outer circle's column, and an edge ending on a truncated
  // point can take a pixel just inside the inner circle.)
  std::mt19937 random(31);
  for (int i = 0; i < 300; ++i) {
    const int r = 4 + int(random() % 80), w = 1 + int(random() % 8);
    const double s = 2 * M_PI * double(random() % 10000) / 10000.0;
    const double e = 2 * M_PI * double(random() % 10000) / 10000.0;
    if (std::fabs(s - e) < 1e-9) continue;
    BitPicture arc = Arc(r, w, s, e);
    BitPicture ring = Ring(r, w);
    const int ri = std::max(r - w / 2 - 1, 0), ro = r - w / 2 - 1 + w;
    const double endReach = std::sqrt(2.0 * ro) + 2.0;
    auto nearEnd = [&](int u, int v) {
      for (double a : {s, e}) {
        if (std::hypot(u - ro * std::cos(a), v + ro * std::sin(a)) <= endReach) return true;
      }
      return false;
    };
    for (int y = 0; y < kSide; ++y) {
      for (int x = 0; x < kSide; ++x) {
        const int u = x - kCentre, v = y - kCentre;
        if (u == 0 && v == 0) continue;
        const double inside = InsideSweep(ScreenAngle(u, v), s, e);
        const double slack = 2.0 / std::hypot(u, v);
        if (arc.at(x, y)) {
          const double d = std::hypot(u, v);
          ASSERT_TRUE(ring.at(x, y) || nearEnd(u, v) || (d >= ri - 1.0 && d <= ro + 1.0))
              << i << " r " << r << " w " << w << " s " << s << " e " << e << " at " << u << ","
              << v;
          ASSERT_TRUE(inside >= -slack || nearEnd(u, v))
              << i << " r " << r << " w " << w << " s " << s << " e " << e << " at " << u << ","
              << v;
        } else if (ring.at(x, y) && inside > slack) {
          ASSERT_TRUE(nearEnd(u, v)) << i << " r " << r << " w " << w << " s " << s << " e " << e
                                     << " at " << u << "," << v;
        }
      }
    }
  }
}

TEST(Arc, ArcsCrossingTheEdgeAreCut) {
  std::mt19937 random(2);
  const int pad = 100;
  for (int i = 0; i < 100; ++i) {
    const int cx = int(random() % 120) - 30, cy = int(random() % 120) - 30;
    const int r = 2 + int(random() % 50), w = 1 + int(random() % 6);
    const double s = 6.28 * double(random() % 1000) / 1000.0,
                 e = 6.28 * double(random() % 1000) / 1000.0;
    BitPicture small = Arc(r, w, s, e, 60, cx, cy);
    BitPicture large = Arc(r, w, s, e, 60 + 2 * pad, cx + pad, cy + pad);
    BitPicture window(60, 60);
    for (int y = 0; y < 60; ++y)
      for (int x = 0; x < 60; ++x) window.set(x, y, large.at(x + pad, y + pad));
    ASSERT_EQ(small, window) << cx << "," << cy << " r " << r << " w " << w << " s " << s << " e "
                             << e;
  }
  EXPECT_EQ(Arc(10, 3, 0, 3, 40, -20, 20).blackCount(), 0u);
}

TEST(Arc, AnglesOutsideTheTurnAreFoldedAndBadSizesDrawNothing) {
  EXPECT_EQ(Arc(20, 3, -2 * M_PI, M_PI / 2 + 4 * M_PI), Arc(20, 3, 0, M_PI / 2));
  EXPECT_EQ(Arc(20, 3, NAN, 1.0).blackCount(), 0u);
  EXPECT_EQ(Arc(-5, 3, 0, 1.0).blackCount(), 0u);
  EXPECT_EQ(Arc(5, 0, 0, 1.0).blackCount(), 0u);
}

TEST(Arc, RefusedWhileRecording) {
  ExpectRefusedWhileRecording("DrawFilledCircleTPicture", [](TPicture* p) {
    return DrawArcTPicture(p, 40, 40, 20, 3, 0.5, 2.0, 1);
  });
}

}  // namespace draw_arc_test
