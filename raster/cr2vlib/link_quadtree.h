// A spatial index of link records by the positions of their two end points, in pixels. Every
// link is filed in the finest cells holding its start point and its end point; a rectangle query
// lists the records of every cell that touches the rectangle, for the caller to filter exactly.
// Nodes, record blocks and query results live on the raster core's scratch heap; a failed
// allocation is logged at level 6 with code 6 (out of memory) and the operation stops there.
#pragma once

#include <cstdint>

#include "raster/cr2vlib/vector_records.h"

constexpr int kQuadMaxLevels = 12;
constexpr int kQuadBlockSlots = 4;
// The cell code of a point outside the indexed area.
constexpr std::uint32_t kQuadOutside = 15;

struct VrQuadBlock {
  VrQuadBlock* next;
  std::int16_t used;    // slots ever filled since the last packing
  std::int16_t packed;  // no null slot below `used`
  VrRecord* slots[kQuadBlockSlots];
};

struct VrQuadNode {
  VrQuadNode* children[4];  // index: y bit + 2 x bit, a set bit meaning the upper half
  VrQuadBlock* records;
};

struct VrQuadTree {
  std::int32_t top;         // side of the root's children
  std::int32_t unit;        // side of the finest cells
  std::int32_t code_scale;  // brings a coordinate into the 12 bits of a cell code
  std::int32_t last_level;
  std::int32_t sizes[kQuadMaxLevels];
  std::int32_t x0, x1, y0, y1;
  std::int32_t width, height;
  VrQuadNode root;
};

// The blocks of the cells a query touched, and a cursor over their slots.
struct VrQuadResult {
  VrQuadBlock** cells;
  int count;
  int capacity;
  int cell;
  int slot;
};

VrQuadTree* Quadtree_create(int x0, int y0, int x1, int y1, int minimum_cell);
void Quadtree_free(VrQuadTree* tree);
// The cell code of a point: kQuadOutside, or the finest level in bits 0-3, a quadrant bit in
// bits 4-7 and the origin of the point's 2 x 2 cell block (relative to the area, divided by
// code_scale) in bits 8-19 (y) and 20-31 (x).
std::uint32_t Quadtree_point_code(const VrQuadTree* tree, int x, int y);
void Quadtree_insert(VrRecord* record, std::uint32_t code, VrQuadTree* tree);
void Quadtree_remove(VrRecord* record, std::uint32_t code, VrQuadTree* tree);
// The records of every cell touching the rectangle (corners in either order), children before
// their parent, a record filed in two cells listed twice; null when the rectangle misses the area.
VrQuadResult* Quadtree_query_box(VrQuadTree* tree, int xa, int ya, int xb, int yb);
VrRecord* Quadtree_next(VrQuadResult* result);
void Quadtree_free_result(VrQuadResult* result);

// A tree with 32-pixel cells holding every unmarked line, stroke and arc of the current
// database (the CAD passes).
VrQuadTree* Build_link_quadtree(int x0, int y0, int x1, int y1);
// The same over lines, strokes, arcs, curves, joined lines, strokes and arcs and polylines (the
// map passes).
VrQuadTree* Build_map_quadtree(int x0, int y0, int x1, int y1);
// Files the record at the cell of its start point and, when that differs, of its end point.
void Quadtree_insert_link(VrRecord* record, VrQuadTree* tree);
