// Integer geometry of the figure selections: the band polygons around a line and around an arc
// (filled by the selection front ends), the orientation of three arc points, the projection of
// a point onto a circle, and the rows an arc covers in each half of its circle.
//
// Points are columns x and rows y, rows counted downward; clockwise and counter-clockwise as
// seen on the screen. Polygons are (row, column) pairs, row first, as the polygon fill takes them.
#pragma once

#include <cstdint>

#include "raster/picture/tpicture.h"

// All inclusive.
struct BandBox {
  std::int32_t firstColumn;
  std::int32_t firstRow;
  std::int32_t lastColumn;
  std::int32_t lastRow;
};

// Rows first .. last; an empty range is (32767, 0).
struct RowRange {
  std::int16_t first;
  std::int16_t last;
};

constexpr RowRange kEmptyRowRange{32767, 0};

// Room for the vertices (as pairs) of each band polygon, with the spare vertex the polygon fill
// may use to close the outline.
constexpr int kLineBandVertexRoom = 5;
constexpr int kArcBandVertexRoom = 10;

// The parallelogram around the segment, reaching margin beyond both ends and a perpendicular
// margin to either side; 4 vertices, the box unclipped. shallow: |x2 - x1| > |y2 - y1| (a line at
// exactly 45 degrees is steep). 0 for equal end points (no band), else 1.
int LineBandPolygon(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2,
                    std::int32_t margin, BandBox* box, std::int32_t* count,
                    std::int32_t vertices[2 * kLineBandVertexRoom], std::int32_t* shallow);

// The polygon (4 to 9 vertices) covering the ring sector of radius r +- margin along the arc
// from S counter-clockwise to E, widened by margin at both ends; the box is clipped to the
// picture. An arc that widened covers the whole circle gets the square around the circle.
void ArcBandPolygon(const TPicture* picture, std::int32_t cx, std::int32_t cy, std::int32_t sx,
                    std::int32_t sy, std::int32_t ex, std::int32_t ey, BandBox* box,
                    std::int32_t* count, std::int32_t margin, std::int32_t r,
                    std::int32_t vertices[2 * kArcBandVertexRoom]);

// Moves both ends outward along the circle by an arc length of margin; 0 when the widened arc
// would cover the whole circle.
int ExtendArcEnds(std::int32_t cx, std::int32_t cy, std::int32_t sx, std::int32_t sy,
                  std::int32_t ex, std::int32_t ey, std::int32_t* outSx, std::int32_t* outSy,
                  std::int32_t* outEx, std::int32_t* outEy, std::int32_t margin, std::int32_t r);

// q = c + (p - c) x multiplier / divisor for each coordinate of both points.
void ScaleArcPoints(std::int32_t cx, std::int32_t cy, std::int32_t p1x, std::int32_t p1y,
                    std::int32_t p2x, std::int32_t p2y, std::int32_t* q1x, std::int32_t* q1y,
                    std::int32_t* q2x, std::int32_t* q2y, std::int32_t divisor,
                    std::int32_t multiplier);

// 1 when start, middle and end run clockwise, 0 counter-clockwise or collinear.
int IsClockwiseArc(std::int32_t sx, std::int32_t sy, std::int32_t ex, std::int32_t ey,
                   std::int32_t mx, std::int32_t my);

// The point of the circle on the ray from the centre through P; 0 (out untouched) when P is the
// centre.
int ProjectPointOnCircle(std::int32_t px, std::int32_t py, std::int32_t cx, std::int32_t cy,
                         std::int32_t r, std::int32_t* qx, std::int32_t* qy);

// The rows the arc from P1 counter-clockwise to P2 covers in the left half (columns < cx) and
// the right half of its circle, at most two ranges each. P1 = P2 stands for the whole circle.
void ArcRowRanges(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2,
                  std::int32_t cx, std::int32_t cy, RowRange* left1, RowRange* left2,
                  RowRange* right1, RowRange* right2, std::int16_t r);
