// The skew of a page measured from its long lines: the thin straight lines of the boxes of its
// very elongated large objects, each adding its angle weighed by its length to the skew clusters;
// lines that run off the picture along one of its edges (a scanner's margin, the gutter of a
// facing page) and lines in or along the scanner's black borders (its band, its margin, the wedge
// of its background beside turned paper) are the scan's, not the page's, and do not count.
#pragma once

#include <cstdint>

#include "raster/cleantool/object_sets.h"
#include "raster/picture/tpicture.h"

// The answer of MeasureLineSkew when memory ran out on the way.
constexpr int kLineSkewNoMemory = -1;

// The answers of MeasureLineSkew with an angle: from the long lines of the page together, or from
// one thick object alone when no line was long and thin enough.
constexpr int kLineSkewFromLines = 1;
constexpr int kLineSkewFromOneObject = 2;

// What the lines said: the angle of the heaviest cluster, its lines and their length, the
// length of the next heaviest cluster (lines that disagree with it), and whether a line that
// counted runs well across the middle of the page from its left half into its right half, or
// from its upper half into its lower half (a straight line does not bend between two pages, so
// the halves it joins are one sheet).
struct LineSkew {
  double angle;
  std::int32_t lines;
  std::int64_t length;
  std::int64_t rivalLength;
  bool joinsLeftAndRight;
  bool joinsTopAndBottom;
};

// On the level-0 set after the row passes (its large-object list as the last cell grid left
// it): kLineSkewFromLines or kLineSkewFromOneObject with the result written when the lines give
// an angle, 0 when they do not, kLineSkewNoMemory. The skew clusters are reset first, so an
// answer never comes from the row passes. The lines along the text rows (level ones when
// rowsOrientation is 0, upright ones when it is 1) count, and those across them where they lean
// as the lines along the rows do (within 0.1 degree): a scan sheared as it was fed leans the
// lines across the rows another way. Without lines along the rows all the lines count. Every
// line that counts joins halves.
int MeasureLineSkew(scObjectSet* set, int rowsOrientation, LineSkew* result);
