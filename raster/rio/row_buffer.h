// Run-list row buffers of a control block, and the two run-list operations the drivers share:
// clipping a decoded row to the page width and appending a tile's row at a column offset.
#pragma once

#include <cstdint>

#include "raster/rio/rcb.h"

// Largest page side the library accepts; a wider page is refused (-14) before any allocation.
constexpr std::int32_t kRioMaxPageSide = 1 << 20;

// Allocates `row` once (0, -3 out of memory, -14 columns out of range).
int rioAllocRowBuffer(RCB* rcb);
// Allocates `row` and `referenceRow`.
int rioAllocRowBufferPair(RCB* rcb);
int rioFreeRowBuffers(RCB* rcb);

// Values a row buffer holds after its prefix: the pairs and the end pair.
std::int32_t rioRowBufferValues(const RCB* rcb);

// Rewrites the list in place as ascending, separate runs inside 0 .. columns: starts below 0 are
// raised to 0, ends cut to columns, empty runs dropped, overlapping or touching runs merged.
void rioClipRasterSline(sline* list, std::int32_t columns);
// The same into `out`, which may be `list` itself; `out` needs room for columns + 2 values
// whatever the length of `list`.
void rioCopyClippedSline(sline* out, const sline* list, std::int32_t columns);

// Builds a page row from pieces laid side by side (tiles, tile columns), left to right: runs are
// shifted to the piece's place, cut at a limit, empty runs skipped and runs joined across piece
// edges.
struct AssembledRow {
  sline* values;
  std::int32_t used;  // values written, the end pair not counted
  std::int32_t columns;
};
void rioStartAssembledRow(AssembledRow* row, sline* values, std::int32_t columns);
// Appends the runs of `source` moved right by `offset`; nothing reaches `limit` (at most the
// row's columns) or beyond. Pieces come in from left to right.
void rioAppendAssembledRuns(AssembledRow* row, const sline* source, std::int32_t offset,
                            std::int64_t limit);
void rioFinishAssembledRow(AssembledRow* row);

// Appends source, shifted by offset, to the list whose last end column `last` points at (or whose
// first word it points at while that list is empty); answers the new last end column.
sline* rioAppendShiftedSline(sline* last, const sline* source, std::int32_t offset);

// Whether every run lies inside 0 .. columns, ascending and not overlapping, with the end pair
// within the first `values` values.
bool rioSlineIsWellFormed(const sline* list, std::int32_t columns, std::int32_t values);
