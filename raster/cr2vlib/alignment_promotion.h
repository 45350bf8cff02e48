// The first step of the CAD snapping stage when alignments are promoted: the compound records
// that the joining passes built become the drawing's records. Nearly closed joined arcs become
// circles, nodes become blobs, junctions refer to the compounds instead of their pieces, and the
// compounds drop back to their basic kinds. With the dash switch on, each compound's pieces are
// first examined for a regular dash pattern: a wholly dashed compound is marked as a line-style
// line, and one with long solid stretches is remade as solid and dashed pieces. Either way the
// absorbed pieces are deleted. Pixel form; runs before the conversion to extended integers.
#pragma once

#include <cstdint>

#include "raster/cr2vlib/link_ends.h"
#include "raster/cr2vlib/vector_records.h"

// A piece of one compound, in pixels: its ends, its length, the gap to the next piece (0 for the
// last) and the length of the run of like pieces it belongs to (negated for a dash).
struct DashItem {
  std::int32_t start_x, start_y, end_x, end_y;
  std::int32_t length;
  std::int32_t gap;
  std::int32_t run;
};

void r2vPromoteAlignments(int dashes);
// With the switch on, regular dash patterns are found and rebuilt; on or off, every owned piece
// is deleted (unless the owner list cannot be had, when nothing changes).
void r2vRegulariseDashes(int dashes);
// Orders and measures one owner's items and rebuilds the owner around its longest run of three
// or more regular dashes; 1 when it did.
int r2vDashRuns(DashItem* items, int count, VrRecord* owner);
void r2vOrderLinePieces(DashItem* items, int count);
void r2vOrderCurvePieces(DashItem* items, int count, const VrRecord* owner);
void r2vRebuildDashed(DashItem* items, int count, int dash, int gap, VrRecord* owner);
// A new unowned record from a to b in the owner's geometry with the given style, linked into the
// work object; null when a equals b.
VrRecord* r2vMakePieceRecord(VrLinkPoint a, VrLinkPoint b, int style, const VrRecord* owner);
// The point `distance` pixels from p1 along the owner, away from p0 (sign 1) or towards it
// (sign -1) on a straight owner, in increasing (sign 1) displayed angle on a curved one.
VrLinkPoint r2vPointAlongOwner(VrLinkPoint p0, VrLinkPoint p1, int distance, int sign,
                               const VrRecord* owner);
