// Filled shapes in the fidelity bench: filled triangles of several sizes, arrowheads on their
// shafts, diode symbols (a wire through a triangle and a bar at its tip), capacitors (a wire to
// two thick short plates), and dots alone and on wires, at 200, 300 and 400 dpi clean and at
// 300 dpi ragged. Each sheet is converted and its converted pixels erased as the conversion
// command does, and its entities are drawn back (lines, arcs and rings at their widths, SOLIDs
// filled). A shape is written whole when the erasing took it all (at most 2 px and one in fifty
// left) and the drawing covers it to within a pixel (as many left undrawn at most): a SOLID over
// it, or a pen no narrower than the shape less a pixel each side. Taken by a line when the erasing
// took it all but the drawing leaves more of it bare: its fill is lost from the drawing. Left whole
// when the erasing took none of it (beside the pixels where a wire meets it), and cut otherwise: a
// line through it took part of it and left the rest. A filled triangle (SOLID) overshoots by the
// distance of its farthest corner from the nearest black pixel. With JOV_FIDELITY_MISSES set every
// shape taken by a line or cut is listed with the entities about it, and with JOV_FIDELITY_PIXELS
// too its pixels are drawn, kept and erased.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <numbers>
#include <string>
#include <vector>

#include "tests/r2vtool/fidelity_figures.h"

namespace fidelity_filled {

using namespace fidelity;

// The last four are drawn on lines by bench/fidelity_shapes_on_lines.h.
enum ShapeKind {
  kTriangle,
  kArrowhead,
  kDiode,
  kCapacitor,
  kDot,
  kNoteHead,
  kSquareMarker,
  kRoundMarker,
  kRoundedPlate,
  kShapeKinds
};
constexpr const char* kShapeNames[] = {"filled triangles", "arrowheads", "diode symbols",
                                       "capacitor plates", "dots", "note heads",
                                       "square markers", "round markers", "rounded plates"};

struct Shape {
  ShapeKind kind;
  std::vector<Polygon> parts;
  std::vector<Disc> discs;
  std::string what;  // its size, pen and angle, for the listing of cut shapes
  bool Inside(double x, double y) const {
    for (const Polygon& p : parts) {
      if (InsidePolygon(p, x, y)) return true;
    }
    for (const Disc& d : discs) {
      if (std::hypot(x - d.cx, y - d.cy) <= d.radius) return true;
    }
    return false;
  }
};

struct ShapeSheet {
  Figure figure;
  std::vector<Shape> shapes;
  int columns = 0, rows = 0;
};

// Corners of a triangle pointing along (ux, uy) with its tip at (tx, ty).
inline Polygon Head(double tx, double ty, double ux, double uy, double length, double half) {
  const double bx = tx - ux * length, by = ty - uy * length;
  return {{tx, ty}, {bx - uy * half, by + ux * half}, {bx + uy * half, by - ux * half}};
}

// A bar `thickness` thick across (ux, uy), centred on (cx, cy), `length` long.
inline Polygon Bar(double cx, double cy, double ux, double uy, double thickness, double length) {
  const double t = thickness / 2, l = length / 2;
  return {{cx - ux * t - uy * l, cy - uy * t + ux * l},
          {cx + ux * t - uy * l, cy + uy * t + ux * l},
          {cx + ux * t + uy * l, cy + uy * t - ux * l},
          {cx - ux * t + uy * l, cy - uy * t - ux * l}};
}

// Sizes and pens as drawn at 300 dpi.
inline std::string Describe(double size, double pen, double degrees) {
  char text[64];
  std::snprintf(text, sizeof text, "%g px, pen %g, %g degrees", size, pen, degrees);
  return text;
}

inline ShapeSheet MakeShapeSheet(double dpi) {
  const double k = dpi / 300, cell = std::round(150 * k);
  ShapeSheet s;
  constexpr int kPerRow = 10;
  int n = 0;
  auto centre = [&](double& cx, double& cy) {
    cx = (n % kPerRow + 0.5) * cell + 0.25;
    cy = (n / kPerRow + 0.5) * cell + 0.25;
    ++n;
  };
  auto direction = [](double degrees, double& ux, double& uy) {
    ux = std::cos(degrees * std::numbers::pi / 180), uy = -std::sin(degrees * std::numbers::pi / 180);
  };
  double cx = 0, cy = 0, ux = 0, uy = 0;
  // Filled triangles on their own, from marker size to large.
  for (const double size : {8.0, 14.0, 24.0, 40.0, 60.0}) {
    for (const double degrees : {0.0, 40.0, 75.0, 130.0}) {
      centre(cx, cy), direction(degrees, ux, uy);
      const double l = size * k;
      s.shapes.push_back({kTriangle,
                          {Head(cx + ux * l / 2, cy + uy * l / 2, ux, uy, l, l / 2)},
                          {},
                          Describe(size, 0, degrees)});
    }
  }
  // Arrowheads on shafts.
  for (const double head : {10.0, 18.0, 30.0}) {
    for (const double width : {1.0, 2.0}) {
      for (const double degrees : {0.0, 60.0, 145.0, 210.0}) {
        centre(cx, cy), direction(degrees, ux, uy);
        const double half = 55 * k;
        const double tx = cx + ux * half, ty = cy + uy * half;
        s.figure.strokes.push_back({cx - ux * half, cy - uy * half, tx, ty, width * k});
        s.shapes.push_back({kArrowhead,
                            {Head(tx, ty, ux, uy, head * k, head * k / 3)},
                            {},
                            Describe(head, width, degrees)});
      }
    }
  }
  // Diodes: a wire through a triangle whose tip touches a bar across the wire.
  for (const double size : {12.0, 20.0, 30.0}) {
    for (const double width : {1.0, 2.0}) {
      for (const double degrees : {0.0, 30.0, 90.0}) {
        centre(cx, cy), direction(degrees, ux, uy);
        const double l = size * k, half = 55 * k, bar = std::max(2.0, std::round(l / 8));
        s.figure.strokes.push_back(
            {cx - ux * half, cy - uy * half, cx + ux * half, cy + uy * half, width * k});
        const double tx = cx + ux * l / 2, ty = cy + uy * l / 2;
        s.shapes.push_back({kDiode,
                            {Head(tx, ty, ux, uy, l, l * 0.6),
                             Bar(tx + ux * bar / 2, ty + uy * bar / 2, ux, uy, bar, 1.2 * l)},
                            {},
                            Describe(size, width, degrees)});
      }
    }
  }
  // Capacitors: a wire from each side to a plate, the plates a gap apart.
  for (const double thickness : {3.0, 5.0}) {
    for (const double length : {16.0, 28.0}) {
      for (const double degrees : {0.0, 90.0, 45.0}) {
        centre(cx, cy), direction(degrees, ux, uy);
        const double t = thickness * k, l = length * k, gap = std::round(6 * k), half = 55 * k;
        const double d = gap / 2 + t / 2;
        for (const double side : {-1.0, 1.0}) {
          s.figure.strokes.push_back({cx + side * ux * half, cy + side * uy * half,
                                      cx + side * ux * d, cy + side * uy * d, 1.0 * k});
          s.shapes.push_back({kCapacitor,
                              {Bar(cx + side * ux * d, cy + side * uy * d, ux, uy, t, l)},
                              {},
                              Describe(length, thickness, degrees)});
        }
      }
    }
  }
  // Dots: alone, on a wire, and at the joint of a wire's T.
  for (const double radius : {2.5, 4.0, 6.0, 9.0, 13.0}) {
    for (const int setting : {0, 1, 2}) {
      centre(cx, cy), direction(20.0 * setting, ux, uy);
      const double half = 55 * k;
      if (setting >= 1)
        s.figure.strokes.push_back({cx - ux * half, cy - uy * half, cx + ux * half, cy + uy * half, k});
      if (setting == 2) s.figure.strokes.push_back({cx, cy, cx - uy * half, cy + ux * half, k});
      s.shapes.push_back({kDot,
                          {},
                          {{cx, cy, radius * k}},
                          Describe(2 * radius, 1, 20.0 * setting) +
                              (setting == 0 ? " alone" : setting == 1 ? " on a wire" : " at a T")});
    }
  }
  for (const Shape& shape : s.shapes) {
    for (const Polygon& p : shape.parts) s.figure.polygons.push_back(p);
    for (const Disc& d : shape.discs) s.figure.discs.push_back(d);
  }
  s.columns = int(kPerRow * cell);
  s.rows = int((n + kPerRow - 1) / kPerRow * cell);
  return s;
}

struct ShapeScore {
  int shapes[kShapeKinds] = {}, whole[kShapeKinds] = {}, taken[kShapeKinds] = {},
      left[kShapeKinds] = {}, cut[kShapeKinds] = {};
  double overshoot = 0;
  int solids = 0;
  long farErased = 0;  // erased pixels with no drawn entity within kFar px
  int Total(const int (&counts)[kShapeKinds]) const {
    int t = 0;
    for (const int c : counts) t += c;
    return t;
  }
};

// Distance from (x, y) to the nearest black pixel's square; 0 on ink.
inline double DistanceToInk(const BitPicture& page, double x, double y) {
  double best = 1e9;
  const int px = int(std::floor(x)), py = int(std::floor(y));
  for (int yy = std::max(0, py - 20); yy <= std::min(int(page.rows) - 1, py + 20); ++yy) {
    for (int xx = std::max(0, px - 20); xx <= std::min(int(page.columns) - 1, px + 20); ++xx) {
      if (!page.at(xx, yy)) continue;
      const double dx = std::max({xx - x, 0.0, x - (xx + 1)});
      const double dy = std::max({yy - y, 0.0, y - (yy + 1)});
      best = std::min(best, std::hypot(dx, dy));
    }
  }
  return best;
}

inline void ListShape(const Shape& shape, const char* how, const char* sheet, int pixels,
                      int erased, int undrawn, const Erasure& e, const BitPicture& page,
                      double left, double top, double right, double bottom) {
  const std::vector<Entity>& entities = e.conversion.entities;
  std::printf("%s %s (%s) at %.0f %.0f on the %s sheet: %d px, %d erased, %d undrawn:", how,
              kShapeNames[shape.kind], shape.what.c_str(), (left + right) / 2, (top + bottom) / 2,
              sheet, pixels, erased, undrawn);
  for (const Entity& e : entities) {
    const double ex = e.kind == 1 ? (e.v[0] + e.v[2]) / 2 : e.v[0];
    const double ey = e.kind == 1 ? (e.v[1] + e.v[3]) / 2 : e.v[1];
    if (ex < left - 60 || ex > right + 60 || ey < top - 60 || ey > bottom + 60) continue;
    std::printf(" [%d", e.kind);
    for (const double v : e.v) std::printf(" %.1f", v);
    std::printf("]");
  }
  std::printf("\n");
  if (std::getenv("JOV_FIDELITY_PIXELS") == nullptr) return;
  // Each pixel about the shape: '#' kept in the shape, 'x' erased from it, '+' kept and 'o'
  // erased outside it.
  for (int y = std::max(0, int(top) - 4); y <= std::min(int(page.rows) - 1, int(bottom) + 4); ++y) {
    std::printf("  %4d ", y);
    for (int x = std::max(0, int(left) - 4); x <= std::min(int(page.columns) - 1, int(right) + 4);
         ++x) {
      const bool in = shape.Inside(x + 0.5, y + 0.5);
      std::printf("%c", !page.at(x, y) ? '.' : e.erased.at(x, y) ? (in ? 'x' : 'o') : (in ? '#' : '+'));
    }
    std::printf("\n");
  }
}

// Answers the conversion with what its erasing took.
inline Erasure ScoreShapeSheet(const ShapeSheet& sheet, const BitPicture& page, double dpi,
                               const char* name, ShapeScore& score) {
  const Erasure e = ConvertAndErase(page, dpi);
  const bool list = std::getenv("JOV_FIDELITY_MISSES") != nullptr;
  const BitPicture drawn =
      Render(FigureOf(e.conversion.entities), int(page.columns), int(page.rows));
  auto drawnNear = [&](int x, int y) {
    for (int dy = -1; dy <= 1; ++dy) {
      for (int dx = -1; dx <= 1; ++dx) {
        const int nx = x + dx, ny = y + dy;
        if (nx >= 0 && ny >= 0 && nx < int(drawn.columns) && ny < int(drawn.rows) &&
            drawn.at(nx, ny))
          return true;
      }
    }
    return false;
  };
  // Erased pixels far from everything drawn: taken with no entity standing for them.
  constexpr int kFar = 8;
  std::vector<int> drawnRows(std::size_t(page.rows) * page.columns);  // drawn pixels by column, summed down
  for (int y = 0; y < int(page.rows); ++y) {
    for (int x = 0; x < int(page.columns); ++x) {
      drawnRows[std::size_t(y) * page.columns + x] =
          drawn.at(x, y) + (y > 0 ? drawnRows[std::size_t(y - 1) * page.columns + x] : 0);
    }
  }
  for (int y = 0; y < int(page.rows); ++y) {
    for (int x = 0; x < int(page.columns); ++x) {
      if (!page.at(x, y) || !e.erased.at(x, y)) continue;
      const int top = std::max(0, y - kFar) - 1, bottom = std::min(int(page.rows) - 1, y + kFar);
      bool near = false;
      for (int xx = std::max(0, x - kFar); xx <= std::min(int(page.columns) - 1, x + kFar) && !near;
           ++xx) {
        const int below = drawnRows[std::size_t(bottom) * page.columns + xx];
        near = below - (top >= 0 ? drawnRows[std::size_t(top) * page.columns + xx] : 0) > 0;
      }
      score.farErased += !near;
    }
  }
  for (const Entity& en : e.conversion.entities) {
    if (en.kind != 4) continue;
    ++score.solids;
    for (int i = 0; i < 3; ++i)
      score.overshoot = std::max(score.overshoot, DistanceToInk(page, en.v[2 * i], en.v[2 * i + 1]));
  }
  for (const Shape& shape : sheet.shapes) {
    double left = 1e9, top = 1e9, right = -1e9, bottom = -1e9;
    for (const Polygon& p : shape.parts) {
      for (const auto& [x, y] : p) {
        left = std::min(left, x), right = std::max(right, x);
        top = std::min(top, y), bottom = std::max(bottom, y);
      }
    }
    for (const Disc& d : shape.discs) {
      left = std::min(left, d.cx - d.radius), right = std::max(right, d.cx + d.radius);
      top = std::min(top, d.cy - d.radius), bottom = std::max(bottom, d.cy + d.radius);
    }
    int pixels = 0, erased = 0, erasedInside = 0, undrawn = 0;
    for (int y = std::max(0, int(top) - 1); y <= std::min(int(page.rows) - 1, int(bottom) + 1); ++y) {
      for (int x = std::max(0, int(left) - 1); x <= std::min(int(page.columns) - 1, int(right) + 1);
           ++x) {
        if (!page.at(x, y) || !shape.Inside(x + 0.5, y + 0.5)) continue;
        ++pixels;
        undrawn += !drawnNear(x, y);
        if (!e.erased.at(x, y)) continue;
        ++erased;
        // Beside a black pixel of no shape (where a wire meets it) a line's end may take a pixel.
        bool beside = false;
        for (int dy = -1; dy <= 1; ++dy) {
          for (int dx = -1; dx <= 1; ++dx) {
            const int nx = x + dx, ny = y + dy;
            if (nx < 0 || ny < 0 || nx >= int(page.columns) || ny >= int(page.rows)) continue;
            beside = beside || (page.at(nx, ny) && !shape.Inside(nx + 0.5, ny + 0.5));
          }
        }
        erasedInside += !beside;
      }
    }
    ++score.shapes[shape.kind];
    const int kept = pixels - erased, spare = 2 + pixels / 50;
    if (kept <= spare && undrawn <= spare) {
      ++score.whole[shape.kind];
    } else if (kept <= spare) {
      ++score.taken[shape.kind];
      if (list)
        ListShape(shape, "taken", name, pixels, erased, undrawn, e, page, left, top, right, bottom);
    } else if (erasedInside == 0) {
      ++score.left[shape.kind];
    } else {
      ++score.cut[shape.kind];
      if (list)
        ListShape(shape, "cut", name, pixels, erased, undrawn, e, page, left, top, right, bottom);
    }
  }
  return e;
}

inline ShapeScore ScoreFilledShapes() {
  ShapeScore score;
  for (const double dpi : {200.0, 300.0, 400.0}) {
    const ShapeSheet sheet = MakeShapeSheet(dpi);
    const char* name =
        dpi == 200 ? "200 dpi clean" : dpi == 300 ? "300 dpi clean" : "400 dpi clean";
    ScoreShapeSheet(sheet, Render(sheet.figure, sheet.columns, sheet.rows), dpi, name, score);
  }
  const ShapeSheet sheet = MakeShapeSheet(300);
  ScoreShapeSheet(sheet, RaggedEdges(Render(sheet.figure, sheet.columns, sheet.rows), 301), 300,
                  "300 dpi ragged", score);
  return score;
}

// The shapes written whole, taken by a line, left whole and cut, by kind.
inline void PrintShapeTable(const char* title, const ShapeScore& s) {
  std::printf("\n%s\n", title);
  std::printf("  %-17s %6s  %13s  %15s  %10s  %5s\n", "", "shapes", "written whole",
              "taken by a line", "left whole", "cut");
  for (int k = 0; k < kShapeKinds; ++k) {
    if (s.shapes[k] == 0) continue;
    std::printf("  %-17s %6d  %13d  %15d  %10d  %5d\n", kShapeNames[k], s.shapes[k], s.whole[k],
                s.taken[k], s.left[k], s.cut[k]);
  }
  const int cut = s.Total(s.cut), taken = s.Total(s.taken);
  std::printf("  all               %6d  %13d  %15d  %10d  %5d   goal 0 taken, 0 cut  %s\n",
              s.Total(s.shapes), s.Total(s.whole), taken, s.Total(s.left), cut,
              cut == 0 && taken == 0 ? "met" : "NOT MET");
  std::printf("  erased pixels with no entity within 8 px  %ld   goal 0  %s\n", s.farErased,
              s.farErased == 0 ? "met" : "NOT MET");
}

inline void PrintFilledShapes() {
  const ShapeScore s = ScoreFilledShapes();
  PrintShapeTable("Filled shapes (200, 300, 400 dpi clean, 300 dpi ragged), converted and erased",
                  s);
  std::printf("  SOLID corners beyond the ink: %d SOLIDs, at most %.1f px   goal <= 0.5 px  %s\n",
              s.solids, s.overshoot, s.overshoot <= 0.5 ? "met" : "NOT MET");
}

}  // namespace fidelity_filled
