// Small fillets for the conversion reports: two sides meeting at a right angle through a quarter
// circle, and how a conversion followed it (every entity on ink, the fillet's centre-line along
// some entity, or an arc on the fillet's circle).
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <utility>
#include <vector>

#include "tests/r2vtool/fidelity_figures.h"

namespace fidelity {

// Sides `side` px long, turned by `turn` degrees, tangent to the quarter circle about (cx, cy).
struct FilletFigure {
  Figure figure;
  ArcStroke fillet;
};

inline FilletFigure MakeFillet(double radius, double pen, double turn, double cx = 100,
                               double cy = 100, double side = 60) {
  const double a = turn * std::numbers::pi / 180;
  const double ux = std::cos(a), uy = -std::sin(a), vx = -uy, vy = ux;
  const double p0x = cx + radius * vx, p0y = cy + radius * vy;
  const double p1x = cx + radius * ux, p1y = cy + radius * uy;
  FilletFigure f;
  f.figure.strokes.push_back({p0x - side * ux, p0y - side * uy, p0x, p0y, pen});
  f.figure.strokes.push_back({p1x, p1y, p1x - side * vx, p1y - side * vy, pen});
  // A quarter turn counter-clockwise with y up from the first side's end to the second's.
  f.fillet = {cx, cy, radius, UpAngle(cx, cy, p0x, p0y), UpAngle(cx, cy, p1x, p1y), pen};
  f.figure.arcs.push_back(f.fillet);
  return f;
}

// Points every half pixel along an entity's centre-line.
inline std::vector<std::pair<double, double>> CentreLine(const Entity& e) {
  std::vector<std::pair<double, double>> points;
  const std::vector<double>& v = e.v;
  if (e.kind == 1) {
    const int n = std::max(1, int(std::ceil(2 * std::hypot(v[2] - v[0], v[3] - v[1]))));
    for (int i = 0; i <= n; ++i)
      points.emplace_back(v[0] + (v[2] - v[0]) * i / n, v[1] + (v[3] - v[1]) * i / n);
  } else if (e.kind == 2) {
    const double a0 = UpAngle(v[0], v[1], v[3], v[4]);
    const double turn = 2 * std::numbers::pi;
    const double sweep = std::fmod(UpAngle(v[0], v[1], v[5], v[6]) - a0 + 2 * turn, turn);
    const int n = std::max(2, int(std::ceil(2 * v[2] * sweep)));
    for (int i = 0; i <= n; ++i) {
      const double a = a0 + sweep * i / n;
      points.emplace_back(v[0] + v[2] * std::cos(a), v[1] - v[2] * std::sin(a));
    }
  }
  return points;
}

inline double DistanceToEntity(const Entity& e, double x, double y) {
  double nearest = 1e9;
  for (const auto& [px, py] : CentreLine(e))
    nearest = std::min(nearest, std::hypot(px - x, py - y));
  return nearest;
}

// Whether a black pixel's centre lies within reach of (x, y).
inline bool OnInk(const BitPicture& page, double x, double y, double reach) {
  for (int py = int(std::floor(y - reach - 1)); py <= int(std::ceil(y + reach)); ++py) {
    for (int px = int(std::floor(x - reach - 1)); px <= int(std::ceil(x + reach)); ++px) {
      if (px < 0 || py < 0 || px >= int(page.columns) || py >= int(page.rows) || !page.at(px, py))
        continue;
      if (std::hypot(px + 0.5 - x, py + 0.5 - y) <= reach) return true;
    }
  }
  return false;
}

// The page's black pixels with the drawing's. Scanned edges break one-pixel strokes: an entity
// along the drawn stroke across such a break lies on the drawing, and a sharp corner out on the
// white paper beyond a fillet lies on neither.
inline BitPicture PageOrDrawing(const BitPicture& page, const BitPicture& drawing) {
  BitPicture both = page;
  for (std::size_t i = 0; i < both.pixels.size() && i < drawing.pixels.size(); ++i)
    both.pixels[i] = std::uint8_t(both.pixels[i] | drawing.pixels[i]);
  return both;
}

struct FilletOutcome {
  bool followed = true;  // every entity on ink, the fillet's centre-line along some entity
  bool arc = false;      // an arc within the tolerance of the fillet's centre and radius
};

inline FilletOutcome ScoreFillet(const FilletFigure& f, const BitPicture& page,
                                 const std::vector<Entity>& entities, double tolerance = 2) {
  FilletOutcome o;
  const double reach = f.fillet.width / 2 + 1;
  for (const Entity& e : entities) {
    for (const auto& [x, y] : CentreLine(e)) o.followed = o.followed && OnInk(page, x, y, reach);
    o.arc = o.arc ||
            (e.kind == 2 && std::hypot(e.v[0] - f.fillet.cx, e.v[1] - f.fillet.cy) <= tolerance &&
             std::fabs(e.v[2] - f.fillet.radius) <= tolerance);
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

}  // namespace fidelity
