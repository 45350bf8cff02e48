// Synthetic scanned pages for the deskew tests: rows of box characters drawn as polygons turned
// by a known angle, filled by pixel centres independently of the library's drawing code.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <utility>

#include "tests/support/picture_model.h"

constexpr double kPi = 3.14159265358979323846;
inline double Radians(double degrees) { return degrees * kPi / 180.0; }
inline double Degrees(double radians) { return radians * 180.0 / kPi; }

struct PageLayout {
  int dpi = 300;
  double heightInches = 11;
  double degrees = 0;
  int textColumns = 1;
  int narrowestGap = 4;
  int widestGap = 24;
  int rows = 0;  // 0: as many as fit
  bool vertical = false;
  double noise = 0;
  unsigned seed = 1;
};

// Fills the convex quadrilateral: every pixel whose centre lies inside all four edges.
inline void FillQuad(BitPicture& page, const double (&x)[4], const double (&y)[4]) {
  const double left = std::min({x[0], x[1], x[2], x[3]}), right = std::max({x[0], x[1], x[2], x[3]});
  const double top = std::min({y[0], y[1], y[2], y[3]}), bottom = std::max({y[0], y[1], y[2], y[3]});
  for (int py = std::max(0, int(top)); py <= std::min(int(page.rows) - 1, int(bottom) + 1); ++py) {
    for (int px = std::max(0, int(left)); px <= std::min(int(page.columns) - 1, int(right) + 1); ++px) {
      const double cx = px + 0.5, cy = py + 0.5;
      bool inside = true;
      for (int i = 0; i < 4 && inside; ++i) {
        const int j = (i + 1) % 4;
        inside = (x[j] - x[i]) * (cy - y[i]) - (y[j] - y[i]) * (cx - x[i]) >= 0;
      }
      if (inside) page.set(std::uint32_t(px), std::uint32_t(py), 1);
    }
  }
}

// Fills a straight stroke of the given width from (x0, y0) to (x1, y1).
inline void FillStroke(BitPicture& page, double x0, double y0, double x1, double y1, double width) {
  const double length = std::hypot(x1 - x0, y1 - y0);
  const double nx = -(y1 - y0) / length * width / 2, ny = (x1 - x0) / length * width / 2;
  double x[4] = {x0 + nx, x1 + nx, x1 - nx, x0 - nx}, y[4] = {y0 + ny, y1 + ny, y1 - ny, y0 - ny};
  // The fill wants the corners counter-clockwise on screen; flip the order when they are not.
  if ((x[1] - x[0]) * (y[2] - y[0]) - (y[1] - y[0]) * (x[2] - x[0]) < 0) {
    std::swap(x[1], x[3]);
    std::swap(y[1], y[3]);
  }
  FillQuad(page, x, y);
}

// A letter page of box characters in rows, turned by the angle about the centre so that the rows
// fall to the right for a positive angle (y grows downwards).
inline BitPicture LetterPage(const PageLayout& layout) {
  const double scale = layout.dpi / 300.0;
  BitPicture page(std::uint32_t(layout.heightInches * layout.dpi), std::uint32_t(8.5 * layout.dpi));
  const double cx = page.columns / 2.0, cy = page.rows / 2.0;
  const double c = std::cos(Radians(layout.degrees)), s = std::sin(Radians(layout.degrees));
  std::mt19937 random(layout.seed);
  const double margin = 1.0 * layout.dpi;
  const double columnWidth = (page.columns - 2 * margin - (layout.textColumns - 1) * 0.5 * layout.dpi) / layout.textColumns;
  const int rowCount = layout.rows > 0 ? layout.rows : int((page.rows - 2 * margin) / (50 * scale));
  for (int column = 0; column < layout.textColumns; ++column) {
    const double start = margin + column * (columnWidth + 0.5 * layout.dpi);
    for (int row = 0; row < rowCount; ++row) {
      const double baseline = margin + 40 * scale + row * (layout.rows > 0 ? 8 : 1) * 50 * scale;
      for (double u = start; u < start + columnWidth;) {
        const double w = (10 + random() % 16) * scale, h = (random() % 4 == 0 ? 40 : 30) * scale;
        const double us[4] = {u, u + w, u + w, u}, vs[4] = {baseline - h, baseline - h, baseline, baseline};
        double x[4], y[4];
        for (int k = 0; k < 4; ++k) {
          x[k] = cx + (us[k] - cx) * c - (vs[k] - cy) * s;
          y[k] = cy + (us[k] - cx) * s + (vs[k] - cy) * c;
        }
        FillQuad(page, x, y);
        u += w + (layout.narrowestGap + random() % unsigned(layout.widestGap - layout.narrowestGap + 1)) * scale;
      }
    }
  }
  if (layout.noise > 0) {
    std::bernoulli_distribution speck(layout.noise);
    for (auto& pixel : page.pixels) pixel = std::uint8_t(pixel | speck(random));
  }
  if (!layout.vertical) return page;
  BitPicture turned(page.columns, page.rows);
  for (std::uint32_t y = 0; y < page.rows; ++y)
    for (std::uint32_t x = 0; x < page.columns; ++x) turned.set(y, x, page.at(x, y));
  return turned;
}

