// Integer geometry shared by the passes after recognition: the process-wide geometry tolerance,
// the side test and Q15 unit directions.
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
