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

// Angles as fractions of 2147483647 per full turn, measured from +x towards +y: the direction
// from point 1 to point 2 (two equal points count as pi/2), and the same as float radians in
// [0, 2 pi).
int direction_angle(int x1, int y1, int x2, int y2);
float direction_angle_radians(int x1, int y1, int x2, int y2);
// 1 when point 2 is strictly farther from point 0 than point 1.
int second_point_farther(int x0, int y0, int x1, int y1, int x2, int y2);
double dist2_points(int x1, int y1, int x2, int y2);
// Squared distance from the point to its foot (truncated) on the line through (lx, ly) with the
// direction (ux, uy).
double dist2_to_line(int px, int py, int lx, int ly, std::int16_t ux, std::int16_t uy);
// The same for the line through two points, taken through their integer midpoint with their Q15
// direction.
double dist2_to_line_through_points(int px, int py, int x1, int y1, int x2, int y2);
// Squared distance to the nearest point of the circle; the squared radius from the centre.
double dist2_to_circle(int px, int py, int cx, int cy, int radius);
// The foot of the perpendicular, truncated: 1 in range, 2 out of range.
int foot_on_line(int px, int py, int lx, int ly, std::int16_t ux, std::int16_t uy, int* x,
                 int* y);

// Intersections answer 0 no point, 1 one point in range, 2 one point out of range, 3 two points
// in range, 4 two points one out of range, 5 both out of range; points out of range are stored
// all the same. Only the circle intersections read the geometry tolerance.
int intersect_lines(int x1, int y1, std::int16_t ux1, std::int16_t uy1, int x2, int y2,
                    std::int16_t ux2, std::int16_t uy2, int* x, int* y);
int intersect_lines_points(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4, int* x,
                           int* y);
int intersect_line_circle(int x, int y, std::int16_t ux, std::int16_t uy, int cx, int cy,
                          int radius, int* x1, int* y1, int* x2, int* y2);
// Points in range come first; with both out of range the second-parameter point does.
int intersect_circle_line_points(int cx, int cy, int radius, int lx1, int ly1, int lx2, int ly2,
                                 int* x1, int* y1, int* x2, int* y2);
// Concentric circles give 0; a touching point is written to both outputs.
int intersect_circles(int cx1, int cy1, int r1, int cx2, int cy2, int r2, int* x1, int* y1,
                      int* x2, int* y2);

// Where two links meet, with the direction along which callers move a junction onto it.
// Two lines: their intersection, directed away from the midpoint of their points' feet on each
// other (0 when those coincide); parallel lines: the midpoint of their points.
int line_line_junction_point(int x1, int y1, std::int16_t ux1, std::int16_t uy1, int x2, int y2,
                             std::int16_t ux2, std::int16_t uy2, int* x, int* y,
                             std::int16_t* dx, std::int16_t* dy);
// A line and a circle: halfway between the centre's foot on the line and the circle point nearest
// it, moved along the line onto the range border when outside; always 1.
int line_arc_junction_point(int x, int y, std::int16_t ux, std::int16_t uy, int cx, int cy,
                            int radius, int* jx, int* jy, std::int16_t* dx, std::int16_t* dy);
// Two circles: the foot of the common chord on the centre line, the touching point, or between
// circles apart their nearest points; 0 when one circle lies inside the other. The direction
// runs across the centre line, along the chord.
int arc_arc_junction_point(int cx1, int cy1, int r1, int cx2, int cy2, int r2, int* jx, int* jy,
                           std::int16_t* dx, std::int16_t* dy);
// The circle through three points; 0 when they are collinear.
int circle_through_points(int x1, int y1, int x2, int y2, int x3, int y3, int* cx, int* cy,
                          int* radius);
