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

}  // namespace

}  // namespace r2vtool_short_arcs_test
