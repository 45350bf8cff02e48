#include "raster/draw/polygon_scan_table.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <utility>

#include "raster/picture/block_pool.h"
#include "raster/picture/scratch_heap.h"

namespace {

// The integer table steps with a whole step, a remainder and an error; the double table moves
// by its exact step.
void PrepareEdge(PolygonEdge& edge) {
  const std::int64_t dx = edge.bottomX - edge.topX;
  const std::int64_t dy = edge.bottomRow - edge.topRow;
  edge.step = dx / dy;
  edge.remainder = dx - edge.step * dy;
  edge.x = edge.topX;
  edge.error = dx >= 0 ? dy / 2 : -(dy / 2);
}

void PrepareEdge(dblPolygonEdge& edge) {
  const double dx = edge.bottomX - edge.topX;
  const double dy = edge.bottomRow - edge.topRow;
  // An edge shorter than one row moves its whole width in one step.
  edge.step = dy >= 1.0 ? dx / dy : dx;
  edge.x = edge.topX;
}

std::int64_t HalfStep(const PolygonEdge& edge) { return edge.step / 2; }
double HalfStep(const dblPolygonEdge& edge) { return edge.step / 2; }

void MoveToNextRow(PolygonEdge& edge) {
  const std::int64_t dy = edge.bottomRow - edge.topRow;
  edge.x += edge.step;
  edge.error += edge.remainder;
  if (edge.error < 0 && edge.error <= -dy) {
    edge.x -= 1;
    edge.error += dy;
  } else if (edge.error > 0 && edge.error >= dy) {
    edge.x += 1;
    edge.error -= dy;
  }
}

void MoveToNextRow(dblPolygonEdge& edge) { edge.x += edge.step; }

template <typename Edge>
double ColumnFromTop(const Edge& edge, double row) {
  return double(edge.topX) + (row - double(edge.topRow)) * double(edge.bottomX - edge.topX) /
                                 double(edge.bottomRow - edge.topRow);
}

template <typename Edge>
double ColumnFromBottom(const Edge& edge, double row) {
  return double(edge.bottomX) + (row - double(edge.bottomRow)) * double(edge.topX - edge.bottomX) /
                                    double(edge.topRow - edge.bottomRow);
}

enum class Placement { NotLeft, Left, Identical };

// Whether edge l lies left of edge c; decided only where their row ranges meet.
template <typename Edge>
Placement LeftOf(const Edge& l, const Edge& c) {
  auto left = [](bool b) { return b ? Placement::Left : Placement::NotLeft; };
  if (l.topRow > c.bottomRow || c.topRow > l.bottomRow) return Placement::NotLeft;
  if (c.bottomRow == l.topRow) return left(l.topX < c.bottomX);
  if (l.bottomRow == c.topRow) return left(l.bottomX <= c.topX);
  if (c.topRow < l.topRow) return left(double(l.topX) < ColumnFromTop(c, double(l.topRow)));
  if (l.topRow < c.topRow) return left(ColumnFromTop(l, double(c.topRow)) < double(c.topX));
  if (l.topX != c.topX) return left(l.topX < c.topX);
  if (c.bottomRow > l.bottomRow)
    return left(double(l.bottomX) < ColumnFromBottom(c, double(l.bottomRow)));
  if (l.bottomRow > c.bottomRow)
    return left(ColumnFromBottom(l, double(c.bottomRow)) < double(c.bottomX));
  if (l.bottomX == c.bottomX) return Placement::Identical;
  return left(l.bottomX < c.bottomX);
}

// Selection by positions: position k receives the edge that a cyclic scan over positions
// k .. last finds leftmost. For edges that do not cross, the candidate can change at most once
// per remaining edge, so the scan takes at most m x m examinations for m remaining edges; the
// limit only bites when crossing edges make "left of" cyclic, and the order is then left as
// the scan had it. False when two edges are identical.
template <typename Edge>
bool OrderEdges(Edge* edges, std::int32_t count) {
  for (std::int32_t k = 0; k + 1 < count; ++k) {
    const std::int64_t remaining = count - k;
    std::int64_t budget = remaining * remaining + remaining;
    std::int32_t candidate = k;
    std::int32_t next = k + 1;
    while (next != candidate && budget-- > 0) {
      const Placement placement = LeftOf(edges[next], edges[candidate]);
      if (placement == Placement::Identical) return false;
      if (placement == Placement::Left) candidate = next;
      next = next + 1 == count ? k : next + 1;
    }
    std::swap(edges[k], edges[candidate]);
  }
  return true;
}

void ScratchFree(void* block) {
  if (block != nullptr && RastScratchHeap != nullptr) HeapFree(RastScratchHeap, 0, block);
}

template <typename Table>
void FreeTable(Table* table) {
  if (table == nullptr) return;
  ScratchFree(table->edges);
  ScratchFree(table);
}

template <typename Table, typename Coord>
Table* BuildTable(const Coord* points, std::int32_t count) {
  using Edge = std::remove_pointer_t<decltype(Table::edges)>;
  if (points == nullptr || count < 1 || count > kMaxPolygonPoints) return nullptr;
  Table* table = static_cast<Table*>(ScratchAlloc(sizeof(Table)));
  if (table == nullptr) return nullptr;
  table->edges = static_cast<Edge*>(ScratchAlloc(sizeof(Edge) * std::size_t(count)));
  if (table->edges == nullptr) {
    FreeTable(table);
    return nullptr;
  }
  table->pointCount = count;
  table->firstRow = table->lastRow = points[0];
  for (std::int32_t k = 1; k < count; ++k) {
    table->firstRow = std::min<decltype(table->firstRow)>(table->firstRow, points[2 * k]);
    table->lastRow = std::max<decltype(table->lastRow)>(table->lastRow, points[2 * k]);
  }
  // The closing edge joins the last point to the first; the caller's array is only read.
  std::int32_t edgeCount = 0;
  for (std::int32_t k = 1; k <= count; ++k) {
    const Coord* a = &points[2 * (k - 1)];
    const Coord* b = &points[2 * (k % count)];
    if (a[0] == b[0]) continue;
    if (a[0] > b[0]) std::swap(a, b);
    Edge& edge = table->edges[edgeCount++];
    edge = Edge{};
    edge.topRow = a[0];
    edge.topX = a[1];
    edge.bottomRow = b[0];
    edge.bottomX = b[1];
  }
  table->edgeCount = edgeCount;
  if (edgeCount < 2 || !OrderEdges(table->edges, edgeCount)) {
    FreeTable(table);
    return nullptr;
  }
  for (std::int32_t k = 0; k < edgeCount; ++k) PrepareEdge(table->edges[k]);
  // The first pending span is the top point of the leftmost edge that starts on the first row.
  const Edge* top = &table->edges[0];
  for (std::int32_t k = 0; k < edgeCount; ++k) {
    if (table->edges[k].topRow == table->firstRow) {
      top = &table->edges[k];
      break;
    }
  }
  table->spanLeft = top->topX + (top->step < 0 ? HalfStep(*top) : 0);
  table->spanRight = table->spanLeft;
  table->row = table->firstRow;
  table->cursor = -1;
  return table;
}

// The next edge that covers the scan row, with its column on that row; see StepPolygonEdge.
template <typename Table, typename Value>
int StepEdge(Table* table, Value* x, std::int32_t* kind) {
  for (;;) {
    table->cursor += 1;
    if (table->cursor >= table->edgeCount) {
      table->cursor = 0;
      table->row += 1;
      if (table->row > table->lastRow) return 0;
    }
    const auto& edge = table->edges[table->cursor];
    if (edge.topRow <= table->row && table->row <= edge.bottomRow) break;
  }
  auto& edge = table->edges[table->cursor];
  *x = edge.x;
  if (table->row == edge.topRow) {
    // Half a step on the edge's first row, to the side asked for; the side chosen here holds
    // for the rest of the scan.
    const Value half = HalfStep(edge);
    const bool moveOut = *kind < 0 ? edge.step < 0 : edge.step > 0;
    if (moveOut) {
      edge.x += half;
      *x = edge.x;
    } else {
      edge.x -= half;
    }
    *kind = -1;
  } else {
    *kind = 0;
  }
  if (table->row < edge.bottomRow) {
    MoveToNextRow(edge);
    return 1;
  }
  *x = edge.step < 0 ? std::max<Value>(*x, edge.bottomX) : std::min<Value>(*x, edge.bottomX);
  *kind = 1;
  return 1;
}

template <typename Table, typename Value>
int NextSpan(Table* table, Value* rowOut, Value* leftOut, Value* rightOut) {
  if (table->row > table->lastRow) return 0;
  const Value pendingRow = table->row;
  const Value left = table->spanLeft;
  Value right = table->spanRight;
  for (;;) {
    std::int32_t kind = -1;
    if (!StepEdge(table, &table->spanLeft, &kind)) break;
    bool complete = false;
    if (kind != 0) {
      // A vertex: the next edge either closes the pair here or continues the boundary.
      std::int32_t second = -kind;
      if (!StepEdge(table, &table->spanRight, &second)) break;
      if (second == kind)
        complete = true;
      else
        table->spanLeft = std::min(table->spanLeft, table->spanRight);
    }
    bool exhausted = false;
    while (!complete) {
      std::int32_t rightKind = 0;
      if (!StepEdge(table, &table->spanRight, &rightKind)) {
        exhausted = true;
        break;
      }
      if (rightKind == 0) break;
      std::int32_t nextKind = rightKind;
      Value other;
      if (!StepEdge(table, &other, &nextKind)) {
        exhausted = true;
        break;
      }
      if (nextKind != rightKind) {
        table->spanRight = std::max(table->spanRight, other);
        break;
      }
    }
    if (exhausted) break;
    // Crossing edges can pair up in reverse; a span never leaves with its ends exchanged.
    if (table->spanLeft > table->spanRight) std::swap(table->spanLeft, table->spanRight);
    if (table->spanLeft > right + 1 || table->row > pendingRow) break;
    right = std::max(right, table->spanRight);
  }
  *rowOut = pendingRow;
  *leftOut = left;
  *rightOut = right;
  return 1;
}

std::int32_t ToInt32(std::int64_t v) {
  return std::int32_t(std::clamp<std::int64_t>(v, std::numeric_limits<std::int32_t>::min(),
                                               std::numeric_limits<std::int32_t>::max()));
}

}  // namespace

PolygonEdgeTable* BuildPolygonEdgeTable(const std::int32_t points[], std::int32_t count) {
  return BuildTable<PolygonEdgeTable>(points, count);
}

int NextPolygonSpan(PolygonEdgeTable* table, std::int32_t* row, std::int32_t* left,
                    std::int32_t* right) {
  std::int64_t r, l, q;
  if (!NextSpan(table, &r, &l, &q)) return 0;
  *row = ToInt32(r);
  *left = ToInt32(l);
  *right = ToInt32(q);
  return 1;
}

void FreePolygonEdgeTable(PolygonEdgeTable* table) { FreeTable(table); }

int StepPolygonEdge(PolygonEdgeTable* table, std::int32_t* x, std::int32_t* kind) {
  std::int64_t wide;
  if (!StepEdge(table, &wide, kind)) return 0;
  *x = ToInt32(wide);
  return 1;
}

dblPolygonEdgeTable* dblBuildPolygonEdgeTable(const double points[], std::int32_t count) {
  // Rows step by exactly 1.0 and positions end up as pixel columns: points must be finite and
  // within the range of pixel coordinates.
  if (points == nullptr || count < 1 || count > kMaxPolygonPoints) return nullptr;
  for (std::int32_t k = 0; k < 2 * count; ++k)
    if (!std::isfinite(points[k]) || std::fabs(points[k]) >= 2147483648.0) return nullptr;
  return BuildTable<dblPolygonEdgeTable>(points, count);
}

int dblNextPolygonSpan(dblPolygonEdgeTable* table, double* row, double* left, double* right) {
  return NextSpan(table, row, left, right);
}

void dblFreePolygonEdgeTable(dblPolygonEdgeTable* table) { FreeTable(table); }

int dblStepPolygonEdge(dblPolygonEdgeTable* table, double* x, std::int32_t* kind) {
  return StepEdge(table, x, kind);
}
