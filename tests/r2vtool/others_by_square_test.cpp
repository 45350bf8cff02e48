// A flood's look-up of what else takes a pixel, a small square of pixels at a time, answers as
// the walk's own look-up through its cells does, pixel by pixel, on drawings of random lines,
// arcs, circles and filled triangles of real pens, drawn in inches at 150 to 600 dpi, with
// swallowed lines, recognition's triangles, dropped primitives and primitives that moved after
// they took their cells, asked from no line and from random ones, in random order. A line's
// stroke made ready once takes the pixels Accounts gives the line, on the rim of its reach too,
// and tells a shape it runs through as its words do.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <numbers>
#include <random>
#include <vector>

#include "raster/r2vtool/filled_shapes_squares.h"
#include "raster/r2vtool/filled_shapes_walk.h"
#include "tests/support/picture_model.h"

namespace r2vtool_others_by_square_test {

namespace {

using filled_shapes::LineStroke;
using filled_shapes::OthersBySquare;
using filled_shapes::Walk;

constexpr double kMillimetre = 1 / 25.4;

std::int32_t Units(double pixels) { return std::int32_t(std::lround(pixels * kR2vUnit)); }

// A random primitive over a sheet of the given inches, in pixels at dpi.
R2vPrimitive RandomPrimitive(std::mt19937& random, double dpi, double width, double height) {
  std::uniform_real_distribution<double> x(-0.05 * width, 1.05 * width), y(-0.05 * height, 1.05 * height);
  std::uniform_real_distribution<double> pen(0.1 * kMillimetre, 1.0 * kMillimetre);
  std::uniform_real_distribution<double> span(0.02, 1.5), turn(0, 2 * std::numbers::pi);
  R2vPrimitive p{int(random() % 4) + 1, {}};
  const double cx = x(random) * dpi, cy = y(random) * dpi;
  switch (p.kind) {
    case 1: {
      const double length = span(random) * dpi, a = turn(random);
      p.data[0] = Units(cx), p.data[1] = Units(cy);
      p.data[2] = Units(cx + length * std::cos(a)), p.data[3] = Units(cy + length * std::sin(a));
      p.data[4] = Units(pen(random) * dpi);
      if (random() % 8 == 0) p.kind |= 16;  // a line with a style
      break;
    }
    case 2: {
      const double r = span(random) * dpi / 3, a0 = turn(random), a1 = a0 + turn(random) / 2 + 0.1;
      p.data[0] = Units(cx), p.data[1] = Units(cy), p.data[2] = Units(r);
      p.data[3] = Units(cx + r * std::cos(a0)), p.data[4] = Units(cy + r * std::sin(a0));
      p.data[5] = Units(cx + r * std::cos(a1)), p.data[6] = Units(cy + r * std::sin(a1));
      p.data[7] = Units(pen(random) * dpi);
      break;
    }
    case 3:
      p.data[0] = Units(cx), p.data[1] = Units(cy), p.data[2] = Units(span(random) * dpi / 6);
      p.data[3] = Units(pen(random) * dpi);
      break;
    default: {
      const double size = span(random) * dpi / 8;
      for (int k = 0; k < 3; ++k) {
        const double a = turn(random);
        p.data[2 * k] = Units(cx + size * std::cos(a)), p.data[2 * k + 1] = Units(cy + size * std::sin(a));
      }
    }
  }
  return p;
}

TEST(OthersBySquareTest, AnswersAsTheWalksLookUpAcrossRandomDrawings) {
  const double sheet[2] = {2.0, 1.5};  // inches
  int asked = 0, taken = 0;
  for (const double dpi : {150.0, 200.0, 300.0, 450.0, 600.0}) {
    for (const unsigned seed : {1u, 2u}) {
      SCOPED_TRACE(testing::Message() << dpi << " dpi, seed " << seed);
      std::mt19937 random(seed * 7919 + unsigned(dpi));
      std::vector<R2vPrimitive> primitives;
      const int count = 60 + int(random() % 60);
      for (int i = 0; i < count; ++i) primitives.push_back(RandomPrimitive(random, dpi, sheet[0], sheet[1]));
      Walk walk{primitives, nullptr, nullptr, {}, {}, {}, {}, {}};
      const auto columns = std::uint32_t(sheet[0] * dpi), rows = std::uint32_t(sheet[1] * dpi);
      walk.places.Cover(columns, rows);
      for (int i = 0; i < count; ++i) walk.places.Add(primitives, i);
      // Some primitives move after they took their cells (they keep them and take new ones),
      // some are dropped; some lines are swallowed and some triangles are fitted here.
      for (int i = 0; i < count; ++i) {
        if (random() % 10 == 0) {
          R2vPrimitive& p = primitives[std::size_t(i)];
          p = RandomPrimitive(random, dpi, sheet[0], sheet[1]);
          walk.places.Add(primitives, i, true);
        }
        if (random() % 12 == 0) primitives[std::size_t(i)].kind = 0;
      }
      walk.swallowed.assign(std::size_t(count) - 5, 0);
      walk.fitted.assign(std::size_t(count) - 7, 0);
      for (char& s : walk.swallowed) s = random() % 6 == 0;
      for (char& f : walk.fitted) f = random() % 2 == 0;
      for (const int self : {-1, int(random() % unsigned(count)), int(random() % unsigned(count))}) {
        OthersBySquare others(walk, self);
        // A sixth of the pixels, in random order, as a flood jumps between its far parts.
        std::vector<std::uint32_t> order(std::size_t(columns) * rows);
        for (std::size_t k = 0; k < order.size(); ++k) order[k] = std::uint32_t(k);
        std::shuffle(order.begin(), order.end(), random);
        for (std::size_t k = 0; k < order.size(); k += 6) {
          const R2vPoint centre{double(order[k] % columns), double(order[k] / columns)};
          const int expected = walk.Other(centre, self);
          const int got = others.At(centre);
          ++asked, taken += expected >= 0;
          if (got != expected) {
            ADD_FAILURE() << "pixel " << centre.x << "," << centre.y << " from " << self << ": "
                          << got << " against " << expected;
            return;
          }
        }
      }
    }
  }
  // The drawings put ink under a fair share of the pixels asked about.
  EXPECT_GT(taken, asked / 20);
}

// Lines of real pens (0.1-1 mm) in inches at 150 to 600 dpi, at any slant and axis-parallel
// with ends and pens on half pixels (where pixel centres lie right on the reach): every pixel
// centre about the line and two pixels beyond its reach, and points a hair either side, are
// taken by the stroke made ready exactly where Accounts says.
TEST(OthersBySquareTest, ALineStrokeMadeReadyTakesWhatAccountsGivesTheLine) {
  int asked = 0, onRim = 0;
  for (const double dpi : {150.0, 200.0, 300.0, 450.0, 600.0}) {
    std::mt19937 random{unsigned(dpi)};
    std::uniform_real_distribution<double> pen(0.1 * kMillimetre, 1.0 * kMillimetre);
    std::uniform_real_distribution<double> turn(0, 2 * std::numbers::pi), place(10, 60);
    for (int k = 0; k < 120; ++k) {
      const bool halves = k % 3 == 0;  // axis-parallel, ends and pen on half pixels
      const double length = (k % 7) * dpi / 40, a = halves ? (k % 2) * std::numbers::pi / 2 : turn(random);
      const double x = place(random), y = place(random), width = pen(random) * dpi;
      auto units = [&](double v) { return Units(halves ? std::round(2 * v) / 2 : v); };
      R2vPrimitive line{1, {}};
      line.data[0] = units(x), line.data[1] = units(y);
      line.data[2] = units(x + length * std::cos(a)), line.data[3] = units(y + length * std::sin(a));
      line.data[4] = units(width);
      const LineStroke stroke(line);
      const double around = stroke.reach + 2;
      const double left = std::min(stroke.a.x, stroke.b.x) - around, right = std::max(stroke.a.x, stroke.b.x) + around;
      const double top = std::min(stroke.a.y, stroke.b.y) - around, bottom = std::max(stroke.a.y, stroke.b.y) + around;
      for (double py = std::floor(top); py <= bottom; ++py) {
        for (double px = std::floor(left); px <= right; ++px) {
          for (const double hair : {0.0, 1e-12, -1e-12}) {
            const R2vPoint q{px + hair, py - hair};
            const bool expected = filled_shapes::Accounts(line, q);
            ++asked;
            onRim += filled_shapes::DistanceToSegment(q, stroke.a, stroke.b) == stroke.reach;
            if (stroke.Takes(q) != expected) {
              ADD_FAILURE() << dpi << " dpi, line " << k << ", at " << q.x << "," << q.y
                            << ": Takes " << !expected;
              return;
            }
          }
        }
      }
    }
  }
  EXPECT_GT(onRim, 100) << "of " << asked;
}

// Whether a pixel a line takes lies inside a shape the line runs through, read from the line
// made ready once, as worked out from its words at every pixel: random lines of real pens and
// with line styles, in inches at 150 to 600 dpi, over pictures of white, black, sparse and
// dense blocks, every pixel centre about each line.
TEST(OthersBySquareTest, ALineMadeReadyTellsAShapeItRunsThroughAsItsWordsDo) {
  int asked = 0, spreads = 0;
  for (const double dpi : {150.0, 200.0, 300.0, 450.0, 600.0}) {
    std::mt19937 random{unsigned(dpi) + 17};
    const auto columns = std::uint32_t(0.8 * dpi), rows = std::uint32_t(0.6 * dpi);
    TPicture* picture = MakePicture(RandomBlockPicture(rows, columns, random));
    std::vector<R2vPrimitive> primitives;
    Walk walk{primitives, picture, nullptr, {}, {}, {}, {}, {}};
    std::uniform_real_distribution<double> pen(0.1 * kMillimetre, 1.0 * kMillimetre);
    std::uniform_real_distribution<double> turn(0, 2 * std::numbers::pi), x(0, columns), y(0, rows);
    for (int k = 0; k < 40; ++k) {
      R2vPrimitive line{k % 8 == 0 ? 1 | 16 : 1, {}};
      const double length = (k % 5) * dpi / 20 + (k % 7 == 0 ? 0.5 : 0), a = turn(random);
      const double cx = x(random), cy = y(random);
      line.data[0] = Units(cx), line.data[1] = Units(cy);
      line.data[2] = Units(cx + length * std::cos(a)), line.data[3] = Units(cy + length * std::sin(a));
      line.data[4] = Units(pen(random) * dpi);
      const filled_shapes::LineStroke stroke(line);
      // The plain form: everything from the line's words.
      auto plain = [&](R2vPoint q) {
        if ((line.kind & 16) != 0) return false;
        const R2vPoint p0 = filled_shapes::Corner(line, 0), p1 = filled_shapes::Corner(line, 1);
        const double l = filled_shapes::Length(p1.x - p0.x, p1.y - p0.y);
        if (!(l >= 1)) return false;
        const R2vPoint u{(p1.x - p0.x) / l, (p1.y - p0.y) / l};
        const double along = (q.x - p0.x) * u.x + (q.y - p0.y) * u.y;
        if (along < 0 || along > l) return false;
        const R2vPoint c{p0.x + u.x * along, p0.y + u.y * along};
        const double beyond = std::floor(filled_shapes::Width(line, 4) / 2 + filled_shapes::kStray) + 1;
        return walk.Black({c.x - u.y * beyond, c.y + u.x * beyond}) &&
               walk.Black({c.x + u.y * beyond, c.y - u.x * beyond});
      };
      const double around = stroke.reach + 2;
      for (double py = std::floor(std::min(stroke.a.y, stroke.b.y) - around);
           py <= std::max(stroke.a.y, stroke.b.y) + around; ++py) {
        for (double px = std::floor(std::min(stroke.a.x, stroke.b.x) - around);
             px <= std::max(stroke.a.x, stroke.b.x) + around; ++px) {
          const bool expected = plain({px, py});
          ++asked, spreads += expected;
          if (walk.SpreadsAcross(stroke, {px, py}) != expected) {
            ADD_FAILURE() << dpi << " dpi, line " << k << ", at " << px << "," << py;
            FreeTPicture(picture);
            return;
          }
        }
      }
    }
    FreeTPicture(picture);
  }
  EXPECT_GT(spreads, asked / 20);
  EXPECT_LT(spreads, asked);
}

}  // namespace

}  // namespace r2vtool_others_by_square_test
