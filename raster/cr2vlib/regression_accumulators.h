// Arithmetic of the exact moment accumulators (`regres`) behind line, arc and circle records, and
// the line and circle fits read from them. Sums are integer-exact and wrap only at their field's
// width; the fits work in doubles.
#pragma once

#include <cstdint>

#include "raster/cr2vlib/regres.h"

// Flags of the fits: bit 0 asks for the spread as the answer, bit 1 for results in 1/1024 pixel.
constexpr int kRegresWantSpread = 1;
constexpr int kRegresExtendedUnits = 2;
// Answer of a fit that failed.
constexpr int kRegresFitFailed = -32767;
// Accumulators with more points than this are refused by the fits.
constexpr std::uint32_t kRegresMaxPoints = 65535;

struct VrLineFit {
  std::int32_t center_x, center_y;
  std::int16_t dir_x, dir_y;  // major axis, Q15 unit vector
};

struct VrCircleFit {
  std::int32_t center_x, center_y, radius;
};

void V_Clear_regres(regres* accumulator);
// Adds one point of weight 1.
void V_Add_point_regres(regres* accumulator, std::uint16_t x, std::uint16_t y);
// Sums of points taken one at a time at full width, for a caller that gathers many points before
// a fit: the same sums as V_Add_point_regres point by point, without wrapping the narrow fields
// and packing the 80-bit ones at every point.
struct RegresPoints {
  std::uint64_t n = 0, x = 0, y = 0, xx = 0, yy = 0, xy = 0, xxx = 0, yyy = 0, xxy = 0, xyy = 0;
  unsigned __int128 xxxx = 0, yyyy = 0, xxyy = 0;

  void Add(std::uint16_t px, std::uint16_t py) {
    const std::uint64_t x1 = px, y1 = py, x2 = x1 * x1, y2 = y1 * y1, xy1 = x1 * y1;
    // By the moments' order: the count, then first to fourth.
    n += 1;
    x += x1, y += y1;
    xx += x2, yy += y2, xy += xy1;
    xxx += x2 * x1, yyy += y2 * y1, xxy += x2 * y1, xyy += xy1 * y1;
    xxxx += x2 * x2, yyyy += y2 * y2, xxyy += xy1 * xy1;
  }
};
// Adds the points' sums, each field wrapping at its own width as point by point.
void V_Add_points_regres(regres* accumulator, const RegresPoints& points);
// Overwrites the accumulator with the single point (x, y) of weight w.
void V_Accumulate_regres(std::uint16_t x, std::uint16_t y, std::uint16_t w, regres* accumulator);
// out = a + b and out = a - b, field by field; out may be a or b.
void V_Add_regres(const regres* a, const regres* b, regres* out);
void V_Subtract_regres(const regres* a, const regres* b, regres* out);

// Principal-axis line fit: mean point and major direction. Answers kRegresFitFailed (out
// untouched for too many points, centre and direction zeroed for a degenerate set), else the
// spread code when asked for, else 0.
int V_Fit_line_regres(const regres* accumulator, int flags, VrLineFit* out);
// Algebraic circle fit; the spread is that of the points' distances from the circle.
int V_Fit_circle_regres(const regres* accumulator, int flags, VrCircleFit* out);

// A circle in pixels, unrounded.
struct VrCircleCentre {
  double x, y, radius;
};
// Taubin's circle fit from the same sums: nearly the geometric fit, without the algebraic fit's
// pull towards smaller circles on short arcs, whose pixels cover a few degrees. False when the
// sums hold fewer than three points or no circle.
bool VrFitCircleTaubin(const regres* accumulator, VrCircleCentre* out);

// The 16-bit spread code of a variance in square pixels, sign-extended: the deviation in 1/256
// pixel below a variance of 16384, else minus the deviation in whole pixels.
int VrSpreadCode(double variance);
