// Erasing a conversion takes a filled shape whole where its solids cover most of its core or the
// entities draw it; the shape's ink lying beyond every entity (a rim its solids or the wide
// stroke written over it fall short of) stands for nothing written and stays; where keeping it
// would cut the shape's core, the whole shape stays, since giving it up would lose it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <string>
#include <vector>

#include "tests/picture/heap_checked_test.h"
#include "tests/rastedit/footprint_erasing.h"
#include "tests/support/picture_model.h"

namespace rastedit_shape_rims_test {

namespace {

class ShapeRimsTest : public HeapCheckedTest {};

constexpr int kSide = 60;
constexpr double kCx = 30, kCy = 30, kRadius = 9;

// A note head: ink on every pixel whose centre lies within kRadius of (kCx, kCy).
BitPicture Head() {
  BitPicture page(kSide, kSide);
  for (int y = 0; y < kSide; ++y) {
    for (int x = 0; x < kSide; ++x) page.set(x, y, std::hypot(x - kCx, y - kCy) <= kRadius);
  }
  return page;
}

struct Point {
  double x, y;
};

// The entities written for the head: filled triangles fanned over `solid` (corners in order,
// pixel centres) and lines {x0, y0, x1, y1, pen}.
struct Written {
  const char* name;
  std::vector<Point> solid;
  std::vector<std::vector<double>> lines;
};

// The head's inked outline, clipped on the right at column `right`: corners on pixel centres.
std::vector<Point> OutlineUpTo(double right) {
  std::vector<Point> corners;
  for (int i = 0; i < 16; ++i) {
    const double a = 2 * std::numbers::pi * i / 16;
    corners.push_back({std::min(right, std::round(kCx + (kRadius - 0.5) * std::cos(a))),
                       std::round(kCy + (kRadius - 0.5) * std::sin(a))});
  }
  return corners;
}

// The pixels erasing takes of `page` for the entities.
BitPicture Taken(const BitPicture& page, const Written& w) {
  std::vector<footprint_erasing::Drawn> drawn;
  for (std::size_t k = 1; k + 1 < w.solid.size(); ++k) {
    const Point fan[3] = {w.solid[0], w.solid[k], w.solid[k + 1]};
    drawn.push_back({4, {fan[0].x, fan[0].y, fan[1].x, fan[1].y, fan[2].x, fan[2].y}});
  }
  for (const std::vector<double>& line : w.lines) drawn.push_back({1, line});
  return footprint_erasing::Taken(page, drawn);
}

double ToSegment(Point q, Point a, Point b) {
  const double dx = b.x - a.x, dy = b.y - a.y, length2 = dx * dx + dy * dy;
  const double t = length2 > 0 ? std::clamp(((q.x - a.x) * dx + (q.y - a.y) * dy) / length2, 0.0, 1.0) : 0;
  return std::hypot(q.x - a.x - t * dx, q.y - a.y - t * dy);
}

// Whether the pixel centre lies farther than `reach` from the convex polygon and from each line's
// pen.
bool FarFromEntities(const Written& w, Point q, double reach) {
  if (!w.solid.empty()) {
    bool inside = true;
    double nearest = 1e9;
    for (std::size_t i = 0; i < w.solid.size(); ++i) {
      const Point a = w.solid[i], b = w.solid[(i + 1) % w.solid.size()];
      inside = inside && (b.x - a.x) * (q.y - a.y) - (b.y - a.y) * (q.x - a.x) >= 0;
      nearest = std::min(nearest, ToSegment(q, a, b));
    }
    if (inside || nearest <= reach) return false;
  }
  for (const std::vector<double>& l : w.lines) {
    if (ToSegment(q, {l[0], l[1]}, {l[2], l[3]}) <= l[4] / 2 + reach) return false;
  }
  return true;
}

TEST_F(ShapeRimsTest, InkOfATakenShapeThatNoEntityReachesStays) {
  const BitPicture page = Head();
  struct Case {
    Written written;
    // Whether the ink beyond the entities stays; else keeping it would cut the head's core, and
    // the head stays whole.
    bool rimStays;
  };
  const std::vector<Case> cases = {
      {{"solids reaching the rim", OutlineUpTo(kSide), {}}, true},
      {{"solids 4 px short of the rim on one side", OutlineUpTo(kCx + 5), {}}, true},
      {{"one wide stroke short of the rim above and below", {}, {{kCx - 9, kCy, kCx + 9, kCy, 10}}},
       true},
      {{"solids 9 px short, beyond them part of the core", OutlineUpTo(kCx), {}}, false},
  };
  for (const Case& c : cases) {
    const Written& w = c.written;
    const BitPicture taken = Taken(page, w);
    int farInk = 0, wrong = 0;
    for (int y = 0; y < kSide; ++y) {
      for (int x = 0; x < kSide; ++x) {
        if (!page.at(x, y)) continue;
        // Ink two pixels clear of every entity stands for nothing written; the pixel of rim
        // about a solid's edge (the rounding of its corners, a ragged edge) goes with it.
        const bool far = FarFromEntities(w, {double(x), double(y)}, 2);
        const bool near = !FarFromEntities(w, {double(x), double(y)}, 1.5);
        farInk += far;
        // The single pixel at the far end of each axis lies in no square of ink about the core:
        // it is no part of the shape, and goes as the footprint has it.
        if (!c.rimStays) wrong += taken.at(x, y) && std::hypot(x - kCx, y - kCy) < kRadius;
        else wrong += far ? taken.at(x, y) : near && !w.solid.empty() && !taken.at(x, y);
      }
    }
    EXPECT_EQ(wrong, 0) << w.name;
    EXPECT_EQ(farInk > 0, std::string(w.name) != "solids reaching the rim") << w.name;
  }
}

}  // namespace

}  // namespace rastedit_shape_rims_test
