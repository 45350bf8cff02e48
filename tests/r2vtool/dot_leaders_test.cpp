// Leaders ending in a round dot, converted as the conversion command converts everything: the
// dot is written whole as filled triangles and the leader ends at the dot's centre, the point it
// marks. Before, the leader ran on through the dot to its far rim, as it runs on through an
// arrowhead to its tip.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>
#include <string>

#include "tests/cr2vlib/cr2vlib_fixture.h"
#include "tests/r2vtool/fidelity_figures.h"

namespace r2vtool_dot_leaders_test {

namespace {

using namespace fidelity;
using DotLeadersTest = Cr2vTest;

struct Leader {
  Disc dot;
  Stroke shaft;  // from the dot's centre outwards
};

// At 300 dpi and at 600 dpi, the same leaders twice as large: a dot's reach is a size of the
// drawing.
TEST_F(DotLeadersTest, LeaderEndsAtItsDotsCentre) {
  for (const double scale : {1.0, 2.0}) {
    std::vector<Leader> leaders;
    Figure f;
    for (const double radius : {4.0, 6.0, 8.0}) {
      for (const double pen : {1.0, 2.0}) {
        for (const double angle : {10.0, 35.0, 60.0, 135.0, 200.0, 300.0}) {
          const int n = int(leaders.size());
          const double cx = 120 + (n % 6) * 200, cy = 120 + (n / 6) * 200;
          const double a = angle * std::numbers::pi / 180;
          const Leader l{{cx * scale, cy * scale, radius * scale},
                         {cx * scale, cy * scale, (cx + 90 * std::cos(a)) * scale,
                          (cy - 90 * std::sin(a)) * scale, pen * scale}};
          f.discs.push_back(l.dot);
          f.strokes.push_back(l.shaft);
          leaders.push_back(l);
        }
      }
    }
    const BitPicture page = Render(f, int(1300 * scale), int((120 + 6 * 200) * scale));
    const Conversion c = Convert(page, 300 * scale, CommandSettings());
    ASSERT_EQ(c.answer, 0);
    std::string wrong;
    int written = 0;
    for (const Leader& l : leaders) {
      const Stroke& s = l.shaft;
      double nearest = 1e9;
      int solids = 0;
      for (const Entity& e : c.entities) {
        if (e.kind == 4) {
          solids += std::hypot(e.v[0] - l.dot.cx, e.v[1] - l.dot.cy) <= l.dot.radius + scale;
          continue;
        }
        if (e.kind != 1) continue;
        for (const int end : {0, 2}) {
          const int other = 2 - end;
          if (std::hypot(e.v[other] - s.x1, e.v[other + 1] - s.y1) > 2 * scale + s.width) continue;
          nearest = std::min(nearest, std::hypot(e.v[end] - s.x0, e.v[end + 1] - s.y0));
        }
      }
      // A dot hardly wider than its leader's stroke is left to the stroke as it is today.
      written += solids > 0;
      if (solids > 0 && nearest > 2 * scale)
        wrong += " dot r " + std::to_string(l.dot.radius) + " at (" + std::to_string(l.dot.cx) +
                 ", " + std::to_string(l.dot.cy) + "): leader ends " + std::to_string(nearest) +
                 " px from its centre, " + std::to_string(solids) + " solids;";
    }
    EXPECT_EQ(wrong, "") << 300 * scale << " dpi";
    EXPECT_GE(written, 24) << "of " << leaders.size() << " dots at " << 300 * scale << " dpi";
  }
}

// A leader 55 px long ending in a dot a few pens across (a pen of 1 or 2 px, a dot of radius 5
// or 6 px at 300 dpi): recognition ended some leaders at the dot's near rim or a pixel inside
// it, the dot was never seen as a shape at the line's end, and the dot with its leader was taken
// for a bold letter left whole: nothing was written at all.
TEST_F(DotLeadersTest, LeaderEndingAtItsDotsRimRunsOnToTheCentre) {
  struct Case {
    double angle, pen;
  };
  const Case cases[] = {{165, 1}, {210, 2}, {255, 1}, {300, 2}, {345, 1}, {30, 1}, {30, 2}, {75, 1}};
  Figure f;
  std::vector<Leader> leaders;
  for (const Case& k : cases) {
    const double cx = 100 + 160 * double(leaders.size()), cy = 100;
    const double a = k.angle * std::numbers::pi / 180;
    const Leader l{{cx, cy, std::round(4 + k.pen)},
                   {cx, cy, cx + 55 * std::cos(a), cy - 55 * std::sin(a), k.pen}};
    f.discs.push_back(l.dot);
    f.strokes.push_back(l.shaft);
    leaders.push_back(l);
  }
  const Conversion c = Convert(Render(f, 1400, 200), 300, CommandSettings());
  ASSERT_EQ(c.answer, 0);
  for (std::size_t i = 0; i < leaders.size(); ++i) {
    const Leader& l = leaders[i];
    double nearest = 1e9;
    int solids = 0;
    for (const Entity& e : c.entities) {
      if (e.kind == 4) solids += std::hypot(e.v[0] - l.dot.cx, e.v[1] - l.dot.cy) <= l.dot.radius + 1;
      if (e.kind != 1) continue;
      const double reach = 2 + l.shaft.width;
      if (std::hypot(e.v[2] - l.shaft.x1, e.v[3] - l.shaft.y1) > reach &&
          std::hypot(e.v[0] - l.shaft.x1, e.v[1] - l.shaft.y1) > reach)
        continue;
      for (const int end : {0, 2})
        nearest = std::min(nearest, std::hypot(e.v[end] - l.dot.cx, e.v[end + 1] - l.dot.cy));
    }
    EXPECT_LE(nearest, 1.5) << "leader at " << cases[i].angle << " degrees, pen " << cases[i].pen;
    EXPECT_GT(solids, 0) << "dot of the leader at " << cases[i].angle << " degrees";
  }
}

}  // namespace

}  // namespace r2vtool_dot_leaders_test
