// Rounded slots (two sides joined at both ends by half circles tangent to them), drawn the same in
// inches at 150 and 300 dpi and converted as the conversion command converts everything: each
// side comes out as one LINE and each end as one ARC, meeting at the tangent points. Near its
// tangent point a circle stays within a pixel of its tangent for several pixels, so recognition
// may end a side anywhere there; on a slot a fifth of an inch long at 150 dpi (sides of 30 px,
// ends of 15 and 25 px radius) the sides ran 4 to 7 px on into the ends, and one whose pixels
// took both ends' first pixels was written as a flat arc, a 33 px chord of a 386 px circle.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "tests/cr2vlib/cr2vlib_fixture.h"
#include "tests/r2vtool/fidelity_figures.h"

namespace r2vtool_tangent_meetings_test {

namespace {

using namespace fidelity;
using TangentMeetingsTest = Cr2vTest;

constexpr double kPi = std::numbers::pi;

// How far an end may lie from the true one: half the pen and 2 px, the fidelity bench's measure.
double EndSlack(double pen) { return pen / 2 + 2; }

// The entity of `kind` whose ends lie nearest the two points, and how far the farther end is.
struct Nearest {
  const Entity* entity = nullptr;
  double error = 1e9;
};
Nearest NearestEnds(const std::vector<Entity>& entities, int kind, double x0, double y0, double x1,
                    double y1) {
  Nearest best;
  const int at = kind == 1 ? 0 : 3;
  for (const Entity& e : entities) {
    if (e.kind != kind) continue;
    const double* v = e.v.data() + at;
    const double direct = std::max(std::hypot(v[0] - x0, v[1] - y0), std::hypot(v[2] - x1, v[3] - y1));
    const double swapped = std::max(std::hypot(v[0] - x1, v[1] - y1), std::hypot(v[2] - x0, v[3] - y0));
    const double error = std::min(direct, swapped);
    if (error < best.error) best = {&e, error};
  }
  return best;
}

TEST_F(TangentMeetingsTest, SidesOfRoundedSlotsMeetTheirEndsAtTheTangentPoints) {
  constexpr double kSideInches = 0.2;
  for (const double dpi : {150.0, 300.0}) {
    for (const double radiusInches : {0.1, 1.0 / 6}) {
      for (const double penInches : {1.0 / 150, 1.0 / 50}) {
        const double side = kSideInches * dpi, radius = radiusInches * dpi, pen = penInches * dpi;
        const double left = radius + 20, right = left + side, cy = radius + 20;
        Figure f;
        f.strokes.push_back({left, cy - radius, right, cy - radius, pen});
        f.strokes.push_back({left, cy + radius, right, cy + radius, pen});
        f.arcs.push_back({right, cy, radius, -kPi / 2, kPi / 2, pen});
        f.arcs.push_back({left, cy, radius, kPi / 2, 3 * kPi / 2, pen});
        const Conversion c =
            Convert(Render(f, int(right + radius + 20), int(2 * cy)), dpi, CommandSettings());
        ASSERT_EQ(c.answer, 0);
        const std::string what = std::to_string(int(dpi)) + " dpi, radius " +
                                 std::to_string(radius) + " px, pen " + std::to_string(pen) + " px";
        EXPECT_EQ(c.count(1), 2) << what;
        EXPECT_EQ(c.count(2), 2) << what;
        for (const Stroke& s : f.strokes) {
          EXPECT_LE(NearestEnds(c.entities, 1, s.x0, s.y0, s.x1, s.y1).error, EndSlack(pen))
              << what << ", side at y " << s.y0;
        }
        for (const ArcStroke& a : f.arcs) {
          const Nearest n = NearestEnds(c.entities, 2, a.endX(false), a.endY(false), a.endX(true),
                                        a.endY(true));
          EXPECT_LE(n.error, EndSlack(pen)) << what << ", end about x " << a.cx;
          if (n.entity == nullptr) continue;
          EXPECT_LE(std::hypot(n.entity->v[0] - a.cx, n.entity->v[1] - a.cy), 2) << what;
          EXPECT_LE(std::fabs(n.entity->v[2] - a.radius), 2) << what;
        }
      }
    }
  }
}

}  // namespace

}  // namespace r2vtool_tangent_meetings_test
