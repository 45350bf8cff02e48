// Ruled tables of figures as forms and reports print them: columns of numbers left-aligned in
// their cells, so that the leading figures of the rows (most of them a "1") stand one above the
// other, each figure drawn with a pen from a few strokes.
#pragma once

#include "tests/r2vtool/fidelity_figures.h"

namespace table_figures {

// How a face draws its "1": with a long flag and a foot (a serif or typewriter face), or with a
// short flag alone, hardly wider than the stem's pen (a sans-serif face).
enum class One { kFooted, kSans };

// A digit (1, 4, 7, or any other as a 0) in a box `w` wide and `h` high whose top left corner is
// (x, y).
inline void Digit(fidelity::Figure& f, int digit, double x, double y, double w, double h,
                  double pen, One one = One::kFooted) {
  auto s = [&](double x0, double y0, double x1, double y1) {
    f.strokes.push_back({x + x0 * w, y + y0 * h, x + x1 * w, y + y1 * h, pen});
  };
  switch (digit) {
    case 1:  // a stem with its flag, and its foot
      s(0.55, 0, 0.55, 1);
      if (one == One::kSans) {
        s(0.55, 0, 0.3, 0.15);
        break;
      }
      s(0.55, 0, 0.2, 0.2);
      s(0.25, 1, 0.85, 1);
      break;
    case 4:
      s(0.7, 0, 0.7, 1);
      s(0.7, 0, 0.05, 0.7);
      s(0.05, 0.7, 0.95, 0.7);
      break;
    case 7:
      s(0.05, 0, 0.95, 0);
      s(0.95, 0, 0.35, 1);
      break;
    default:  // an upright box with cut corners
      s(0.2, 0, 0.8, 0);
      s(0.8, 0, 1, 0.2);
      s(1, 0.2, 1, 0.8);
      s(1, 0.8, 0.8, 1);
      s(0.8, 1, 0.2, 1);
      s(0.2, 1, 0, 0.8);
      s(0, 0.8, 0, 0.2);
      s(0, 0.2, 0.2, 0);
      break;
  }
}

struct Table {
  fidelity::Figure figure;
  int columns = 0, rows = 0;
};

// `rows` rows of `columns` cells at `dpi`, each cell holding four figures whose first is a "1" in
// most rows (chosen from `seed`), between horizontal rules (every row, or every fifth) and the
// cells' vertical rules. With `tight` rows the figures are taller than the white between two rows.
inline Table StackedFigures(double dpi, int rows, int columns, bool ruleEveryRow, bool tight,
                            unsigned seed, One one = One::kFooted) {
  const double k = dpi / 200;
  const double rowPitch = 36 * k, h = (tight ? 27 : 22) * k, w = 12 * k, pen = 2.5 * k;
  const double cell = 140 * k, left = 30 * k, top = 30 * k;
  Table t;
  unsigned state = seed;
  auto next = [&]() {
    state = state * 1103515245u + 12345u;
    return int((state >> 16) % 10);
  };
  for (int c = 0; c < columns; ++c) {
    for (int r = 0; r < rows; ++r) {
      const double x = left + c * cell + 10 * k, y = top + r * rowPitch + (rowPitch - h) / 2;
      for (int d = 0; d < 4; ++d) {
        const int digit = d == 0 ? (next() < 8 ? 1 : 4) : (next() % 4 == 0 ? 1 : next() % 3 * 3 + 1);
        Digit(t.figure, digit, x + d * (w + 5 * k), y, w, h, pen, one);
      }
    }
  }
  const double right = left + columns * cell, bottom = top + rows * rowPitch;
  for (int r = 0; r <= rows; r += ruleEveryRow ? 1 : 5)
    t.figure.strokes.push_back({left, top + r * rowPitch, right, top + r * rowPitch, 2 * k});
  for (int c = 0; c <= columns; ++c)
    t.figure.strokes.push_back({left + c * cell, top, left + c * cell, bottom, 2 * k});
  t.columns = int(right + 30 * k);
  t.rows = int(bottom + 30 * k);
  return t;
}

}  // namespace table_figures
