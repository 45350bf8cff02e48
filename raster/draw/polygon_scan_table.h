// Scan tables of polygons: the polygon's non-horizontal edges ordered left to right and
// stepped row by row, answering the horizontal spans (boundary included) that fill it, top to
// bottom and left to right within a row. Points are (row, column) pairs, the row first; the
// list is read as a closed polygon.
#pragma once

#include <cstdint>

// Positions are kept in 64 bits so that no edge of i32 points can overflow while stepping.
struct PolygonEdge {
  std::int64_t topX, topRow;        // upper end
  std::int64_t bottomX, bottomRow;  // lower end, bottomRow > topRow
  std::int64_t step;                // dx / dy truncated toward zero
  std::int64_t remainder;           // dx - step x dy
  std::int64_t x;                   // current column while scanning
  std::int64_t error;               // stepping error
};

struct PolygonEdgeTable {
  std::int32_t pointCount;
  std::int32_t edgeCount;
  std::int64_t firstRow, lastRow;
  std::int32_t cursor;               // edge visited last, -1 before the first step
  std::int64_t row;                  // row being scanned
  std::int64_t spanLeft, spanRight;  // the pending span
  PolygonEdge* edges;
};

struct dblPolygonEdge {
  double topX, topRow, bottomX, bottomRow, step, x;
};

struct dblPolygonEdgeTable {
  std::int32_t pointCount;
  std::int32_t edgeCount;
  double firstRow, lastRow;
  std::int32_t cursor;
  double row, spanLeft, spanRight;
  dblPolygonEdge* edges;
};

// The most points a table is built for.
constexpr std::int32_t kMaxPolygonPoints = 32767;

// Null when the count is outside 1 .. kMaxPolygonPoints, when the scratch heap has no room,
// when fewer than two non-horizontal edges remain or two edges are identical. Nothing is
// reported here and the points are only read. The table lives on the scratch heap.
PolygonEdgeTable* BuildPolygonEdgeTable(const std::int32_t points[], std::int32_t count);
// 1 with the next span (columns left .. right on the row, left <= right), 0 when exhausted.
int NextPolygonSpan(PolygonEdgeTable* table, std::int32_t* row, std::int32_t* left,
                    std::int32_t* right);
void FreePolygonEdgeTable(PolygonEdgeTable* table);
// On entry kind is the side asked for (below 0 left, else right); on return -1 when the edge
// starts on the current row, 0 when it passes through it, 1 when it ends on it. 0 once the scan
// has run past the last row.
int StepPolygonEdge(PolygonEdgeTable* table, std::int32_t* x, std::int32_t* kind);

// The same in doubles. Points must be finite and below 2^31 in magnitude (else null).
dblPolygonEdgeTable* dblBuildPolygonEdgeTable(const double points[], std::int32_t count);
int dblNextPolygonSpan(dblPolygonEdgeTable* table, double* row, double* left, double* right);
void dblFreePolygonEdgeTable(dblPolygonEdgeTable* table);
int dblStepPolygonEdge(dblPolygonEdgeTable* table, double* x, std::int32_t* kind);
