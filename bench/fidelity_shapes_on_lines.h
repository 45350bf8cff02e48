// Filled shapes centred on lines, as scores, charts and circuits draw them: staves of five lines
// with tilted elliptic note heads on the lines and between them (some with a stem), grid lines
// with square and round markers centred on them (between crossings and on them), and thick
// plates with round ends that a wire crosses or runs up to (capacitors), at 300 dpi clean and
// ragged and at 600 dpi clean. Each sheet is converted and erased as the conversion command does
// and its shapes scored as bench/fidelity_filled_shapes.h scores them (goal: none cut, none
// taken by a line). Beside that, the length of the written lines and arcs whose ink stays in
// the image: a sample of an entity's centre-line every pixel counts as left when the page's
// pixel under it is black and the erasing kept it (goal under 1 %).
#pragma once

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <numbers>

#include "bench/conversion_faults.h"
#include "bench/fidelity_filled_shapes.h"
#include "tests/r2vtool/large_shapes_figures.h"

namespace fidelity_on_lines {

using namespace fidelity;
using fidelity_filled::Shape;
using fidelity_filled::ShapeSheet;

using large_shapes_figures::Ellipse;

inline ShapeSheet MakeShapesOnLines(double dpi) {
  const double k = dpi / 300;
  ShapeSheet s;
  double top = 100 * k;
  // Staves: lines 20 px apart at 300 dpi, pens 1.5 and 2.5 px; note heads a staff space high,
  // tilted 20 degrees, alternately on a line and between two.
  for (const double pen : {1.5, 2.5}) {
    const double space = 20 * k, left = 40 * k, right = 1240 * k;
    for (int line = 0; line < 5; ++line) {
      const double y = top + line * space;
      s.figure.strokes.push_back({left, y, right, y, pen * k});
    }
    int step = 0;
    for (double x = left + 40 * k; x < right - 40 * k; x += 46 * k, ++step) {
      const double cy = top + space * (step % 9) / 2;  // on a line at even steps
      const double b = space / 2 + 0.5 * k, a = 1.35 * b;
      s.shapes.push_back({fidelity_filled::kNoteHead,
                          {Ellipse(x, cy, a, b, 20)},
                          {},
                          fidelity_filled::Describe(2 * b, pen, 20) +
                              (step % 9 % 2 == 0 ? " on a line" : " between lines")});
      if (step % 3 == 0)
        s.figure.strokes.push_back({x + a - 1.5 * k, cy, x + a - 1.5 * k, cy - 3.5 * space, 1.5 * k});
    }
    top += 9 * space;
  }
  // Grids: lines 70 px apart at 300 dpi, markers centred on them between crossings and on some
  // crossings.
  for (const double pen : {1.0, 2.0}) {
    const double cell = 70 * k, left = 40 * k;
    const int cells = 16;
    for (int i = 0; i <= 4; ++i) {
      s.figure.strokes.push_back(
          {left, top + i * cell, left + cells * cell, top + i * cell, pen * k});
    }
    for (int i = 0; i <= cells; ++i)
      s.figure.strokes.push_back({left + i * cell, top, left + i * cell, top + 4 * cell, pen * k});
    int n = 0;
    for (int row = 0; row <= 4; ++row) {
      for (int column = 0; column < cells; ++column, ++n) {
        const bool crossing = n % 5 == 4;
        const double x = left + column * cell + (crossing ? 0 : cell / 2), y = top + row * cell;
        const double size = (8 + 4 * (n % 3)) * k;  // 8, 12 and 16 px across
        if (column == 0 && crossing) continue;
        if (n % 2 == 0) {
          const double h = size / 2;
          s.shapes.push_back({fidelity_filled::kSquareMarker,
                              {{{x - h, y - h}, {x + h, y - h}, {x + h, y + h}, {x - h, y + h}}},
                              {},
                              fidelity_filled::Describe(size / k, pen, 0) +
                                  (crossing ? " on a crossing" : "")});
        } else {
          s.shapes.push_back({fidelity_filled::kRoundMarker,
                              {},
                              {{x, y, size / 2}},
                              fidelity_filled::Describe(size / k, pen, 0) +
                                  (crossing ? " on a crossing" : "")});
        }
      }
    }
    top += 4 * cell + 60 * k;
  }
  // Plates with round ends: a wire crossing one, and a capacitor's two plates with a wire up to
  // each, in three directions.
  const double cellSize = 150 * k;
  int n = 0;
  for (const double thickness : {5.0, 8.0}) {
    for (const double length : {24.0, 40.0}) {
      for (const double degrees : {0.0, 30.0, 90.0}) {
        for (const bool crossing : {true, false}) {
          const double cx = (n % 8 + 0.5) * cellSize + 0.25, cy = top + (n / 8 + 0.5) * cellSize;
          ++n;
          const double a = degrees * std::numbers::pi / 180, ux = std::cos(a), uy = -std::sin(a);
          const double t = thickness * k, l = length * k, half = 60 * k, gap = 7 * k;
          auto plate = [&](double px, double py) {
            const double h = (l - t) / 2;  // the straight part between the round ends
            s.shapes.push_back({fidelity_filled::kRoundedPlate,
                                {fidelity_filled::Bar(px, py, ux, uy, t, l - t)},
                                {{px - uy * h, py + ux * h, t / 2}, {px + uy * h, py - ux * h, t / 2}},
                                fidelity_filled::Describe(length, thickness, degrees) +
                                    (crossing ? " crossed by a wire" : " of a capacitor")});
          };
          if (crossing) {
            s.figure.strokes.push_back(
                {cx - ux * half, cy - uy * half, cx + ux * half, cy + uy * half, 1.5 * k});
            plate(cx, cy);
            continue;
          }
          const double d = gap / 2 + t / 2;
          for (const double side : {-1.0, 1.0}) {
            s.figure.strokes.push_back({cx + side * ux * half, cy + side * uy * half,
                                        cx + side * ux * d, cy + side * uy * d, 1.5 * k});
            plate(cx + side * ux * d, cy + side * uy * d);
          }
        }
      }
    }
  }
  top += (n + 7) / 8 * cellSize;
  for (const Shape& shape : s.shapes) {
    for (const Polygon& p : shape.parts) s.figure.polygons.push_back(p);
    for (const Disc& d : shape.discs) s.figure.discs.push_back(d);
  }
  s.columns = int(std::max(1300 * k, 8 * cellSize));
  s.rows = int(top + 20 * k);
  return s;
}

struct InkLeft {
  // pixels of centre-line, of them over kept ink, and over the kept ink of filled shapes left
  // whole that are deeper than the entity's half pen and a pixel (their ink, not the entity's:
  // not in `left`)
  double length = 0, left = 0, throughShapes = 0;
};

// The written lines' and arcs' length whose ink the erasing kept.
inline void AddInkLeft(const Erasure& e, const BitPicture& page, InkLeft& ink) {
  const std::vector<std::uint16_t> leftWhole = conversion_faults::ShapesLeftWhole(page, e.erased, e.dpi);
  for (const Entity& en : e.conversion.entities) {
    if (en.kind != 1 && en.kind != 2) continue;
    const std::vector<double>& v = en.v;
    std::vector<std::pair<double, double>> points;
    double length = 0;
    if (en.kind == 1) {
      length = std::hypot(v[2] - v[0], v[3] - v[1]);
      const int steps = std::max(1, int(std::ceil(length)));
      for (int i = 0; i <= steps; ++i)
        points.emplace_back(v[0] + (v[2] - v[0]) * i / steps, v[1] + (v[3] - v[1]) * i / steps);
    } else {
      const double a0 = UpAngle(v[0], v[1], v[3], v[4]);
      const double sweep =
          std::fmod(UpAngle(v[0], v[1], v[5], v[6]) - a0 + 4 * std::numbers::pi,
                    2 * std::numbers::pi);
      length = v[2] * sweep;
      const int steps = std::max(1, int(std::ceil(length)));
      for (int i = 0; i <= steps; ++i) {
        const double a = a0 + sweep * i / steps;
        points.emplace_back(v[0] + v[2] * std::cos(a), v[1] - v[2] * std::sin(a));
      }
    }
    const double pen = en.kind == 1 ? v[4] : v[7];
    int kept = 0, shape = 0;
    for (const auto& [x, y] : points) {
      const int px = int(std::floor(x)), py = int(std::floor(y));
      if (px < 0 || py < 0 || px >= int(page.columns) || py >= int(page.rows)) continue;
      if (!page.at(px, py) || e.erased.at(px, py)) continue;
      if (leftWhole[std::size_t(py) * page.columns + std::size_t(px)] > pen / 2 + 1) ++shape;
      else ++kept;
    }
    ink.length += length;
    ink.left += length * kept / double(points.size());
    ink.throughShapes += length * shape / double(points.size());
  }
}

inline void PrintShapesOnLines() {
  fidelity_filled::ShapeScore score;
  InkLeft ink;
  struct Run {
    double dpi;
    bool ragged;
    const char* name;
  };
  for (const Run& run : {Run{300, false, "300 dpi clean, on lines"},
                         Run{300, true, "300 dpi ragged, on lines"},
                         Run{600, false, "600 dpi clean, on lines"}}) {
    const ShapeSheet sheet = MakeShapesOnLines(run.dpi);
    const BitPicture clean = Render(sheet.figure, sheet.columns, sheet.rows);
    const BitPicture page = run.ragged ? RaggedEdges(clean, 71) : clean;
    const Erasure e = fidelity_filled::ScoreShapeSheet(sheet, page, run.dpi, run.name, score);
    AddInkLeft(e, page, ink);
  }
  fidelity_filled::PrintShapeTable(
      "Filled shapes on lines: note heads on staves, markers on grid lines, plates with round "
      "ends (300 dpi clean and ragged, 600 dpi clean)",
      score);
  const double share = ink.length > 0 ? 100 * ink.left / ink.length : 0;
  std::printf("  entity length whose ink stays in the image  %.0f of %.0f px  %.2f %%   goal < 1 %%  "
              "%s\n",
              ink.left, ink.length, share, share < 1 ? "met" : "NOT MET");
  std::printf("  entity length through filled shapes left whole (their ink)  %.0f px\n",
              ink.throughShapes);
}

}  // namespace fidelity_on_lines
