// Pages as magazines and reports print them: a photograph dithered to black and white (an ordered
// dither's regular pattern, or error diffusion's scattered dots) beside line art and figures, so
// that a conversion can be checked to leave the photograph whole in the image and to convert the
// drawing beside it as before.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <utility>
#include <vector>

#include "tests/r2vtool/fidelity_figures.h"
#include "tests/r2vtool/table_figures.h"

namespace dithered_photos {

enum class Dither { kOrdered, kErrorDiffusion };

// A portrait's tones (0 white paper, 1 black) over the unit square: a background darkening
// across, a dark head and shoulders with a lighter face, a light collar, and the soft streaks of
// hair and cloth, so that every tone from light to dark appears, with soft and sharp edges.
inline double Tone(double u, double v) {
  auto inside = [](double u, double v, double cu, double cv, double ru, double rv) {
    const double du = (u - cu) / ru, dv = (v - cv) / rv;
    return du * du + dv * dv;
  };
  double tone = 0.15 + 0.35 * u + 0.1 * std::sin(7 * v);
  const double shoulders = inside(u, v, 0.5, 1.05, 0.45, 0.45);
  if (shoulders < 1) tone = 0.85 - 0.2 * shoulders + 0.08 * std::sin(40 * u + 9 * v);
  const double head = inside(u, v, 0.5, 0.38, 0.2, 0.26);
  if (head < 1) tone = 0.8;
  const double face = inside(u, v, 0.52, 0.42, 0.14, 0.18);
  if (face < 1) tone = 0.3 + 0.25 * face + 0.1 * std::sin(25 * v);
  if (std::fabs(v - 0.68 - 0.1 * u) < 0.03 && shoulders < 1.2) tone = 0.1;
  return std::clamp(tone, 0.0, 1.0);
}

// The 8 x 8 ordered dither's thresholds (0 .. 63).
inline int Bayer(int x, int y) {
  int t = 0;
  for (int bit = 0; bit < 3; ++bit) {
    const int a = (x >> bit) & 1, b = (y >> bit) & 1;
    t |= ((a ^ b) << (5 - 2 * bit)) | (b << (4 - 2 * bit));
  }
  return t;
}

// Dithers the tones (row by row, `w` x `h`, 0 white to 1 black) into the pixels whose top left
// corner is (x0, y0) by Floyd and Steinberg's error diffusion, the error spread right and below.
inline void Diffuse(BitPicture& page, int x0, int y0, int w, int h, std::vector<double> tone) {
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const double t = tone[std::size_t(y) * std::size_t(w) + std::size_t(x)];
      const bool black = t >= 0.5;
      const double error = t - (black ? 1.0 : 0.0);
      auto spread = [&](int dx, int dy, double share) {
        if (x + dx < 0 || x + dx >= w || y + dy >= h) return;
        tone[std::size_t(y + dy) * std::size_t(w) + std::size_t(x + dx)] += error * share;
      };
      spread(1, 0, 7.0 / 16), spread(-1, 1, 3.0 / 16), spread(0, 1, 5.0 / 16),
          spread(1, 1, 1.0 / 16);
      page.set(std::uint32_t(x0 + x), std::uint32_t(y0 + y), black);
    }
  }
}

// Dithers the portrait into the `w` x `h` pixels whose top left corner is (x0, y0).
inline void Photograph(BitPicture& page, int x0, int y0, int w, int h, Dither dither) {
  std::vector<double> tone(std::size_t(w) * std::size_t(h));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      tone[std::size_t(y) * std::size_t(w) + std::size_t(x)] = Tone((x + 0.5) / w, (y + 0.5) / h);
  if (dither == Dither::kErrorDiffusion) return Diffuse(page, x0, y0, w, h, std::move(tone));
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const bool black = tone[std::size_t(y) * std::size_t(w) + std::size_t(x)] * 64 > Bayer(x, y) + 0.5;
      page.set(std::uint32_t(x0 + x), std::uint32_t(y0 + y), black);
    }
  }
}

struct Page {
  BitPicture pixels;
  // Where the photograph lies, and the drawing's strokes beside it.
  int photoLeft = 0, photoTop = 0, photoWidth = 0, photoHeight = 0;
  fidelity::Figure drawing;

  bool InPhoto(double x, double y) const {
    return x >= photoLeft && y >= photoTop && x < photoLeft + photoWidth &&
           y < photoTop + photoHeight;
  }
  // Whether the entity lies over the photograph: a line's middle, an arc's start, a circle's
  // centre, a solid's first corner.
  bool OverPhoto(const fidelity::Entity& e) const {
    const std::vector<double>& v = e.v;
    return e.kind == 1   ? InPhoto((v[0] + v[2]) / 2, (v[1] + v[3]) / 2)
           : e.kind == 2 ? InPhoto(v[3], v[4])
                         : InPhoto(v[0], v[1]);
  }
  // The black pixels of `picture` over the photograph.
  long PhotoInk(const BitPicture& picture) const {
    long ink = 0;
    for (int y = photoTop; y < photoTop + photoHeight; ++y) {
      for (int x = photoLeft; x < photoLeft + photoWidth; ++x)
        ink += picture.at(std::uint32_t(x), std::uint32_t(y));
    }
    return ink;
  }
};

// A page at `dpi` (200 or 300): a photograph 2 inches square at the left, and to its right a
// drawing (lines, a box with its diagonals, arcs and circles, pens of 1 to 4 px at 300 dpi) above
// rows of figures; the page scanned with ragged edges (`seed`).
inline Page PhotoBesideDrawing(double dpi, Dither dither, unsigned seed) {
  const double k = dpi / 300;
  Page p;
  p.photoLeft = int(40 * k), p.photoTop = int(40 * k);
  p.photoWidth = p.photoHeight = int(2 * dpi);
  fidelity::Figure& f = p.drawing;
  const double left = p.photoLeft + p.photoWidth + 60 * k, top = 60 * k;
  int n = 0;
  for (const double pen : {1.0, 2.0, 3.0, 4.0}) {
    const double y = top + 40 * k * n++;
    f.strokes.push_back({left, y, left + 500 * k, y + 30 * k * (n % 2), pen * k});
  }
  const double bx = left, by = top + 200 * k, side = 200 * k;
  for (const auto& [x0, y0, x1, y1] : std::vector<std::array<double, 4>>{
           {bx, by, bx + side, by},
           {bx + side, by, bx + side, by + side},
           {bx + side, by + side, bx, by + side},
           {bx, by + side, bx, by},
           {bx, by, bx + side, by + side},
           {bx + side, by, bx, by + side}})
    f.strokes.push_back({x0, y0, x1, y1, 2.5 * k});
  const double pi = std::numbers::pi;
  f.arcs.push_back({bx + 380 * k, by + side, 120 * k, 0, pi, 2 * k});
  f.arcs.push_back({bx + 380 * k, by + side, 80 * k, pi / 6, 5 * pi / 6, 3 * k});
  f.rings.push_back({bx + 380 * k, by + side - 20 * k, 25 * k, 2 * k});
  for (int row = 0; row < 4; ++row) {
    for (int digit = 0; digit < 12; ++digit) {
      const double x = left + digit * 40 * k, y = by + side + 60 * k + row * 55 * k;
      table_figures::Digit(f, (row * 5 + digit * 3) % 10, x, y, 18 * k, 33 * k, 3.5 * k);
    }
  }
  const int columns = int(left + 620 * k), rows = std::max(p.photoTop + p.photoHeight,
                                                           int(by + side + 300 * k)) + int(40 * k);
  BitPicture clean = fidelity::Render(f, columns, rows);
  Photograph(clean, p.photoLeft, p.photoTop, p.photoWidth, p.photoHeight, dither);
  p.pixels = fidelity::RaggedEdges(clean, seed);
  return p;
}

}  // namespace dithered_photos
