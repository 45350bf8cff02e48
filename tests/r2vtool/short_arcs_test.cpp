// Short arcs converted by the CAD run with the settings the conversion command passes for
// everything. The pixels of a 45-degree arc say little about its circle, so single arcs scatter
// by a few pixels; the algebraic fit also drew every one of them too small. Over arcs turned
// every 23 degrees the radius errors now average out near zero.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

#include "tests/cr2vlib/cr2vlib_fixture.h"
#include "tests/r2vtool/fidelity_figures.h"

namespace r2vtool_short_arcs_test {

namespace {

using namespace fidelity;
using ShortArcsTest = Cr2vTest;

TEST_F(ShortArcsTest, RadiiOfFortyFiveDegreeArcsAreNotDrawnTooSmall) {
  for (const double radius : {40.0, 60.0}) {
    for (const double pen : {1.0, 4.0}) {
      double errorSum = 0;
      int arcs = 0;
      for (int turn = 0; turn < 360; turn += 23) {
        const double a0 = turn * std::numbers::pi / 180;
        Figure f;
        f.arcs.push_back({100, 100, radius, a0, a0 + std::numbers::pi / 4, pen});
        const Conversion c = Convert(Render(f, 200, 200), 300, CommandSettings());
        for (const Entity& e : c.entities) {
          if (e.kind != 2) continue;
          errorSum += e.v[2] - radius;
          ++arcs;
        }
      }
      const std::string what = "radius " + std::to_string(radius) + " pen " + std::to_string(pen);
      EXPECT_EQ(arcs, 16) << what;
      EXPECT_LT(std::fabs(errorSum / std::max(arcs, 1)), 1.5) << what;
    }
  }
}

// The one-pixel centre-line of a 45-degree arc leaves its circle loose; the whole stroke fixes
// it. Each arc is scored as the drawing would be: centre and radius both within 2 px.
TEST_F(ShortArcsTest, CirclesOfFortyFiveDegreeArcsComeFromTheWholeStroke) {
  struct Case {
    double radius, pen;
    int least;  // of 16 arcs turned every 23 degrees
  };
  for (const Case& k : {Case{60, 2, 9}, Case{60, 4, 11}, Case{120, 2, 12}, Case{120, 4, 12}}) {
    int close = 0;
    for (int turn = 0; turn < 360; turn += 23) {
      const double a0 = turn * std::numbers::pi / 180, size = 2 * k.radius + 40;
      Figure f;
      f.arcs.push_back({size / 2, size / 2, k.radius, a0, a0 + std::numbers::pi / 4, k.pen});
      const Conversion c = Convert(Render(f, int(size), int(size)), 300, CommandSettings());
      for (const Entity& e : c.entities) {
        if (e.kind == 2 && std::hypot(e.v[0] - size / 2, e.v[1] - size / 2) <= 2 &&
            std::fabs(e.v[2] - k.radius) <= 2) {
          ++close;
          break;
        }
      }
    }
    EXPECT_GE(close, k.least) << "radius " << k.radius << " pen " << k.pen;
  }
}

// The centre-line of a short arc bends off its circle near the ends, by up to a pen: such ends
// stand too far off the circle the whole stroke fixes, which was then refused and the loose
// first circle kept (radius 125 for 120, 43 for 40).
TEST_F(ShortArcsTest, ArcsWhoseEndsStandOffTheCircleTakeTheStrokesCircle) {
  struct Case {
    double radius, from, sweep, pen;
  };
  for (const Case& k : {Case{120, 90, 45, 2}, Case{40, 235, 90, 4}}) {
    const double size = 2 * k.radius + 60, centre = size / 2;
    const double a0 = k.from * std::numbers::pi / 180, a1 = a0 + k.sweep * std::numbers::pi / 180;
    Figure f;
    f.arcs.push_back({centre, centre, k.radius, a0, a1, k.pen});
    const Conversion c = Convert(Render(f, int(size), int(size)), 300, CommandSettings());
    int close = 0;
    for (const Entity& e : c.entities) {
      close += e.kind == 2 && std::hypot(e.v[0] - centre, e.v[1] - centre) <= 2 &&
               std::fabs(e.v[2] - k.radius) <= 2;
    }
    EXPECT_EQ(close, 1) << "radius " << k.radius << " from " << k.from;
  }
}

// A short arc of a small circle whose one-pixel centre-line looks straight still bends about one
// centre across its whole stroke; straight strokes at every slant stay lines.
TEST_F(ShortArcsTest, ShortArcsWhoseCentreLineLooksStraightStayArcs) {
  struct Case {
    double cx, cy, radius, from, sweep, pen;
  };
  for (const Case& k : {Case{94, 149, 15, 121, 45, 1}, Case{94, 149, 15, 301, 45, 1},
                        Case{111, 152, 15, 195, 45, 4}}) {
    Figure f;
    const double a0 = k.from * std::numbers::pi / 180, a1 = a0 + k.sweep * std::numbers::pi / 180;
    f.arcs.push_back({k.cx, k.cy, k.radius, a0, a1, k.pen});
    const Conversion c = Convert(Render(f, 250, 250), 200, CommandSettings());
    const std::string what = "radius " + std::to_string(k.radius) + " from " + std::to_string(k.from);
    ASSERT_EQ(c.entities.size(), 1u) << what;
    const Entity& e = c.entities[0];
    EXPECT_EQ(e.kind, 2) << what;
    if (e.kind != 2) continue;
    EXPECT_LE(std::hypot(e.v[0] - k.cx, e.v[1] - k.cy), 2) << what;
    EXPECT_LE(std::fabs(e.v[2] - k.radius), 2) << what;
  }
  for (const double pen : {1.0, 2.0, 4.0}) {
    for (int turn = 0; turn < 180; turn += 13) {
      const double a = turn * std::numbers::pi / 180;
      Figure f;
      f.strokes.push_back({100 - 40 * std::cos(a), 100 + 40 * std::sin(a), 100 + 40 * std::cos(a),
                           100 - 40 * std::sin(a), pen});
      const Conversion c = Convert(Render(f, 200, 200), 300, CommandSettings());
      for (const Entity& e : c.entities)
        EXPECT_EQ(e.kind, 1) << "pen " << pen << " turned " << turn;
    }
  }
}

}  // namespace

}  // namespace r2vtool_short_arcs_test
