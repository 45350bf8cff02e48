// A dense wave drawn with a thin pen, as a report's plot of a noisy signal draws it.
#pragma once

#include <cmath>
#include <numbers>

#include "tests/r2vtool/fidelity_figures.h"

namespace thin_waves {

// A wave 400 px long drawn with a `pen` px pen whose sides lie `white` px apart at half height,
// `amplitude` px from crest to trough, 20 px below the top and 30 px in from the left.
inline fidelity::Figure Wave(double pen, double white, double amplitude) {
  fidelity::Figure f;
  const double period = 2 * (pen + white), x0 = 30, y0 = 20 + amplitude / 2;
  double px = x0, py = y0;
  for (double t = 0.25; t <= 400; t += 0.25) {
    const double x = x0 + t, y = y0 + amplitude * std::sin(2 * std::numbers::pi * t / period) / 2;
    f.strokes.push_back({px, py, x, y, pen});
    px = x, py = y;
  }
  return f;
}

}  // namespace thin_waves
