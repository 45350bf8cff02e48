// Entities written twice over one stroke: the geometry stands in the drawing twice though the
// page drew it once.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

#include "tests/r2vtool/fidelity_figures.h"

namespace written_twice {

using fidelity::Entity;

// A point of a line's, an arc's or a circle's centre-line and the unit direction there.
struct Along {
  double x, y, ux, uy;
};

// The centre-line of a line, an arc or a circle (its ring once round) sampled about once a pixel
// (the middle of each of `steps` equal stretches), with the pen; empty for other kinds and for no
// length.
struct CentreLine {
  double length = 0, pen = 0;
  std::vector<Along> samples;
};

inline CentreLine CentreLineOf(const Entity& e) {
  CentreLine c;
  if (e.kind != 1 && e.kind != 2 && e.kind != 3) return c;
  const std::vector<double>& v = e.v;
  double a0 = 0, sweep = 0;
  if (e.kind == 1) {
    c.length = std::hypot(v[2] - v[0], v[3] - v[1]);
    c.pen = v[4];
  } else if (e.kind == 3) {
    sweep = 2 * std::numbers::pi;
    c.length = v[2] * sweep;
    c.pen = v[3];
  } else {
    a0 = fidelity::UpAngle(v[0], v[1], v[3], v[4]);
    sweep = std::fmod(fidelity::UpAngle(v[0], v[1], v[5], v[6]) - a0 + 4 * std::numbers::pi,
                      2 * std::numbers::pi);
    c.length = v[2] * sweep;
    c.pen = v[7];
  }
  if (!(c.length > 0) || !std::isfinite(c.length)) {
    c.length = 0;
    return c;
  }
  const int steps = std::max(1, int(std::ceil(c.length)));
  for (int i = 0; i < steps; ++i) {
    const double t = (i + 0.5) / steps;
    if (e.kind == 1) {
      c.samples.push_back({v[0] + (v[2] - v[0]) * t, v[1] + (v[3] - v[1]) * t,
                           (v[2] - v[0]) / c.length, (v[3] - v[1]) / c.length});
    } else {
      const double a = a0 + sweep * t;
      c.samples.push_back(
          {v[0] + v[2] * std::cos(a), v[1] - v[2] * std::sin(a), -std::sin(a), -std::cos(a)});
    }
  }
  return c;
}

// Entities written twice over one stroke: two lines or arcs whose centre-lines run within each
// other's pen over more than kTwiceOver pixels and over more than half the shorter one (a stroke
// crossing a wide one at a shallow angle runs inside it for a while, but is its own stroke
// beyond), or one lying inside another's body (its
// centre-line, all but a pixel of it, within the other's half pen less its own and kInsideSlack;
// a line no longer than its pen is a dot where strokes meet, not a stroke of its own). Each such
// pair counts once.
constexpr double kTwiceOver = 20;
constexpr double kInsideSlack = 0.5;

// Distance from (x, y) to a line's, an arc's or a circle's centre-line.
inline double DistanceToCentreLine(const Entity& e, double x, double y) {
  const std::vector<double>& v = e.v;
  if (e.kind == 3) return std::fabs(std::hypot(x - v[0], y - v[1]) - v[2]);
  if (e.kind == 1) {
    const double dx = v[2] - v[0], dy = v[3] - v[1], l2 = dx * dx + dy * dy;
    const double t = l2 > 0 ? std::clamp(((x - v[0]) * dx + (y - v[1]) * dy) / l2, 0.0, 1.0) : 0;
    return std::hypot(x - v[0] - t * dx, y - v[1] - t * dy);
  }
  const double a0 = fidelity::UpAngle(v[0], v[1], v[3], v[4]);
  const double sweep = std::fmod(
      fidelity::UpAngle(v[0], v[1], v[5], v[6]) - a0 + 4 * std::numbers::pi, 2 * std::numbers::pi);
  const double from = std::fmod(fidelity::UpAngle(v[0], v[1], x, y) - a0 + 4 * std::numbers::pi,
                                2 * std::numbers::pi);
  if (from <= sweep) return std::fabs(std::hypot(x - v[0], y - v[1]) - v[2]);
  return std::min(std::hypot(x - v[3], y - v[4]), std::hypot(x - v[5], y - v[6]));
}

struct TwicePair {
  std::size_t a, b;
  double over;  // the longer of the two stretches lying in the other's body
};

inline std::vector<TwicePair> WrittenTwice(const std::vector<Entity>& entities) {
  constexpr double kCell = 32;
  std::vector<CentreLine> lines;
  double right = 0, bottom = 0;
  for (const Entity& e : entities) {
    lines.push_back(CentreLineOf(e));
    for (const Along& a : lines.back().samples)
      right = std::max(right, a.x), bottom = std::max(bottom, a.y);
  }
  const int columns = int(right / kCell) + 2, rows = int(bottom / kCell) + 2;
  // Each cell lists the entities whose body (the centre-line's samples widened by half the pen
  // and a pixel for the stretch between samples) reaches into it.
  std::vector<std::vector<std::size_t>> cells(std::size_t(columns) * rows);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const double reach = std::max(lines[i].pen, 1.0) / 2 + 1;
    for (const Along& a : lines[i].samples) {
      for (int cy = std::max(0, int((a.y - reach) / kCell));
           cy <= std::min(rows - 1, int((a.y + reach) / kCell)); ++cy) {
        for (int cx = std::max(0, int((a.x - reach) / kCell));
             cx <= std::min(columns - 1, int((a.x + reach) / kCell)); ++cx) {
          std::vector<std::size_t>& cell = cells[std::size_t(cy) * columns + cx];
          if (cell.empty() || cell.back() != i) cell.push_back(i);
        }
      }
    }
  }
  // along[{a, b}]: the lengths of a's centre-line lying within b's pen, and with a's own pen
  // inside b's body.
  struct Within {
    std::size_t of;
    double pens, body;
  };
  std::vector<std::pair<std::pair<std::size_t, std::size_t>, std::pair<double, double>>> along;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const CentreLine& c = lines[i];
    if (c.samples.empty()) continue;
    const double piece = c.length / double(c.samples.size());
    std::vector<Within> mine;
    for (const Along& a : c.samples) {
      const int cx = std::clamp(int(a.x / kCell), 0, columns - 1),
                cy = std::clamp(int(a.y / kCell), 0, rows - 1);
      for (const std::size_t j : cells[std::size_t(cy) * columns + cx]) {
        if (j == i) continue;
        const double d = DistanceToCentreLine(entities[j], a.x, a.y);
        if (d > std::max(lines[j].pen, 1.0) / 2) continue;
        auto it =
            std::find_if(mine.begin(), mine.end(), [&](const Within& m) { return m.of == j; });
        if (it == mine.end()) it = mine.insert(mine.end(), {j, 0, 0});
        it->pens += piece;
        it->body += d <= std::max(lines[j].pen - c.pen, 0.0) / 2 + kInsideSlack ? piece : 0;
      }
    }
    for (const Within& m : mine) along.push_back({{i, m.of}, {m.pens, m.body}});
  }
  std::sort(along.begin(), along.end());
  std::vector<TwicePair> pairs;
  auto lengthsOf = [&](std::size_t a, std::size_t b) {
    const auto it = std::lower_bound(along.begin(), along.end(),
                                     std::pair{std::pair{a, b}, std::pair{0.0, 0.0}});
    return it != along.end() && it->first == std::pair{a, b} ? it->second : std::pair{0.0, 0.0};
  };
  for (const auto& [key, length] : along) {
    const auto [a, b] = key;
    const std::pair<double, double> back = lengthsOf(b, a);
    if (a > b && back.first > 0) continue;  // the pair was judged from its other side
    auto inside = [&](std::size_t i, double body) {
      return body > 0 && body >= lines[i].length - 1 && lines[i].length > lines[i].pen;
    };
    const double over = std::max(length.first, back.first);
    if ((over > kTwiceOver && over > std::min(lines[a].length, lines[b].length) / 2) ||
        inside(a, length.second) || inside(b, back.second))
      pairs.push_back({std::min(a, b), std::max(a, b), over});
  }
  return pairs;
}

// The entity as text: its kind, where it lies and its pen (a filled triangle has only corners).
inline std::string Place(const Entity& en) {
  const std::vector<double>& v = en.v;
  char text[160];
  switch (en.kind) {
    case 1:
      std::snprintf(text, sizeof text, "kind 1 (%.1f, %.1f) (%.1f, %.1f) pen %.1f", v[0], v[1],
                    v[2], v[3], v[4]);
      break;
    case 2:
      std::snprintf(text, sizeof text,
                    "kind 2 centre (%.1f, %.1f) radius %.1f from (%.1f, %.1f) to (%.1f, %.1f) "
                    "pen %.1f",
                    v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]);
      break;
    case 3:
      std::snprintf(text, sizeof text, "kind 3 (%.1f, %.1f) radius %.1f pen %.1f", v[0], v[1],
                    v[2], v[3]);
      break;
    default:
      std::snprintf(text, sizeof text, "kind 4 (%.1f, %.1f) (%.1f, %.1f) (%.1f, %.1f)", v[0],
                    v[1], v[2], v[3], v[4], v[5]);
  }
  return text;
}

// The pair as a line of text: each entity as Place gives it, styled when it has a line style.
inline std::string Describe(const std::vector<Entity>& entities, const TwicePair& p) {
  std::string text = "written twice over " + std::to_string(int(std::lround(p.over))) + " px:";
  for (const std::size_t i : {p.a, p.b}) {
    const Entity& en = entities[i];
    text += (en.flags & 16) != 0 ? " styled " : " ";
    text += Place(en);
    if (i == p.a) text += " and";
  }
  return text;
}

}  // namespace written_twice
