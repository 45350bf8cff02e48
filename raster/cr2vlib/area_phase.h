// The area phase of both vectorisers: the plain traces left after the line parts are grouped
// into connected pieces; a piece small next to the lines meeting it becomes a junction blob, a
// wider one is rebuilt from discs along its skeleton and drawn as discs or outline polygons.
#pragma once

#include <cstdint>

#include "raster/cr2vlib/line_part_vectoriser.h"

// One column interval of a row of an area run list; the intervals of a row are sorted, disjoint
// and never touching.
struct VrAreaInterval {
  VrAreaInterval* previous;
  VrAreaInterval* next;
  std::uint16_t first, last;
};

// Rows lo to hi, each with its interval list.
struct VrAreaRuns {
  int lo, hi;
  VrAreaInterval** rows;  // hi - lo + 1 heads
};

// A stack of at most this many rows becomes one shape.
constexpr int kVrStackRows = 999;

// Adds the column interval [c, d] to the row, merging what it touches or overlaps; rows outside
// the list are ignored. 0 after a level-6 report ("PRTITION2 - Insufficient memory") under the
// source name, else 1.
int PRTITION2(VrAreaRuns* runs, int row, int c, int d, const char* source);
// Takes the next vertically connected stack out of the list: first columns, last columns and rows
// (each ended by kVrListEnd, room for kVrStackRows + 1). Answers the number of rows (0 when the
// list is empty) and stores the summed interval widths in *pixels.
int NextRunStack(VrAreaRuns* runs, std::uint16_t* firstColumns, std::uint16_t* lastColumns,
                 std::uint16_t* rows, std::int32_t* pixels);
// The shape of one stack from its left and right boundary segments (top to bottom, each list
// ended by the list end) and its pixel count: a disc (centre and radius given) when the stack is
// round enough, else the outline polygon. Null after a level-6 report ("FILLRCG - Insufficient
// memory") under the source name.
VrShape* FILLRCG(const VrSegment* left, const VrSegment* right, std::int32_t pixels, int centerX,
                 int centerY, int radius, const char* source);
// Removes the trace from its vertices' slots (a vertex left without slots is unlinked from the
// set's vertex list and released), unlinks it from the set's trace list and releases it.
void RemoveTrace(VrTraceSet* traces, VrTrace* trace);

// Turns every trace left in the work's trace list into blobs of the work's object. False after a
// report.
bool VrAreaPhase(VrVectorizerWork* work);
