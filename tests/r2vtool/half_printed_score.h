// A score printed at 150 dpi and scanned at 300: every pixel of the print a square of four, the
// staff lines 3 px wide and 14 px apart, heads of about 19 by 12 px whose rims step two pixels at
// a time, stems 5 px wide. Recognition writes some of these heads as solids over part of the head
// or as a small circle or a short wide stroke in its middle, short of a crescent of its core.
#pragma once

#include <cstddef>
#include <cstdint>

#include "tests/r2vtool/fidelity_figures.h"
#include "tests/r2vtool/large_shapes_figures.h"

namespace half_printed_score {

// A head's half axes (pixels of the print) and the turn of its long axis, degrees anticlockwise.
struct Head {
  double a, b, degrees;
};

// A staff of the print from x = 10 to x = `right` with its top line at `top`, eight heads from
// the second space below the top line to a ledger line below the staff, `shift` pixels along it;
// two heads in three with a stem going down from their left.
inline void AddStaff(fidelity::Figure& f, double top, double right, const Head& h, double shift) {
  const double space = 7, pen = 1.5;
  for (int line = 0; line < 5; ++line) {
    const double y = top + line * space;
    f.strokes.push_back({10, y, right, y, pen});
  }
  for (int step = 0; step < 8; ++step) {
    const double x = 25 + 21 * step + shift, cy = top + space * (step + 3) / 2;
    const double ledger = top + 5 * space, stem = x - h.a + 1.25;
    if (step + 3 >= 10) f.strokes.push_back({x - 1.6 * h.a, ledger, x + 1.6 * h.a, ledger, pen});
    f.polygons.push_back(large_shapes_figures::Ellipse(x, cy, h.a, h.b, h.degrees));
    if (step % 3 != 2) f.strokes.push_back({stem, cy + 1, stem, cy + 3 * space, 2.5});
  }
}

// The print scanned at twice its resolution: each of its pixels four of the page's.
inline BitPicture Scanned(const BitPicture& print) {
  BitPicture page{2 * print.rows, 2 * print.columns};
  page.pixels.assign(std::size_t(page.rows) * page.columns, 0);
  for (std::uint32_t y = 0; y < page.rows; ++y) {
    for (std::uint32_t x = 0; x < page.columns; ++x) page.set(x, y, print.at(x / 2, y / 2));
  }
  return page;
}

}  // namespace half_printed_score
