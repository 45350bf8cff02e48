#include "raster/cr2vlib/extended_geometry.h"

#include <cmath>
#include <cstdlib>
#include <limits>

namespace {

int tolerance = 1;
constexpr int kQ15Diagonal = 23169;

// Half away from zero; values beyond the int range stay at its ends (they are out of range
// either way).
int RoundAway(double v) {
  double r = v >= 0.0 ? std::floor(v + 0.5) : std::ceil(v - 0.5);
  if (r >= static_cast<double>(std::numeric_limits<int>::max()))
    return std::numeric_limits<int>::max();
  if (r <= static_cast<double>(std::numeric_limits<int>::min()))
    return std::numeric_limits<int>::min();
  return static_cast<int>(r);
}

bool InRange(int x, int y) {
  return static_cast<std::uint32_t>(x) <= kGeomRangeLimit &&
         static_cast<std::uint32_t>(y) <= kGeomRangeLimit;
}

}  // namespace

void set_geom_tolerance(int value) { tolerance = value; }
int geom_tolerance() { return tolerance; }

int point_right_of_line(int px, int py, int x1, int y1, int x2, int y2) {
  double side = (static_cast<double>(px) - x1) * (static_cast<double>(y2) - y1) -
                (static_cast<double>(py) - y1) * (static_cast<double>(x2) - x1);
  return side > 0.0 ? 1 : 0;
}

void q15_direction(int dx, int dy, std::int16_t* ux, std::int16_t* uy) {
  long long ax = std::llabs(static_cast<long long>(dx));
  long long ay = std::llabs(static_cast<long long>(dy));
  if (ax == ay) {
    if (dx == 0) {
      *ux = 0;
      *uy = 0;
      return;
    }
    *ux = static_cast<std::int16_t>(dx >= 0 ? kQ15Diagonal : -kQ15Diagonal);
    *uy = static_cast<std::int16_t>(dy < 0 ? -kQ15Diagonal : kQ15Diagonal);
    return;
  }
  double e, f;
  if (ax < ay) {
    e = static_cast<double>(dx) / static_cast<double>(ay);
    f = dy < 0 ? -1.0 : 1.0;
  } else {
    e = dx < 0 ? -1.0 : 1.0;
    f = static_cast<double>(dy) / static_cast<double>(ax);
  }
  double g = std::sqrt(e * e + f * f);
  auto low16 = [](double v) {
    return static_cast<double>(static_cast<std::int16_t>(static_cast<std::int32_t>(v)));
  };
  *ux = static_cast<std::int16_t>(static_cast<std::int32_t>(low16(e * 32767.0) / g));
  *uy = static_cast<std::int16_t>(static_cast<std::int32_t>(low16(f * 32767.0) / g));
}

int point_at_distance_towards(int tx, int ty, int bx, int by, int d, int* x, int* y) {
  double dx = static_cast<double>(tx) - bx;
  double dy = static_cast<double>(ty) - by;
  double g = std::sqrt(dx * dx + dy * dy);
  if (g == 0.0) return 0;
  double ux = dx / g, uy = dy / g;
  int plusX = RoundAway(bx + d * ux), plusY = RoundAway(by + d * uy);
  int minusX = RoundAway(bx - d * ux), minusY = RoundAway(by - d * uy);
  auto dist2 = [&](int px, int py) {
    double ex = static_cast<double>(px) - tx, ey = static_cast<double>(py) - ty;
    return ex * ex + ey * ey;
  };
  bool plus = dist2(plusX, plusY) < dist2(minusX, minusY);
  *x = plus ? plusX : minusX;
  *y = plus ? plusY : minusY;
  return InRange(*x, *y) ? 1 : 2;
}
