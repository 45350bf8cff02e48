#include "raster/draw/arc_geometry.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr double kTwoPi = 6.283185307179586;

// Truncation toward zero that stays defined for values beyond i32 (and NaN, which gives 0).
std::int32_t TruncToInt32(double v) {
  if (std::isnan(v)) return 0;
  const double t = std::trunc(v);
  if (t <= double(std::numeric_limits<std::int32_t>::min()))
    return std::numeric_limits<std::int32_t>::min();
  if (t >= double(std::numeric_limits<std::int32_t>::max()))
    return std::numeric_limits<std::int32_t>::max();
  return std::int32_t(t);
}

std::int32_t Clamp32(std::int64_t v) {
  return std::int32_t(std::clamp<std::int64_t>(v, std::numeric_limits<std::int32_t>::min(),
                                               std::numeric_limits<std::int32_t>::max()));
}

void PointAt(const ArcRecord* arc, double angle, std::int32_t* x, std::int32_t* y) {
  *x = TruncToInt32(arc->xCenter + std::cos(angle) * arc->radius);
  *y = TruncToInt32(arc->yCenter - std::sin(angle) * arc->radius);
}

}  // namespace

int ArcEndAndMidPoints(const ArcRecord* arc, std::int32_t* startX, std::int32_t* startY,
                       std::int32_t* midX, std::int32_t* midY, std::int32_t* endX,
                       std::int32_t* endY) {
  const double s = arc->startAngle, e = arc->endAngle;
  PointAt(arc, e, endX, endY);
  double m = e > s ? s + (e - s) / 2 : s + (e - s + kTwoPi) / 2;
  if (m >= kTwoPi) m -= kTwoPi;
  PointAt(arc, m, midX, midY);
  PointAt(arc, s, startX, startY);
  return 1;
}

int CircleFromThreePoints(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2,
                          std::int32_t x3, std::int32_t y3, std::int32_t* cx, std::int32_t* cy,
                          std::int32_t* radius) {
  *cx = *cy = *radius = 0;
  // Differences of i32 values need 33 bits, their products 66: the integer parts are exact in
  // 128 bits before they are rounded to single precision.
  const __int128 ux = std::int64_t(x1) - x3, uy = std::int64_t(y1) - y3;
  const __int128 vx = std::int64_t(x2) - x3, vy = std::int64_t(y2) - y3;
  const float d = float(vx * uy - ux * vy) * 2.0f;
  if (d == 0.0f) return 0;
  const float p = float(ux * ux + uy * uy);
  const float q = float(vx * vx + vy * vy);
  const float fx = float(x3) + (float(uy) * q - float(vy) * p) / d;
  const float fy = float(y3) + (float(vx) * p - float(ux) * q) / d;
  const float limit = 2147483520.0f;  // the largest float below 2^31
  if (!(std::fabs(fx) <= limit && std::fabs(fy) <= limit)) return 0;
  const std::int32_t centreX = std::int32_t(std::trunc(fx));
  const std::int32_t centreY = std::int32_t(std::trunc(fy));
  const float ex = float(x3) - float(centreX), ey = float(y3) - float(centreY);
  const double r = std::trunc(std::sqrt(double(ex * ex + ey * ey)));
  if (!(r <= double(std::numeric_limits<std::int32_t>::max()))) return 0;
  *cx = centreX;
  *cy = centreY;
  *radius = std::int32_t(r);
  return 1;
}

void ArcBoundingBox(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2,
                    std::int32_t cx, std::int32_t cy, std::int32_t* minX, std::int32_t* minY,
                    std::int32_t* maxX, std::int32_t* maxY, std::int32_t radius) {
  const std::int32_t left = Clamp32(std::int64_t(cx) - radius);
  const std::int32_t right = Clamp32(std::int64_t(cx) + radius);
  const std::int32_t top = Clamp32(std::int64_t(cy) - radius);
  const std::int32_t bottom = Clamp32(std::int64_t(cy) + radius);
  enum : unsigned { kLeft = 1, kRight = 2, kTop = 4, kBottom = 8, kAll = 15 };
  unsigned grow;
  if (x1 == x2 && y1 == y2) {
    grow = kAll;
    *minX = *maxX = x1;
    *minY = *maxY = y1;
  } else {
    // Quadrants: 0 upper left, 1 lower left, 2 upper right, 3 lower right.
    auto quadrant = [&](std::int32_t x, std::int32_t y) {
      return (x < cx ? 0 : 2) + (y < cy ? 0 : 1);
    };
    const int s = quadrant(x1, y1), e = quadrant(x2, y2);
    // Within one quadrant the arc goes all round when its end comes before its start.
    const bool around[4] = {x1 < x2 || y1 > y2, x1 > x2 || y1 > y2,
                            x1 < x2 || y1<y2, x1> x2 || y1 < y2};
    static const unsigned table[4][4] = {
        {0, kLeft, kLeft | kBottom | kRight, kLeft | kBottom},
        {kBottom | kRight | kTop, 0, kBottom | kRight, kBottom},
        {kTop, kTop | kLeft, 0, kTop | kLeft | kBottom},
        {kRight | kTop, kRight | kTop | kLeft, kRight, 0},
    };
    grow = s == e ? (around[s] ? unsigned(kAll) : 0u) : table[s][e];
    *minX = std::min(x1, x2);
    *maxX = std::max(x1, x2);
    *minY = std::min(y1, y2);
    *maxY = std::max(y1, y2);
  }
  if (grow & kLeft) *minX = left;
  if (grow & kRight) *maxX = right;
  if (grow & kTop) *minY = top;
  if (grow & kBottom) *maxY = bottom;
}
