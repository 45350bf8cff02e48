// The scanner's black borders of a picture: the band of its lid or its own margin, and the
// wedge of its background where the paper lies turned, along any of the four edges and however
// deep. For each position along an edge, how far from the edge the black reaches that starts at
// it, small holes bridged; a black stroke that merely runs off the picture is no border, so the
// depth is the least over a stretch of the edge wider than a pen.
#pragma once

#include <cstdint>

#include "platform/heap/win32_heap.h"
#include "raster/picture/tpicture.h"

struct ScanBorders {
  std::int32_t columns, rows;
  // Depth in pixels from the left and the right edge for each row, from the top and the bottom
  // edge for each column; 0 where no border lies.
  std::int32_t *left, *right, *top, *bottom;
  HANDLE heap;
};

// Measures the borders; gap is the widest hole bridged and span the half-width of the stretch
// a border must fill. 1, or 0 when memory ran out (nothing to free then).
int FindScanBorders(TPicture* picture, std::int32_t gap, std::int32_t span, ScanBorders* borders);
void FreeScanBorders(ScanBorders* borders);

// Whether the point lies in a border or within slack pixels of its inner edge.
bool InScanBorder(const ScanBorders& borders, double x, double y, double slack);
