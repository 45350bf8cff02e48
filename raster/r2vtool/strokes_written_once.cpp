#include "raster/r2vtool/strokes_written_once.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <numbers>

#include "raster/r2vtool/r2v_point.h"

namespace {

constexpr double kUnit = 1024;
constexpr double kInsideSlack = 0.5;
constexpr double kCell = 32;
constexpr double kOverlap = 20;

// A line's or an arc's centre-line (y down; arcs run anticlockwise as displayed), its pen and
// the points along it about a pixel apart.
struct Body {
  bool arc = false;
  R2vPoint a{}, b{}, centre{};
  double radius = 0, startAngle = 0, sweep = 0, length = 0, pen = 0;
  std::vector<R2vPoint> samples;
};

double AngleOf(R2vPoint centre, R2vPoint p) {
  const double a = std::atan2(centre.y - p.y, p.x - centre.x);
  return a < 0 ? a + 2 * std::numbers::pi : a;
}

double Turn(double from, double to) {
  return std::fmod(to - from + 4 * std::numbers::pi, 2 * std::numbers::pi);
}

Body BodyOf(const R2vPrimitive& p) {
  Body body;
  const int kind = p.kind & 15;
  if (kind != 1 && kind != 2) return body;
  const std::int32_t* d = p.data;
  if (kind == 1) {
    body.a = {d[0] / kUnit, d[1] / kUnit};
    body.b = {d[2] / kUnit, d[3] / kUnit};
    body.length = std::hypot(body.b.x - body.a.x, body.b.y - body.a.y);
    body.pen = d[4] / kUnit;
  } else {
    body.arc = true;
    body.centre = {d[0] / kUnit, d[1] / kUnit};
    body.radius = d[2] / kUnit;
    body.a = {d[3] / kUnit, d[4] / kUnit};
    body.b = {d[5] / kUnit, d[6] / kUnit};
    body.startAngle = AngleOf(body.centre, body.a);
    body.sweep = Turn(body.startAngle, AngleOf(body.centre, body.b));
    body.length = body.radius * body.sweep;
    body.pen = d[7] / kUnit;
  }
  if (!(body.length > 0) || !std::isfinite(body.length)) {
    body.length = 0;
    return body;
  }
  const int steps = std::max(1, int(std::ceil(body.length)));
  for (int i = 0; i < steps; ++i) {
    const double t = (i + 0.5) / steps;
    if (!body.arc) {
      body.samples.push_back(body.a + (body.b - body.a) * t);
    } else {
      const double angle = body.startAngle + body.sweep * t;
      body.samples.push_back({body.centre.x + body.radius * std::cos(angle),
                              body.centre.y - body.radius * std::sin(angle)});
    }
  }
  return body;
}

double DistanceTo(const Body& body, R2vPoint p) {
  if (!body.arc) {
    const R2vPoint along = body.b - body.a;
    const double l2 = Dot(along, along);
    const double t = l2 > 0 ? std::clamp(Dot(p - body.a, along) / l2, 0.0, 1.0) : 0;
    const R2vPoint foot = body.a + along * t;
    return std::hypot(p.x - foot.x, p.y - foot.y);
  }
  if (Turn(body.startAngle, AngleOf(body.centre, p)) <= body.sweep)
    return std::fabs(std::hypot(p.x - body.centre.x, p.y - body.centre.y) - body.radius);
  return std::min(std::hypot(p.x - body.a.x, p.y - body.a.y),
                  std::hypot(p.x - body.b.x, p.y - body.b.y));
}

// Whether `inner`, a stroke of its own (longer than its pen), lies inside `outer`'s body.
bool Inside(const Body& inner, const Body& outer) {
  if (inner.length <= inner.pen) return false;
  const double reach = std::max(outer.pen - inner.pen, 0.0) / 2 + kInsideSlack;
  const double piece = inner.length / double(inner.samples.size());
  double outside = 0;
  for (const R2vPoint& s : inner.samples) {
    if (DistanceTo(outer, s) > reach && (outside += piece) > 0) return false;
  }
  return true;
}

// How far from its start (or its end) the line runs inside `outer`'s body.
double InsideFromEnd(const Body& inner, const Body& outer, bool fromStart) {
  const double reach = std::max(outer.pen - inner.pen, 0.0) / 2 + kInsideSlack;
  const double piece = inner.length / double(inner.samples.size());
  const std::size_t n = inner.samples.size();
  double run = 0;
  for (std::size_t k = 0; k < n; ++k) {
    if (DistanceTo(outer, inner.samples[fromStart ? k : n - 1 - k]) > reach) break;
    run += piece;
  }
  return run;
}

// Cuts the shorter of two straight lines overlapping end on within each other's body back to
// where it leaves the longer: over more than kOverlap pixels and half its length, the two would
// stand for one stroke twice. False when it is not cut.
bool CutBackOverlap(R2vPrimitive& line, Body& body, const Body& longer) {
  if (body.arc || longer.arc || body.length > longer.length) return false;
  for (const bool fromStart : {true, false}) {
    const double run = InsideFromEnd(body, longer, fromStart);
    if (run <= kOverlap || 2 * run <= body.length || body.length - run <= body.pen) continue;
    const R2vPoint along = (body.b - body.a) * (1 / body.length);
    const R2vPoint cut = fromStart ? body.a + along * run : body.b - along * run;
    line.data[fromStart ? 0 : 2] = std::int32_t(std::lround(cut.x * kUnit));
    line.data[fromStart ? 1 : 3] = std::int32_t(std::lround(cut.y * kUnit));
    body = BodyOf(line);
    return true;
  }
  return false;
}

}  // namespace

void r2vWriteStrokesOnce(std::vector<R2vPrimitive>& primitives) {
  std::vector<Body> bodies;
  bodies.reserve(primitives.size());
  double right = 0, bottom = 0;
  for (const R2vPrimitive& p : primitives) {
    bodies.push_back(BodyOf(p));
    for (const R2vPoint& s : bodies.back().samples)
      right = std::max(right, s.x), bottom = std::max(bottom, s.y);
  }
  const int columns = int(right / kCell) + 2, rows = int(bottom / kCell) + 2;
  auto cellOf = [&](double x, double y) {
    return std::size_t(std::clamp(int(y / kCell), 0, rows - 1)) * std::size_t(columns) +
           std::size_t(std::clamp(int(x / kCell), 0, columns - 1));
  };
  // Each cell lists the bodies reaching into it (their samples widened by half the pen, and two
  // pixels for the stretch between samples and the slack).
  std::vector<std::vector<std::size_t>> cells(std::size_t(columns) * std::size_t(rows));
  for (std::size_t i = 0; i < bodies.size(); ++i) {
    const double reach = bodies[i].pen / 2 + 2;
    for (const R2vPoint& s : bodies[i].samples) {
      for (double y = s.y - reach; y < s.y + reach + kCell; y += kCell) {
        for (double x = s.x - reach; x < s.x + reach + kCell; x += kCell) {
          std::vector<std::size_t>& cell = cells[cellOf(std::min(x, s.x + reach),
                                                        std::min(y, s.y + reach))];
          if (cell.empty() || cell.back() != i) cell.push_back(i);
        }
      }
    }
  }
  for (std::size_t i = 0; i < bodies.size(); ++i) {
    const Body& inner = bodies[i];
    if (inner.samples.empty() || primitives[i].kind == 0) continue;
    const R2vPoint middle = inner.samples[inner.samples.size() / 2];
    for (const std::size_t j : cells[cellOf(middle.x, middle.y)]) {
      if (j == i || primitives[j].kind == 0 || !Inside(inner, bodies[j])) continue;
      // Of two lying inside each other, the longer one stays (the earlier at equal length).
      const Body& outer = bodies[j];
      if (inner.length > outer.length || (inner.length == outer.length && i < j)) {
        if (Inside(outer, inner)) continue;
      }
      primitives[i].kind = 0;
      break;
    }
  }
  for (std::size_t i = 0; i < bodies.size(); ++i) {
    if (bodies[i].samples.empty() || primitives[i].kind == 0) continue;
    for (const bool atStart : {true, false}) {
      const R2vPoint end = atStart ? bodies[i].samples.front() : bodies[i].samples.back();
      for (const std::size_t j : cells[cellOf(end.x, end.y)]) {
        if (j != i && primitives[j].kind != 0 && !bodies[j].samples.empty() &&
            CutBackOverlap(primitives[i], bodies[i], bodies[j]))
          break;
      }
    }
  }
}
