// The polygons the joining passes search in, and the exact tests on them: point in polygon with
// the outline counting apart, the sense of a polygon, and clipping a polygon to a rectangle.
// Points are pixel pairs (x, y) of 32-bit integers.
#pragma once

#include <cstdint>
#include <vector>

#include "raster/cr2vlib/vector_records.h"

struct SearchPoint {
  std::int32_t x, y;
};

// The band in front of a link's end: side 1 its start, side 0 its end. A trapezoid from 10
// pixels behind the end and 10 to either side to 4/5 of `length` beyond it and length/5 to
// either side. Four points.
void Line_end_search_polygon(const VrRecord* link, int side, SearchPoint* points, int* count,
                             int length);
// The curved band along the circle (centre, radius) beyond the end point (end_x, end_y) of an arc
// chain's side (1 start, 0 end), `length` long in 15-degree steps: 2 l + 2 points, l from 1 to 12.
void Arc_end_search_polygon(int center_x, int center_y, int radius, int end_x, int end_y,
                            int side, SearchPoint* points, int* count, int length);
constexpr int kArcSearchPolygonMaxPoints = 26;
// The square of half side `half` around (x, y). Four points.
void Point_search_box(int x, int y, SearchPoint* points, int* count, int half);

// 1 inside, 0 outside, -1 on the outline. An orientation of 0 is computed from the polygon.
int Point_in_polygon(int x, int y, const SearchPoint* points, int count, int orientation);
// 1 or -1; the search polygons above are all -1.
int Polygon_orientation(const SearchPoint* points, int count);

struct ClipRectangle {
  std::int32_t xmin, ymin, xmax, ymax;
};
// The part of the polygon inside the rectangle, the outline running along the rectangle where
// the polygon leaves it; empty when the polygon lies wholly outside, the rectangle itself when
// the polygon encloses it.
void Clip_polygon_to_rectangle(const SearchPoint* points, int count, const ClipRectangle& clip,
                               std::vector<SearchPoint>& out);
