// Filled shapes more than 64 px across with thin strokes running through them, as a printed score
// sets them at 300 dpi: beams (long slanted bands 10 to 12 px thick, single and doubled) joining
// stems and lying across staff lines, a clef-like blob and a brace-like crescent the staff lines
// run through, and note heads on and between the lines.
#pragma once

#include <cmath>
#include <numbers>
#include <vector>

#include "tests/r2vtool/fidelity_figures.h"

namespace large_shapes_figures {

using fidelity::Figure;
using fidelity::Polygon;

struct ScorePage {
  Figure strokes;                // staff lines and stems
  std::vector<Polygon> shapes;  // beams, clefs, braces and heads
  int columns, rows;
};

// A filled ellipse of half axes a and b, its long axis turned `degrees` anticlockwise.
inline Polygon Ellipse(double cx, double cy, double a, double b, double degrees) {
  const double t = degrees * std::numbers::pi / 180, c = std::cos(t), s = -std::sin(t);
  Polygon p;
  for (int i = 0; i < 40; ++i) {
    const double w = 2 * std::numbers::pi * i / 40, x = a * std::cos(w), y = b * std::sin(w);
    p.push_back({cx + x * c - y * s, cy + x * s + y * c});
  }
  return p;
}

// A note head of `width` by `height` (its long axis turned `tilt` degrees anticlockwise) and a
// stem of `stemPen` up from its right.
struct Note {
  double width, height, tilt, stemPen;
};

// The note's head at (x, cy) and its stem up to `stemTop`; the stem's x.
inline double AddNote(Figure& f, const Note& n, double x, double cy, double stemTop) {
  f.polygons.push_back(Ellipse(x, cy, n.width / 2, n.height / 2, n.tilt));
  const double stemX = x + n.width / 2 - n.stemPen / 2;
  f.strokes.push_back({stemX, cy, stemX, stemTop, n.stemPen});
  return stemX;
}

// A beam `thickness` thick hanging from `top`, from `from` to the right edge of the note's stem at
// `stemX`.
inline void AddBeam(Figure& f, const Note& n, double from, double stemX, double top,
                    double thickness) {
  f.polygons.push_back({{from, top},
                        {stemX + n.stemPen / 2, top},
                        {stemX + n.stemPen / 2, top + thickness},
                        {from, top + thickness}});
}

// A brace from (x, top) to (x, bottom) bulging left by `thickness` at its middle, thin at its ends.
inline Polygon Brace(double x, double top, double bottom, double thickness) {
  Polygon p;
  const double half = (bottom - top) / 2, mid = (top + bottom) / 2;
  for (int i = 0; i <= 40; ++i) {
    const double t = -1 + 2.0 * i / 40;
    p.push_back({x - (thickness + 4) * (1 - t * t), mid + t * half});
  }
  for (int i = 40; i >= 0; --i) {
    const double t = -1 + 2.0 * i / 40;
    p.push_back({x - 4 * (1 - t * t) + 1, mid + t * half});
  }
  return p;
}

// Two staves of five lines 24 px apart (pen 3) joined by a brace the lines start in, each with a
// clef-like blob 84 px tall the lines cross, then groups of two to four heads low on the staff
// whose stems (3 px) rise to a beam (and a second beam under it in every other group) slanted
// across the staff's upper lines.
inline ScorePage BeamedStaves() {
  ScorePage g{{}, {}, 1500, 800};
  constexpr double space = 24, left = 40, right = 1460;
  const double tops[2] = {130, 460};
  g.shapes.push_back(Brace(left + 14, tops[0] - 10, tops[1] + 4 * space + 10, 12));
  for (const double top : tops) {
    for (int line = 0; line < 5; ++line)
      g.strokes.strokes.push_back({left, top + line * space, right, top + line * space, 3});
    g.shapes.push_back(Ellipse(left + 60, top + 2 * space, 17, 42, -15));
    int group = 0;
    for (double x = left + 130; x < right - 260; ++group) {
      const int heads = 2 + group % 3;
      const double step = 40 + 10 * (group % 2), a = 10.5;
      const double rise = group % 2 == 0 ? -14.0 : 18.0;  // the beam's slant over the group
      const double beamTop = top - 0.5 * space + (group % 4) * 6;
      const double x0 = x + a - 1.5, x1 = x0 + (heads - 1) * step;
      for (int h = 0; h < heads; ++h) {
        const double hx = x + h * step, cy = top + space * (3.0 + 0.5 * ((h + group) % 3));
        const double stemX = hx + a - 1.5;
        const double beamY = beamTop + rise * (stemX - x0) / (x1 - x0);
        g.shapes.push_back(Ellipse(hx, cy, a, 8, 20));
        g.strokes.strokes.push_back({stemX, cy - 2, stemX, beamY + 5, 3});
      }
      for (int beam = 0; beam < 1 + group % 2; ++beam) {
        const double y0 = beamTop + beam * 18, thick = 10 + 2 * (group % 2);
        g.shapes.push_back({{x0 - 1.5, y0}, {x1 + 1.5, y0 + rise}, {x1 + 1.5, y0 + rise + thick},
                            {x0 - 1.5, y0 + thick}});
      }
      x = x1 + 90;
    }
  }
  return g;
}

}  // namespace large_shapes_figures
