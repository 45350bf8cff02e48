// A generated drawing sheet at any resolution, as a plotter draws one and a scanner turns it: a
// border with a title block, a part drawn in outline with a hole (a circle), hatching, a centre
// line, a table of cells with labels in capitals, and dimension and note labels; sizes are in
// inches, so the sheet looks the same at every resolution. The sheet is sampled at pixel centres
// after turning it about its centre (rows falling to the right for a positive angle).
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>

#include "tests/support/picture_model.h"

namespace drawing_sheet {

struct Sheet {
  int dpi;
  BitPicture pixels;
  Sheet(int d, double widthInches, double heightInches)
      : dpi(d), pixels(std::uint32_t(heightInches * d), std::uint32_t(widthInches * d)) {}
  int At(double inches) const { return int(std::lround(inches * dpi)); }
  void Fill(int x0, int y0, int x1, int y1) {  // inclusive, clipped
    x0 = std::max(x0, 0), y0 = std::max(y0, 0);
    x1 = std::min(x1, int(pixels.columns) - 1), y1 = std::min(y1, int(pixels.rows) - 1);
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x) pixels.set(std::uint32_t(x), std::uint32_t(y), 1);
  }
  // A rectangle's outline, the pen inside the box.
  void Frame(int x0, int y0, int x1, int y1, int pen) {
    const int inner[4] = {x0 + pen, y0 + pen, x1 - pen, y1 - pen};
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x)
        if (x < inner[0] || y < inner[1] || x > inner[2] || y > inner[3]) Fill(x, y, x, y);
  }
  // A circle of radius r, the pen inside it.
  void Ring(double cx, double cy, double r, double pen) {
    const int reach = int(r) + 1;
    for (int dy = -reach; dy <= reach; ++dy)
      for (int dx = -reach; dx <= reach; ++dx) {
        const int x = int(cx) + dx, y = int(cy) + dy;
        const double d = std::hypot(x + 0.5 - cx, y + 0.5 - cy);
        if (d <= r && d > r - pen) Fill(x, y, x, y);
      }
  }
  // Lines at 45 degrees, spacing apart, clipped to the box.
  void Hatch(int x0, int y0, int x1, int y1, int spacing, int pen) {
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x)
        if ((x + y) % spacing < pen) Fill(x, y, x, y);
  }
};

// Capitals of a technical lettering: stems, bars and bowls of one cap height on a baseline.
inline void Letter(Sheet& s, std::mt19937& random, int x, int baseline, int height) {
  const int w = height * 2 / 3, pen = std::max(height / 8, 1), top = baseline - height + 1;
  switch (random() % 7) {
    case 0:  // O
      s.Frame(x, top, x + w, baseline, pen);
      break;
    case 1:  // I
      s.Fill(x + w / 2 - pen / 2, top, x + w / 2 - pen / 2 + pen - 1, baseline);
      break;
    case 2:  // E
      s.Fill(x, top, x + pen - 1, baseline);
      for (int y : {top, (top + baseline) / 2, baseline - pen + 1}) s.Fill(x, y, x + w, y + pen - 1);
      break;
    case 3:  // L
      s.Fill(x, top, x + pen - 1, baseline);
      s.Fill(x, baseline - pen + 1, x + w, baseline);
      break;
    case 4:  // T
      s.Fill(x, top, x + w, top + pen - 1);
      s.Fill(x + w / 2 - pen / 2, top, x + w / 2 - pen / 2 + pen - 1, baseline);
      break;
    case 5:  // H
      s.Fill(x, top, x + pen - 1, baseline);
      s.Fill(x + w - pen + 1, top, x + w, baseline);
      s.Fill(x, (top + baseline) / 2, x + w, (top + baseline) / 2 + pen - 1);
      break;
    default:  // U
      s.Fill(x, top, x + pen - 1, baseline);
      s.Fill(x + w - pen + 1, top, x + w, baseline);
      s.Fill(x, baseline - pen + 1, x + w, baseline);
      break;
  }
}

// A label of words from x up to at most right; answers where it ended.
inline int Label(Sheet& s, std::mt19937& random, int x, int right, int baseline, int height, int words) {
  const int advance = height * 2 / 3 + std::max(height / 4, 2);
  for (int k = 0; k < words; ++k) {
    const int letters = 2 + int(random() % 7);
    if (x + letters * advance > right) break;
    for (int i = 0; i < letters; ++i, x += advance) Letter(s, random, x, baseline, height);
    x += advance;
  }
  return x;
}

// The sheet of width x height inches at dpi, drawn straight.
inline Sheet Draw(int dpi, unsigned seed, double widthInches = 11.0, double heightInches = 8.5, double textInches = 0.10) {
  Sheet s(dpi, widthInches, heightInches);
  std::mt19937 random(seed);
  const int W = int(s.pixels.columns), H = int(s.pixels.rows);
  const int pen = std::max(s.At(0.014), 2), thin = std::max(s.At(0.008), 1);
  const int text = s.At(textInches), small = s.At(textInches * 0.8);
  // Border and title block.
  const int m = s.At(0.4);
  s.Frame(m, m, W - m, H - m, pen);
  const int tx0 = W - m - s.At(4.0), ty0 = H - m - s.At(1.2);
  s.Frame(tx0, ty0, W - m, H - m, pen);
  for (int i = 1; i < 4; ++i) s.Fill(tx0, ty0 + i * s.At(0.3), W - m, ty0 + i * s.At(0.3) + thin - 1);
  s.Fill(tx0 + s.At(1.3), ty0, tx0 + s.At(1.3) + thin - 1, H - m);
  for (int i = 0; i < 4; ++i) {
    const int baseline = ty0 + i * s.At(0.3) + s.At(0.2);
    Label(s, random, tx0 + s.At(0.1), tx0 + s.At(1.25), baseline, small, 2);
    Label(s, random, tx0 + s.At(1.4), W - m - s.At(0.1), baseline, text, 3);
  }
  // A part in outline: a plate with a hole, a hatched section and centre lines.
  const int px0 = m + s.At(1.0), py0 = m + s.At(1.2), px1 = px0 + s.At(4.2), py1 = py0 + s.At(2.4);
  s.Frame(px0, py0, px1, py1, pen);
  const double hx = px0 + s.At(1.4), hy = (py0 + py1) / 2.0;
  s.Ring(hx, hy, s.At(0.6), pen);
  for (int x = int(hx) - s.At(0.9); x < int(hx) + s.At(0.9); x += s.At(0.3))
    s.Fill(x, int(hy), x + s.At(0.2), int(hy) + thin - 1);
  for (int y = int(hy) - s.At(0.9); y < int(hy) + s.At(0.9); y += s.At(0.3))
    s.Fill(int(hx), y, int(hx) + thin - 1, y + s.At(0.2));
  const int sx0 = px0 + s.At(2.7), sx1 = px1 - s.At(0.3);
  s.Frame(sx0, py0 + s.At(0.3), sx1, py1 - s.At(0.3), pen);
  s.Hatch(sx0 + pen, py0 + s.At(0.3) + pen, sx1 - pen, py1 - s.At(0.3) - pen, s.At(0.12), thin);
  // Dimensions with their figures.
  s.Fill(px0, py0 - s.At(0.35), px1, py0 - s.At(0.35) + thin - 1);
  s.Fill(px0, py0 - s.At(0.5), px0 + thin - 1, py0 - s.At(0.05));
  s.Fill(px1, py0 - s.At(0.5), px1 + thin - 1, py0 - s.At(0.05));
  Label(s, random, (px0 + px1) / 2 - s.At(0.3), (px0 + px1) / 2 + s.At(0.6), py0 - s.At(0.42), text, 1);
  s.Fill(px1 + s.At(0.35), py0, px1 + s.At(0.35) + thin - 1, py1);
  // A table of cells with labels, right of the part.
  const int cx0 = px1 + s.At(1.0), cx1 = W - m - s.At(0.5), cy0 = py0, rowHeight = s.At(0.25);
  const int rows = 8;
  s.Frame(cx0, cy0, cx1, cy0 + rows * rowHeight, pen);
  for (int r = 1; r < rows; ++r) s.Fill(cx0, cy0 + r * rowHeight, cx1, cy0 + r * rowHeight + thin - 1);
  const int split = cx0 + (cx1 - cx0) / 3;
  s.Fill(split, cy0, split + thin - 1, cy0 + rows * rowHeight);
  for (int r = 0; r < rows; ++r) {
    const int baseline = cy0 + r * rowHeight + (rowHeight + text) / 2;
    Label(s, random, cx0 + s.At(0.08), split - s.At(0.05), baseline, text, 1);
    Label(s, random, split + s.At(0.08), cx1 - s.At(0.05), baseline, text, 2);
  }
  // Notes at the lower left.
  for (int i = 0; i < 3; ++i)
    Label(s, random, m + s.At(0.5), tx0 - s.At(0.5), ty0 + s.At(0.2) + i * s.At(0.3), text, 5);
  return s;
}

// The sheet turned by degrees about its centre (rows falling to the right for a positive angle),
// each pixel taking the straight sheet's pixel under its centre.
inline BitPicture Turn(const Sheet& s, double degrees) {
  const BitPicture& straight = s.pixels;
  BitPicture turned(straight.rows, straight.columns);
  const double radians = degrees * 3.14159265358979323846 / 180;
  const double co = std::cos(radians), si = std::sin(radians);
  const double cx = straight.columns / 2.0, cy = straight.rows / 2.0;
  for (std::uint32_t y = 0; y < turned.rows; ++y) {
    for (std::uint32_t x = 0; x < turned.columns; ++x) {
      const double dx = x + 0.5 - cx, dy = y + 0.5 - cy;
      const double u = std::floor(cx + dx * co + dy * si), v = std::floor(cy - dx * si + dy * co);
      if (u < 0 || v < 0 || u >= straight.columns || v >= straight.rows) continue;
      if (straight.at(std::uint32_t(u), std::uint32_t(v))) turned.set(x, y, 1);
    }
  }
  return turned;
}

}  // namespace drawing_sheet
