// Integer geometry shared by the passes after recognition: the process-wide geometry tolerance,
// the side test, Q15 unit directions and the point at a distance along a direction.
#pragma once

#include <cstdint>

// The tolerance of the circle and line intersections: 1 before the database is converted to
// extended integers, 1024 (one pixel) after.
void set_geom_tolerance(int tolerance);
int geom_tolerance();

// 1 when (px - x1)(y2 - y1) - (py - y1)(x2 - x1) > 0, in doubles; else 0.
int point_right_of_line(int px, int py, int x1, int y1, int x2, int y2);

// The Q15 unit vector of (dx, dy): (1, 0) gives (32767, 0), (0, 0) gives (0, 0), a diagonal
// 23169 per axis.
void q15_direction(int dx, int dy, std::int16_t* ux, std::int16_t* uy);

// Coordinates from 0 to this value (compared as unsigned, so negative ones are outside) are in
// range: the extended-integer image of every 16-bit pixel coordinate.
constexpr std::uint32_t kGeomRangeLimit = 0x3fffc00;

// The point at distance |d| from b on the line through b and t, on t's side (of the two points
// at that distance the one nearer t; on a tie the one away from t), each coordinate rounded half
// away from zero. Answers 0 when t and b coincide (x and y untouched), else 1 when the point is in
// range and 2 when it is not.
int point_at_distance_towards(int tx, int ty, int bx, int by, int d, int* x, int* y);
