// Small fillets converted by the CAD run with the settings the conversion command passes for
// everything: two sides meeting at a right angle through a quarter circle of a few pens' radius,
// at 200 dpi. Recognition hands such a corner over as two sides meeting sharp, out on the white
// paper beyond the fillet; the fillet must come back as an arc, or at least as lines that follow
// it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "tests/cr2vlib/cr2vlib_fixture.h"
#include "tests/r2vtool/fidelity_figures.h"

namespace r2vtool_fillets_test {

namespace {

using namespace fidelity;
using FilletsTest = Cr2vTest;
constexpr double kPi = std::numbers::pi;

// Sides 60 px long, turned by `turn` degrees, tangent to the quarter circle about (100, 100).
struct FilletFigure {
  Figure figure;
  ArcStroke fillet;
};

FilletFigure MakeFillet(double radius, double pen, double turn) {
  const double a = turn * kPi / 180;
  const double ux = std::cos(a), uy = -std::sin(a), vx = -uy, vy = ux;
  const double cx = 100, cy = 100;
  const double p0x = cx + radius * vx, p0y = cy + radius * vy;
  const double p1x = cx + radius * ux, p1y = cy + radius * uy;
  FilletFigure f;
  f.figure.strokes.push_back({p0x - 60 * ux, p0y - 60 * uy, p0x, p0y, pen});
  f.figure.strokes.push_back({p1x, p1y, p1x - 60 * vx, p1y - 60 * vy, pen});
  // A quarter turn counter-clockwise with y up from the first side's end to the second's.
  f.fillet = {cx, cy, radius, UpAngle(cx, cy, p0x, p0y), UpAngle(cx, cy, p1x, p1y), pen};
  f.figure.arcs.push_back(f.fillet);
  return f;
}

// Points every half pixel along an entity's centre-line.
std::vector<std::pair<double, double>> CentreLine(const Entity& e) {
  std::vector<std::pair<double, double>> points;
  const std::vector<double>& v = e.v;
  if (e.kind == 1) {
    const int n = std::max(1, int(std::ceil(2 * std::hypot(v[2] - v[0], v[3] - v[1]))));
    for (int i = 0; i <= n; ++i)
      points.emplace_back(v[0] + (v[2] - v[0]) * i / n, v[1] + (v[3] - v[1]) * i / n);
  } else if (e.kind == 2) {
    const double a0 = UpAngle(v[0], v[1], v[3], v[4]);
    const double sweep = std::fmod(UpAngle(v[0], v[1], v[5], v[6]) - a0 + 4 * kPi, 2 * kPi);
    const int n = std::max(2, int(std::ceil(2 * v[2] * sweep)));
    for (int i = 0; i <= n; ++i) {
      const double a = a0 + sweep * i / n;
      points.emplace_back(v[0] + v[2] * std::cos(a), v[1] - v[2] * std::sin(a));
    }
  }
  return points;
}

double DistanceToEntity(const Entity& e, double x, double y) {
  double nearest = 1e9;
  for (const auto& [px, py] : CentreLine(e)) nearest = std::min(nearest, std::hypot(px - x, py - y));
  return nearest;
}

// Whether a black pixel's centre lies within reach of (x, y).
bool OnInk(const BitPicture& page, double x, double y, double reach) {
  for (int py = int(std::floor(y - reach - 1)); py <= int(std::ceil(y + reach)); ++py) {
    for (int px = int(std::floor(x - reach - 1)); px <= int(std::ceil(x + reach)); ++px) {
      if (px < 0 || py < 0 || px >= int(page.columns) || py >= int(page.rows) || !page.at(px, py))
        continue;
      if (std::hypot(px + 0.5 - x, py + 0.5 - y) <= reach) return true;
    }
  }
  return false;
}

struct Outcome {
  bool followed = true;  // every entity on ink, the fillet's centre-line along some entity
  bool arc = false;      // an arc within 2 px of the fillet's centre and radius
};

Outcome Score(const FilletFigure& f, const BitPicture& page, const std::vector<Entity>& entities) {
  Outcome o;
  const double reach = f.fillet.width / 2 + 1;
  for (const Entity& e : entities) {
    for (const auto& [x, y] : CentreLine(e)) o.followed = o.followed && OnInk(page, x, y, reach);
    o.arc = o.arc || (e.kind == 2 && std::hypot(e.v[0] - f.fillet.cx, e.v[1] - f.fillet.cy) <= 2 &&
                      std::fabs(e.v[2] - f.fillet.radius) <= 2);
  }
  const ArcStroke& a = f.fillet;
  for (int i = 0; i <= 20; ++i) {
    const double angle = a.a0 + a.sweep() * i / 20;
    const double x = a.cx + a.radius * std::cos(angle), y = a.cy - a.radius * std::sin(angle);
    double nearest = 1e9;
    for (const Entity& e : entities) nearest = std::min(nearest, DistanceToEntity(e, x, y));
    o.followed = o.followed && nearest <= reach;
  }
  return o;
}

TEST_F(FilletsTest, SmallFilletsComeOutAsArcsOrLinesFollowingThem) {
  int cases = 0, arcs = 0;
  for (const double radius : {6.0, 8.0, 10.0, 12.0, 14.0}) {
    for (const double pen : {1.0, 2.0, 3.0}) {
      for (const double turn : {0.0, 10.0, 20.0, 30.0, 45.0, 65.0, 80.0}) {
        const FilletFigure f = MakeFillet(radius, pen, turn);
        const BitPicture page = Render(f.figure, 200, 200);
        const Conversion c = Convert(page, 200, CommandSettings());
        const Outcome o = Score(f, page, c.entities);
        EXPECT_TRUE(o.followed) << "radius " << radius << " pen " << pen << " turn " << turn;
        ++cases;
        arcs += o.arc;
      }
    }
  }
  EXPECT_GE(arcs, cases * 3 / 4) << "of " << cases;
}

}  // namespace

}  // namespace r2vtool_fillets_test
