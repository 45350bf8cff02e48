// Waves drawn with a thin pen (1 to 2 px at 300 dpi) whose bends lie a few pixels apart (2 to 6 px
// of white between the strokes up and down), 10 to 60 px high, as a report's plot of a noisy
// signal draws them: strokes, none of them a filled shape. Twelve waves on a page of
// kColumns x kRows pixels at 300 dpi; scale the figure for other resolutions.
#pragma once

#include <cmath>
#include <numbers>

#include "tests/r2vtool/fidelity_figures.h"

namespace dense_thin_waves {

constexpr int kColumns = 1500, kRows = 900;

inline fidelity::Figure Waves() {
  fidelity::Figure waves;
  int n = 0;
  for (const double pen : {1.0, 1.5, 2.0}) {
    for (const double white : {2.0, 3.0, 4.0, 6.0}) {
      const double period = 2 * (pen + white), amplitude = 10 + 50 * ((n * 7) % 11) / 10.0;
      const double x0 = 40 + 480 * (n % 3), y0 = 70 + 140 * (n / 3);
      ++n;
      double px = x0, py = y0;
      for (double t = 0.25; t <= 400; t += 0.25) {
        const double x = x0 + t;
        const double y = y0 + amplitude * std::sin(2 * std::numbers::pi * t / period) / 2;
        waves.strokes.push_back({px, py, x, y, pen});
        px = x, py = y;
      }
    }
  }
  return waves;
}

}  // namespace dense_thin_waves
