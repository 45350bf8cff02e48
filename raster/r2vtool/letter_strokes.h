// Walking the centre-lines of the short strokes that may stand for part of a letter: the passes
// that decide whether a letter is written whole or left whole as pixels follow a stroke's pen
// over the ink the same way.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cmath>
#include <cstdint>
#include <memory>
#include <new>
#include <numbers>
#include <utility>
#include <vector>

#include "raster/picture/geometry/geo_up_angle.h"
#include "raster/picture/tpicture.h"
#include "raster/r2vtool/filled_shapes.h"
#include "raster/r2vtool/ink_at.h"
#include "raster/rastedit/filled_shapes_whole.h"
#include "raster/rastedit/rast_images.h"

namespace letter_strokes {

// Pictures of the passes, freed however they end; a picture that cannot be made, or drawing into
// one that fails, ends the run as a memory shortage.
struct FreeRegistered {
  void operator()(TPicture* p) const { rastFreeImage(p); }
};
struct FreePlain {
  void operator()(TPicture* p) const { FreeTPicture(p); }
};
using Registered = std::unique_ptr<TPicture, FreeRegistered>;
using Plain = std::unique_ptr<TPicture, FreePlain>;

template <typename Held>
Held Made(TPicture* picture) {
  if (picture == nullptr) throw std::bad_alloc();
  return Held(picture);
}

inline void Drawn(bool done) {
  if (!done) throw std::bad_alloc();
}

inline constexpr double kUnit = 1024;
// Samples lie this far apart along a centre-line and across a pen, pixels.
inline constexpr double kStep = 0.5;

struct Sample {
  double x, y, ux, uy;  // a point of the centre-line and the unit direction of travel there
};

// The pen of a line, an arc or a circle in pixels (at least one); 0 for other kinds.
inline double PenOf(const R2vPrimitive& p) {
  const int kind = p.kind & 15;
  if (kind < 1 || kind > 3) return 0;
  return std::max(p.data[kind == 1 ? 4 : kind == 2 ? 7 : 3] / kUnit, 1.0);
}

// Where an arc (kind 2) starts, measured up from the x axis, and how far it turns; a circle
// (kind 3) turns all the way from 0.
struct ArcSpan {
  double start, sweep;
};

inline ArcSpan ArcSpanOf(const std::int32_t* d, int kind, double cx, double cy) {
  if (kind != 2) return {0, 2 * std::numbers::pi};
  const double start = geoUpAngleFromZero({cx, cy}, {d[3] / kUnit, d[4] / kUnit});
  return {start, std::fmod(geoUpAngleFromZero({cx, cy}, {d[5] / kUnit, d[6] / kUnit}) - start +
                               4 * std::numbers::pi,
                           2 * std::numbers::pi)};
}

// Calls visit(sample) every kStep pixels along the centre-line of a line, an arc or a circle.
template <typename Visit>
void AlongCentreLine(const R2vPrimitive& p, Visit visit) {
  const std::int32_t* d = p.data;
  const int kind = p.kind & 15;
  if (kind == 1) {
    const double x0 = d[0] / kUnit, y0 = d[1] / kUnit, x1 = d[2] / kUnit, y1 = d[3] / kUnit;
    const double length = std::hypot(x1 - x0, y1 - y0);
    if (!(length > 0)) return;
    const double ux = (x1 - x0) / length, uy = (y1 - y0) / length;
    for (double t = 0; t <= length; t += kStep) visit(Sample{x0 + ux * t, y0 + uy * t, ux, uy});
    return;
  }
  if (kind != 2 && kind != 3) return;
  const double cx = d[0] / kUnit, cy = d[1] / kUnit, r = d[2] / kUnit;
  if (!(r > 0)) return;
  const auto [a0, sweep] = ArcSpanOf(d, kind, cx, cy);
  const double length = r * sweep;
  for (double t = 0; t <= length; t += kStep) {
    const double a = a0 + t / r;
    visit(Sample{cx + r * std::cos(a), cy - r * std::sin(a), -std::sin(a), -std::cos(a)});
  }
}

// A primitive's extent in pixels: the box its centre-line lies in (empty for other kinds). Worked
// out from the ends and the circle's quadrant points, since long lines and arcs are many.
struct Box {
  double left = 1e300, top = 1e300, right = -1e300, bottom = -1e300;
  void Add(double x, double y) {
    left = std::min(left, x), right = std::max(right, x);
    top = std::min(top, y), bottom = std::max(bottom, y);
  }
};

inline Box BoxOf(const R2vPrimitive& p) {
  const std::int32_t* d = p.data;
  const int kind = p.kind & 15;
  Box b;
  if (kind == 1) {
    b.Add(d[0] / kUnit, d[1] / kUnit), b.Add(d[2] / kUnit, d[3] / kUnit);
    return b;
  }
  if (kind != 2 && kind != 3) return b;
  const double cx = d[0] / kUnit, cy = d[1] / kUnit, r = d[2] / kUnit;
  if (!(r > 0)) return b;
  const auto [a0, sweep] = ArcSpanOf(d, kind, cx, cy);
  if (kind == 2) {
    b.Add(cx + r * std::cos(a0), cy - r * std::sin(a0));
    b.Add(cx + r * std::cos(a0 + sweep), cy - r * std::sin(a0 + sweep));
  }
  for (int quadrant = 0; quadrant < 4; ++quadrant) {
    const double a = quadrant * std::numbers::pi / 2;
    if (std::fmod(a - a0 + 4 * std::numbers::pi, 2 * std::numbers::pi) <= sweep)
      b.Add(cx + r * std::cos(a), cy - r * std::sin(a));
  }
  return b;
}

// Whether the stroke is short enough to lie mostly on a letter: within twice a letter's size (a
// filled shape's largest, `m`).
inline bool Short(const R2vPrimitive& p, const DrawingMeasures& m) {
  const Box b = BoxOf(p);
  return b.right >= b.left && b.right - b.left <= 2 * m.largestShape &&
         b.bottom - b.top <= 2 * m.largestShape;
}

// The ink under the pen about a sample: the first black pixel from the centre-line outwards.
template <typename Visit>
void InkAcross(const TPicture* scanned, const Sample& s, double half, Visit visit) {
  for (double d = 0; d <= half; d += kStep) {
    for (const double side : {-1.0, 1.0}) {
      const double x = r2vRoundHalfAway(s.x - side * d * s.uy);
      const double y = r2vRoundHalfAway(s.y + side * d * s.ux);
      if (!r2vInkAt(scanned, x, y)) continue;
      visit(std::int64_t(x), std::int64_t(y));
      return;
    }
  }
}

using Pixel = std::pair<std::int64_t, std::int64_t>;

// Whether the piece (its box columns x rows from (left, top)) holds ink `deep` pixels or more from
// white (8-connected steps).
inline bool HoldsInkAsDeep(const std::vector<Pixel>& piece, std::int64_t left, std::int64_t top,
                           std::int64_t columns, std::int64_t rows, int deep) {
  // Ink `deep` pixels from white stands amid a square of 2 * deep - 1 pixels of ink (every pixel
  // nearer it than `deep` steps is ink), so a piece of fewer pixels holds none.
  const std::int64_t side = 2 * std::int64_t(deep) - 1;
  if (std::int64_t(piece.size()) < side * side) return false;
  // A border of white about the box spares checking that each neighbour lies inside it.
  const std::int64_t stride = columns + 2;
  std::vector<std::uint8_t> depth(std::size_t(stride * (rows + 2)), 0);
  const auto at = [&](std::int64_t x, std::int64_t y) -> std::uint8_t& {
    return depth[std::size_t((y + 1) * stride + x + 1)];
  };
  for (const auto& [x, y] : piece) at(x - left, y - top) = 1;
  for (std::int64_t y = 0; y < rows; ++y) {
    for (std::int64_t x = 0; x < columns; ++x) {
      if (at(x, y) == 0) continue;
      // Capped where a byte ends: a piece of a fine scan can be deeper, and no rule asks more.
      at(x, y) = std::uint8_t(std::min(255, 1 + std::min({at(x - 1, y), at(x - 1, y - 1), at(x, y - 1), at(x + 1, y - 1)})));
    }
  }
  for (std::int64_t y = rows - 1; y >= 0; --y) {
    for (std::int64_t x = columns - 1; x >= 0; --x) {
      if (at(x, y) == 0) continue;
      const int d = std::min({int(at(x, y)), 1 + at(x + 1, y), 1 + at(x + 1, y + 1), 1 + at(x, y + 1),
                              1 + at(x - 1, y + 1)});
      at(x, y) = std::uint8_t(d);
      if (d >= deep) return true;
    }
  }
  return false;
}

}  // namespace letter_strokes
