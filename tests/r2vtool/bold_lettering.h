// A generated page of bold lettering: capitals and figures as heavy type draws them, scanned.
#pragma once

#include <numbers>
#include <string>

#include "tests/r2vtool/fidelity_figures.h"

namespace bold_lettering {

// The lettering is measured in steps of 1/200 in (0.127 mm): its pens, letter heights and
// spacing are the same steps at every resolution.
inline constexpr double kGridStepsPerInch = 200;

// Bold capitals and figures (B, A, N, C, O, D, E, 8) as heavy type draws them: strokes, bowls
// and rings of one pen, letters a pen apart and touching, at pens of 4 to 9 steps (0.5 to
// 1.15 mm; up to `heaviest` steps when given), as the invoice form's bold words stand, drawn at
// `dpi` and scanned with ragged edges (`ragged`, the default) or clean.
inline BitPicture BoldLettering(double dpi, unsigned seed, bool ragged = true, double heaviest = 9) {
  const double k = dpi / kGridStepsPerInch, pi = std::numbers::pi;
  fidelity::Figure f;
  double y = 20 * k;
  for (double pen = 4; pen <= heaviest; pen += 1) {
    const double p = pen * k, h = 3.6 * p + 6 * k, w = 0.75 * h, r = h / 4;
    for (const double gap : {p, 0.0}) {
      double x = 20 * k;
      for (const char letter : std::string("BANCODE8BANCODE8")) {
        const double l = x + p / 2, t = y + p / 2, right = x + w - p / 2, b = y + h - p / 2;
        const double mid = (t + b) / 2;
        auto line = [&](double x0, double y0, double x1, double y1) {
          f.strokes.push_back({x0, y0, x1, y1, p});
        };
        switch (letter) {
          case 'B':
            line(l, t, l, b), line(l, t, right - r, t), line(l, mid, right - r, mid);
            line(l, b, right - r, b);
            f.arcs.push_back({right - r, (t + mid) / 2, (mid - t) / 2, -pi / 2, pi / 2, p});
            f.arcs.push_back({right - r, (mid + b) / 2, (b - mid) / 2, -pi / 2, pi / 2, p});
            break;
          case 'A':
            line(l, b, (l + right) / 2, t), line((l + right) / 2, t, right, b);
            line(l + (right - l) / 4, mid + h / 8, right - (right - l) / 4, mid + h / 8);
            break;
          case 'N':
            line(l, b, l, t), line(l, t, right, b), line(right, b, right, t);
            break;
          case 'C':
            f.arcs.push_back({(l + right) / 2, mid, (right - l) / 2, pi / 4, 7 * pi / 4, p});
            break;
          case 'O':
            f.rings.push_back({(l + right) / 2, mid, (right - l) / 2, p});
            break;
          case 'D':
            line(l, t, l, b), line(l, t, right - r, t), line(l, b, right - r, b);
            f.arcs.push_back({right - r, mid, (b - t) / 2, -pi / 2, pi / 2, p});
            break;
          case 'E':
            line(l, t, l, b), line(l, t, right, t), line(l, mid, right - p, mid), line(l, b, right, b);
            break;
          default:
            f.rings.push_back({(l + right) / 2, (t + mid) / 2, (mid - t) / 2, p});
            f.rings.push_back({(l + right) / 2, (mid + b) / 2, (b - mid) / 2, p});
            break;
        }
        x += w + gap + 0.37 * k;
      }
      y += h + 2 * p + 10 * k;
    }
  }
  const BitPicture clean = fidelity::Render(f, int(16 * 60 * k), int(y + 20 * k));
  return ragged ? fidelity::RaggedEdges(clean, seed) : clean;
}

}  // namespace bold_lettering
