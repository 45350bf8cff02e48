/*
 * Computes directions, distances, feet, crossings and junction points for lines and circles with
 * integer coordinates. The work is done mostly in double and then rounded or truncated back to
 * int. Lines are a point and a Q15 direction, or two points, and have no ends. Crossing functions
 * answer 0 for no result, 1 or 2 for a single point inside or outside the coordinate range, and 3
 * to 5 for two points. The junction functions build on these crossings and feet. The tolerance is
 * shared state, read when a circle is tested for touching.
 */
#include "raster/cr2vlib/extended_geometry.h"

#include <cmath>
#include <cstdlib>
#include <limits>
#include <numbers>
#include <utility>

#include "raster/cr2vlib/isqrt.h"

namespace {

// Read by intersect_line_circle and intersect_circles; intersect_circle_line_points has its own
// fixed thresholds.
int tolerance = 1;
// 32767 divided by the square root of 2 is 23169.77, truncated.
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
  // The unsigned cast folds both bounds into one test: -1 becomes 4294967295 and fails.
  return static_cast<std::uint32_t>(x) <= kGeomRangeLimit &&
         static_cast<std::uint32_t>(y) <= kGeomRangeLimit;
}

}  // namespace

void set_geom_tolerance(int value) { tolerance = value; }
int geom_tolerance() { return tolerance; }

int point_right_of_line(int px, int py, int x1, int y1, int x2, int y2) {
  // This is a cross product whose sign tells the side. For the line (0,0) to (0,10) and the point
  // (5,3) it is 5 * 10 - 3 * 0 = 50, so the answer is 1; a point on the line gives 0.
  double side = (static_cast<double>(px) - x1) * (static_cast<double>(y2) - y1) -
                (static_cast<double>(py) - y1) * (static_cast<double>(x2) - x1);
  return side > 0.0 ? 1 : 0;
}

// Scales the larger component to 1 before normalizing. For (3,4) the pair is 0.75 and 1 with
// length 1.25, which gives 24575 / 1.25 = 19660 and 32767 / 1.25 = 26213. Both steps truncate, so
// the stored length is a little under 32767.
void q15_direction(int dx, int dy, std::int16_t* ux, std::int16_t* uy) {
  long long ax = std::llabs(static_cast<long long>(dx));
  long long ay = std::llabs(static_cast<long long>(dy));
  if (ax == ay) {
    // Equal magnitudes with dx zero mean a zero vector, which yields the direction (0,0); callers
    // see it as a squared length of 0.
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

// Finds the point at distance d from (bx,by) on the line to (tx,ty). Both sides are tried and the
// one nearer the target wins, so d = 4 and d = -4 give the same point. If the two points coincide
// there is no direction: 0 is returned and the outputs stay untouched.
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

namespace {

constexpr double kTwoPi = 6.283185307179586;
constexpr double kIntLimit = 2147483647.0;

int Truncate(double v) {
  // Converting a double beyond the int range is undefined in C++, so such values stop at the ends.
  if (v >= kIntLimit) return std::numeric_limits<int>::max();
  if (v <= -kIntLimit - 1.0) return std::numeric_limits<int>::min();
  return static_cast<int>(v);
}

int TwoPointCode(int x1, int y1, int x2, int y2) {
  // 3 means both points are in range, 4 that one is outside, 5 that both are.
  return 3 + (InRange(x1, y1) ? 0 : 1) + (InRange(x2, y2) ? 0 : 1);
}

double Dist2(double x1, double y1, double x2, double y2) {
  return (x2 - x1) * (x2 - x1) + (y2 - y1) * (y2 - y1);
}

// The foot of the perpendicular from (px, py) on the line, truncated; the line point itself for
// a zero direction.
void Foot(int px, int py, int lx, int ly, int ux, int uy, int* x, int* y) {
  // Dividing by the squared length makes the result independent of the direction's scale, so a Q15
  // vector that is not exactly of unit length does no harm.
  const double m = static_cast<double>(ux) * ux + static_cast<double>(uy) * uy;
  if (m == 0.0) {
    *x = lx;
    *y = ly;
    return;
  }
  const double dot = ux * (static_cast<double>(px) - lx) + uy * (static_cast<double>(py) - ly);
  *x = Truncate(lx + ux * dot / m);
  *y = Truncate(ly + uy * dot / m);
}

// The 64-bit sum cannot overflow, and the added 1 rounds halves up for non-negative sums: 3 and 4
// give 4.
int Midpoint(std::int64_t a, std::int64_t b) { return static_cast<int>((a + b + 1) / 2); }

}  // namespace

int direction_angle(int x1, int y1, int x2, int y2) {
  const float angle = direction_angle_radians(x1, y1, x2, y2);
  // A full turn corresponds to 2147483647, so a quarter turn is about 536870912.
  return static_cast<int>(static_cast<double>(angle) / kTwoPi * 2147483647.0);
}

float direction_angle_radians(int x1, int y1, int x2, int y2) {
  // Coinciding points also land here and get a quarter turn.
  if (x1 == x2) return y2 < y1 ? static_cast<float>(3 * std::numbers::pi / 2)
                    : static_cast<float>(std::numbers::pi / 2);
  const float dx = static_cast<float>(static_cast<double>(x2) - x1);
  const float dy = static_cast<float>(static_cast<double>(y2) - y1);
  float angle = static_cast<float>(std::atan2(static_cast<double>(dy), static_cast<double>(dx)));
  // atan2 answers from minus pi to pi; the negative half is moved up by a turn, so a step of
  // (1,-1) gives 7/4 pi.
  if (angle < 0) angle = static_cast<float>(angle + kTwoPi);
  return angle;
}

int second_point_farther(int x0, int y0, int x1, int y1, int x2, int y2) {
  return dist2_points(x0, y0, x2, y2) > dist2_points(x0, y0, x1, y1) ? 1 : 0;
}

double dist2_points(int x1, int y1, int x2, int y2) { return Dist2(x1, y1, x2, y2); }

double dist2_to_line(int px, int py, int lx, int ly, std::int16_t ux, std::int16_t uy) {
  int fx, fy;
  // The distance is taken to the truncated foot, so it can differ slightly from the exact one.
  Foot(px, py, lx, ly, ux, uy, &fx, &fy);
  return Dist2(px, py, fx, fy);
}

double dist2_to_line_through_points(int px, int py, int x1, int y1, int x2, int y2) {
  std::int16_t ux, uy;
  // The coordinate differences must fit an int. Coinciding points give a zero direction, and the
  // result is then the distance to that point.
  q15_direction(x1 - x2, y1 - y2, &ux, &uy);
  const int mx = static_cast<int>((static_cast<std::int64_t>(x1) + x2) / 2);
  const int my = static_cast<int>((static_cast<std::int64_t>(y1) + y2) / 2);
  return dist2_to_line(px, py, mx, my, ux, uy);
}

double dist2_to_circle(int px, int py, int cx, int cy, int radius) {
  int x, y;
  // From the centre, every point of the circle is one radius away, so the missing direction does
  // not matter.
  if (point_at_distance_towards(px, py, cx, cy, radius, &x, &y) == 0)
    return static_cast<double>(radius) * radius;
  return Dist2(px, py, x, y);
}

int foot_on_line(int px, int py, int lx, int ly, std::int16_t ux, std::int16_t uy, int* x,
                 int* y) {
  Foot(px, py, lx, ly, ux, uy, x, y);
  return InRange(*x, *y) ? 1 : 2;
}

int intersect_lines(int x1, int y1, std::int16_t ux1, std::int16_t uy1, int x2, int y2,
                    std::int16_t ux2, std::int16_t uy2, int* x, int* y) {
  // With the first line along x through (0,0) and the second along y through (5,-3), s comes to
  // 5/32767 and the crossing to (5,0). A zero determinant means parallel lines or a zero
  // direction.
  const double det = static_cast<double>(ux2) * uy1 - static_cast<double>(uy2) * ux1;
  if (det == 0.0) return 0;
  const double s = ((static_cast<double>(y2) - y1) * ux2 - (static_cast<double>(x2) - x1) * uy2) /
                   det;
  const double px = x1 + ux1 * s;
  const double py = y1 + uy1 * s;
  // A crossing this far off counts as none, and the outputs stay as they were;
  // line_arc_junction_point relies on that.
  if (std::fabs(px) > kIntLimit || std::fabs(py) > kIntLimit) return 0;
  *x = RoundAway(px);
  *y = RoundAway(py);
  return InRange(*x, *y) ? 1 : 2;
}

int intersect_lines_points(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4, int* x,
                           int* y) {
  const double a = static_cast<double>(x1) - x2, b = static_cast<double>(y1) - y2;
  const double c = static_cast<double>(x3) - x4, d = static_cast<double>(y3) - y4;
  // For (0,0)-(10,0) and (4,-5)-(4,5) the determinant is 100, first is 0 and second is 40, which
  // gives (4,0).
  const double det = a * d - b * c;
  if (det == 0.0) return 0;
  const double first = static_cast<double>(x1) * y2 - static_cast<double>(y1) * x2;
  const double second = static_cast<double>(x3) * y4 - static_cast<double>(y3) * x4;
  const double px = (first * c - a * second) / det;
  const double py = (first * d - b * second) / det;
  if (std::fabs(px) > kIntLimit || std::fabs(py) > kIntLimit) return 0;
  *x = RoundAway(px);
  *y = RoundAway(py);
  return InRange(*x, *y) ? 1 : 2;
}

int intersect_line_circle(int x, int y, std::int16_t ux, std::int16_t uy, int cx, int cy,
                          int radius, int* x1, int* y1, int* x2, int* y2) {
  const double m = static_cast<double>(ux) * ux + static_cast<double>(uy) * uy;
  if (m == 0.0) return 0;
  const double dot = ux * (static_cast<double>(cx) - x) + uy * (static_cast<double>(cy) - y);
  const int fx = Truncate(x + ux * dot / m);
  const int fy = Truncate(y + uy * dot / m);
  const double w = std::sqrt(Dist2(fx, fy, cx, cy));
  // The distance from the centre to the foot decides the case. With tolerance 1 and radius 100, a
  // distance of 98 gives two crossings, 99 to 101 a touch at the foot, and 102 nothing.
  if (w - radius < -tolerance) {
    const double c = (static_cast<double>(cy) - y) * ux - uy * (static_cast<double>(cx) - x);
    const double r = radius;
    // This is half the chord times the direction's length. fabs keeps the square root's argument
    // from going negative through the tolerance or rounding.
    const double root = std::sqrt(std::fabs(r * r * m - c * c));
    const double t1 = (dot - root) / m, t2 = (dot + root) / m;
    *x1 = RoundAway(x + ux * t1);
    *y1 = RoundAway(y + uy * t1);
    *x2 = RoundAway(x + ux * t2);
    *y2 = RoundAway(y + uy * t2);
    return TwoPointCode(*x1, *y1, *x2, *y2);
  }
  if (w - radius <= tolerance) {
    *x1 = fx;
    *y1 = fy;
    return InRange(fx, fy) ? 1 : 2;
  }
  return 0;
}

int intersect_circle_line_points(int cx, int cy, int radius, int lx1, int ly1, int lx2, int ly2,
                                 int* x1, int* y1, int* x2, int* y2) {
  std::int16_t qx, qy;
  q15_direction(lx2 - lx1, ly2 - ly1, &qx, &qy);
  const double ux = qx, uy = qy;
  const double m = ux * ux + uy * uy;
  if (m == 0.0) return 0;
  const double ex = static_cast<double>(cx) - lx1, ey = static_cast<double>(cy) - ly1;
  const double dot = ex * ux + ey * uy;
  const double cross = ey * ux - ex * uy;
  // For radius 5 and a line passing 3 from the centre this is 25m - 9m = 16m, whose root puts the
  // crossings 4 either side of the foot. The value carries the factor m, so the thresholds of 1
  // below are tiny fractions of a pixel.
  const double disc = static_cast<double>(radius) * radius * m - cross * cross;
  if (disc < -1) return 0;
  if (disc < 1) {
    *x1 = RoundAway(lx1 + ux * dot / m);
    *y1 = RoundAway(ly1 + uy * dot / m);
    return InRange(*x1, *y1) ? 1 : 2;
  }
  const double root = std::sqrt(disc);
  const double t1 = (dot - root) / m, t2 = (dot + root) / m;
  int ax = RoundAway(lx1 + ux * t1), ay = RoundAway(ly1 + uy * t1);
  int bx = RoundAway(lx1 + ux * t2), by = RoundAway(ly1 + uy * t2);
  const bool aIn = InRange(ax, ay), bIn = InRange(bx, by);
  // Both halves reduce to the first point being out of range. After the swap, code 4 therefore
  // means that the first point is the usable one.
  if ((!aIn && bIn) || (!aIn && !bIn)) {
    std::swap(ax, bx);
    std::swap(ay, by);
  }
  *x1 = ax;
  *y1 = ay;
  *x2 = bx;
  *y2 = by;
  return TwoPointCode(ax, ay, bx, by);
}

int intersect_circles(int cx1, int cy1, int r1, int cx2, int cy2, int r2, int* x1, int* y1,
                      int* x2, int* y2) {
  // Concentric circles, equal ones included, have no separate crossing points, and the divisions
  // by d2 below need distinct centres.
  if (cx1 == cx2 && cy1 == cy2) return 0;
  // h and l measure how far each centre lies from the other circle. The circles cross when both
  // centres are nearer to the other circle than their own radius.
  const double h = std::sqrt(dist2_to_circle(cx1, cy1, cx2, cy2, r2));
  const double l = std::sqrt(dist2_to_circle(cx2, cy2, cx1, cy1, r1));
  if (h - r1 < -tolerance && l - r2 < -tolerance) {
    const double d2 = Dist2(cx1, cy1, cx2, cy2);
    const double a2 = static_cast<double>(r1) * r1, b2 = static_cast<double>(r2) * r2;
    const double w = a2 - b2;
    // Two circles of radius 5 with centres (0,0) and (8,0) give root 48, s 0.5 and k 0.375, so the
    // chord's middle is (4,0) and the crossings are (4,-3) and (4,3).
    const double root = std::sqrt(std::fabs((2 * (a2 + b2) - d2) * d2 - w * w));
    const double s = 0.5 - w / (2 * d2);
    const double k = root / (2 * d2);
    const double ex = static_cast<double>(cx1) - cx2, ey = static_cast<double>(cy1) - cy2;
    const double px = cx2 + s * ex, py = cy2 + s * ey;
    *x1 = RoundAway(px + k * -ey);
    *y1 = RoundAway(py + k * ex);
    *x2 = RoundAway(px - k * -ey);
    *y2 = RoundAway(py - k * ex);
    return TwoPointCode(*x1, *y1, *x2, *y2);
  }
  if (h - r1 <= tolerance && l - r2 <= tolerance) {
    int x, y;
    // Starting from the larger circle also handles touching from inside. For radius 10 at (0,0)
    // and radius 4 at (6,0) it finds (10,0); starting from the smaller would give (2,0).
    if (r1 >= r2)
      point_at_distance_towards(cx2, cy2, cx1, cy1, r1, &x, &y);
    else
      point_at_distance_towards(cx1, cy1, cx2, cy2, r2, &x, &y);
    *x1 = *x2 = x;
    *y1 = *y2 = y;
    return InRange(x, y) ? 1 : 2;
  }
  return 0;
}

int line_line_junction_point(int x1, int y1, std::int16_t ux1, std::int16_t uy1, int x2, int y2,
                             std::int16_t ux2, std::int16_t uy2, int* x, int* y,
                             std::int16_t* dx, std::int16_t* dy) {
  int px, py;
  // Parallel lines, or lines crossing too far away, take the midpoint of their two points and the
  // first line's direction.
  if (intersect_lines(x1, y1, ux1, uy1, x2, y2, ux2, uy2, &px, &py) == 0) {
    *x = static_cast<int>((static_cast<std::int64_t>(x1) + x2) / 2);
    *y = static_cast<int>((static_cast<std::int64_t>(y1) + y2) / 2);
    *dx = ux1;
    *dy = uy1;
    return 1;
  }
  int f1x, f1y, f2x, f2y;
  Foot(x1, y1, x2, y2, ux2, uy2, &f1x, &f1y);
  Foot(x2, y2, x1, y1, ux1, uy1, &f2x, &f2y);
  const int mx = Midpoint(f1x, f2x), my = Midpoint(f1y, f2y);
  // The direction runs from the middle of the two feet to the crossing, so it does not exist when
  // they coincide. Perpendicular lines come to this, because both feet then fall on the crossing.
  if (px == mx && py == my) return 0;
  *x = px;
  *y = py;
  q15_direction(px - mx, py - my, dx, dy);
  return 1;
}

int line_arc_junction_point(int x, int y, std::int16_t ux, std::int16_t uy, int cx, int cy,
                            int radius, int* jx, int* jy, std::int16_t* dx, std::int16_t* dy) {
  *dx = ux;
  *dy = uy;
  int fx, fy;
  Foot(cx, cy, x, y, ux, uy, &fx, &fy);
  // A line through the centre has no nearest circle point; its foot stands for it.
  int qx = fx, qy = fy;
  point_at_distance_towards(fx, fy, cx, cy, radius, &qx, &qy);
  // The junction lies halfway between the line and the circle: with centre (50,50), radius 10 and
  // the line y = 64, the foot is (50,64), the circle point (50,60) and the result (50,62).
  int mx = Midpoint(qx, fx), my = Midpoint(qy, fy);
  const int limit = static_cast<int>(kGeomRangeLimit);
  const int ex = Truncate(static_cast<double>(mx) + ux);
  const int ey = Truncate(static_cast<double>(my) + uy);
  // A point outside the range slides along the line to the border. If the line runs parallel to
  // that border, there is no crossing and the point stays.
  if (mx < 0 || mx > limit) {
    const int border = mx < 0 ? 0 : limit;
    intersect_lines_points(mx, my, ex, ey, border, 0, border, limit, &mx, &my);
  }
  // The second point is taken again because the x step may have moved the first one.
  const int sx = Truncate(static_cast<double>(mx) + ux);
  const int sy = Truncate(static_cast<double>(my) + uy);
  if (my < 0 || my > limit) {
    const int border = my < 0 ? 0 : limit;
    intersect_lines_points(mx, my, sx, sy, 0, border, limit, border, &mx, &my);
  }
  *jx = mx;
  *jy = my;
  return 1;
}

int arc_arc_junction_point(int cx1, int cy1, int r1, int cx2, int cy2, int r2, int* jx, int* jy,
                           std::int16_t* dx, std::int16_t* dy) {
  int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  const int code = intersect_circles(cx1, cy1, r1, cx2, cy2, r2, &x1, &y1, &x2, &y2);
  if (code == 0) {
    const double sum = static_cast<double>(r1) + r2;
    // Without a crossing, only circles lying apart get a junction, in the middle of the gap;
    // nested ones answer 0. Centres 30 apart on the x axis with radii 10 and 12 have facing points
    // at 10 and 18, so the junction is at 14.
    if (!(Dist2(cx1, cy1, cx2, cy2) > sum * sum)) return 0;
    int ax = cx2, ay = cy2, bx = cx1, by = cy1;
    point_at_distance_towards(cx1, cy1, cx2, cy2, r2, &ax, &ay);
    point_at_distance_towards(cx2, cy2, cx1, cy1, r1, &bx, &by);
    *jx = Midpoint(ax, bx);
    *jy = Midpoint(ay, by);
  } else if (code <= 2) {
    *jx = x1;
    *jy = y1;
  } else if ((x1 == x2 && y1 == y2) ||
             intersect_lines_points(x1, y1, x2, y2, cx1, cy1, cx2, cy2, jx, jy) == 0) {
    // Crossing points that coincide after rounding: the point itself.
    *jx = Midpoint(x1, x2);
    *jy = Midpoint(y1, y2);
  }
  // The line between the centres turned by a quarter, which is the direction of the common chord
  // or tangent.
  q15_direction(cy1 - cy2, cx2 - cx1, dx, dy);
  return 1;
}

int circle_through_points(int x1, int y1, int x2, int y2, int x3, int y3, int* cx, int* cy,
                          int* radius) {
  // Offsets from the third point keep the numbers small. The products below are cubic in these
  // offsets and must fit 64 bits; offsets up to 1000000 stay within 4e18.
  const std::int64_t a = static_cast<std::int64_t>(x1) - x3, b = static_cast<std::int64_t>(y1) - y3;
  const std::int64_t c = static_cast<std::int64_t>(x2) - x3, d = static_cast<std::int64_t>(y2) - y3;
  const std::int64_t g = 2 * (b * c - a * d);
  // Zero means that the points are collinear or that two coincide, so no circle exists.
  if (g == 0) return 0;
  const std::int64_t l = a * a + b * b, h = c * c + d * d;
  // For (10,0), (0,10) and (0,0), g is -200 and both centre coordinates come to -1000 / -200 = 5.
  // The division truncates towards zero.
  const std::int64_t centerX = x3 + (h * b - l * d) / g;
  const std::int64_t centerY = y3 + (c * l - a * h) / g;
  *cx = RoundAway(static_cast<float>(centerX));
  *cy = RoundAway(static_cast<float>(centerY));
  // The radius is measured from the stored centre, after truncation and the passage through float,
  // so that it matches the centre the caller receives.
  const std::int64_t ex = static_cast<std::int64_t>(x3) - *cx;
  const std::int64_t ey = static_cast<std::int64_t>(y3) - *cy;
  const std::uint64_t d2 = static_cast<std::uint64_t>(ex * ex + ey * ey);
  *radius = d2 <= UINT32_MAX ? static_cast<int>(V_Isqrt(static_cast<std::uint32_t>(d2)))
                             : RoundAway(std::sqrt(static_cast<double>(d2)));
  return 1;
}
