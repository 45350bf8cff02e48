// The run raster of the recognition library: per row a sorted, doubly linked list of black runs
// that neither overlap nor touch. Objects are collected in one run by run, and vector shapes are
// drawn into one (set mode) or out of one (erase mode) to compare them with the pixels.
#pragma once

#include <cstdint>

#include "raster/picture/tpicture.h"

struct VrRasterRun {
  VrRasterRun* previous;
  VrRasterRun* next;
  std::uint16_t first;  // first column
  std::uint16_t last;   // last column, inclusive
};

struct VrRaster {
  std::uint16_t rows;
  std::uint16_t width;         // columns 0 .. width - 1 are valid
  std::uint16_t iteratorRow;   // 0xFFFF before the first row
  std::uint16_t empty;         // 1 until the first run is added, never set again
  VrRasterRun* iteratorRun;    // the run the iterator answers next; null: move to the next row
  VrRasterRun** rowRuns;       // the first run of each row, or null
};

// An empty raster of rows x width pixels; null after a level-6 report when memory runs out. The
// raster, its row array and its runs are direct blocks of the pooled heap: a raster lives for one
// object, and what it frees goes back to the heap for the next one instead of staying in the
// pool's chunks until the run ends.
VrRaster* VrRasterCreate(int rows, int width);
// Gives back every run, the row array and the header; null is ignored.
void VrRasterFree(VrRaster* raster);

// Sets pixels x .. x + length - 1 of the row, merging with the runs it overlaps or touches.
// Answers 1; 0 without change for a null raster, a row outside it, length 0 or a run that does
// not lie wholly inside the width (runs are never clipped); -1 when a run cannot be allocated,
// after a level-6 report, with the raster unchanged and still the caller's.
int VrRasterAddRun(VrRaster* raster, int x, int row, int length);
// Clears pixels x .. x + length - 1 of the row, splitting a run that covers both sides. The same
// rejections as VrRasterAddRun answer 0; -1 when the split's new run cannot be allocated.
int VrRasterEraseRun(VrRaster* raster, int x, int row, int length);

// The next run in row order with its first column, row and length; null for a null raster, one
// that never had a run, and after the last run, until VrRasterResetRuns.
VrRasterRun* VrRasterNextRun(VrRaster* raster, int* x, int* row, int* length);
void VrRasterResetRuns(VrRaster* raster);

// Writes every run as black into the picture's row (rowOffset + row). Answers 1 (at once for a
// raster that never had a run); 0 for a null raster and at the first slice the picture refuses.
int VrRasterToTPicture(TPicture* picture, VrRaster* raster, int rowOffset);

// Drawing: a non-zero mode sets pixels, zero clears them. Pieces that fall outside the raster are
// dropped run by run. Each answers 0 for a null raster, -1 when memory ran out (the drawing
// stops; the raster stays the caller's), else 1.
// A disc of the given diameter: columns cx - r .. cx + r - 1 and rows cy - r .. cy + r with
// r = diameter / 2; a diameter below 2 is the pixel (cx, cy).
int VrRasterDisc(int mode, VrRaster* raster, int cx, int cy, int diameter);
// Rows y1 .. y2, columns x1 .. x2; 0 when y1 >= rows, y2 < y1 or x2 < x1.
int VrRasterRect(int mode, VrRaster* raster, int x1, int y1, int x2, int y2);
// A line of the given width: one pixel wide for widths up to 1, else discs at the ends joined by
// a rectangle or a quadrilateral.
int VrRasterLine(int mode, VrRaster* raster, int x1, int y1, int x2, int y2, int width);
struct VrRasterPoint {
  std::uint16_t x, y;
};
// A polygon of at most 256 points filled as a convex one: one run per row between the extreme
// edge crossings. More points answer 0.
int VrRasterPolygon(int mode, VrRaster* raster, const VrRasterPoint* points, int count);
// A thick arc around (cx, cy) from (x2, y2) in increasing angle to (x1, y1), drawn as discs of
// the given width along a digital circle walk.
int VrRasterArc(int mode, VrRaster* raster, int cx, int cy, int x1, int y1, int x2, int y2,
                int width);
