// Lines of a given width: the rectangle of that width centred on the segment, with square ends
// at the two end points. An axis-parallel line is a filled rectangle; any other line is cut by
// the rows of its corners into a top triangle, a middle band and a bottom triangle, each the
// band between a left and a right edge.
#pragma once

#include <cstdint>

#include "raster/picture/tpicture.h"

// One piece of a fat line. Edges step from row to row by step columns plus a carried error;
// a fill writes back the ends as stepped to the row after the piece, firstRow = lastRow + 1 and
// both errors, so that the next piece can continue an edge where this one stopped.
struct FillBand {
  std::int64_t left, right;        // the ends on the first row
  std::int64_t firstRow, lastRow;  // inclusive
  std::int64_t leftDx, leftDy;     // left edge direction, leftDy > 0
  std::int64_t leftStep, leftRemainder, leftError;
  std::int64_t rightDx, rightDy;
  std::int64_t rightStep, rightRemainder, rightError;
};

// The corner geometry of a fat line with y1 < y2 and x1 != x2, in pixels: the top and bottom
// corners, the middle band's first row m1 with its ends l1, r1 and last row m2 with l2, r2, and
// the middle band's direction (bandDx, bandDy), bandDy > 0.
struct FatLineCorners {
  std::int64_t topColumn, topRow, bottomColumn, bottomRow;
  std::int64_t m1, l1, r1, m2, l2, r2;
  std::int64_t bandDx, bandDy;
};
FatLineCorners FatLineGeometry(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2,
                               std::int32_t width);

// Colour 1 black, 0 white (an axis-parallel line is a rectangle fill, for which any non-zero
// colour is black). End points may lie outside the picture; a width below 1 draws nothing.
// Answers 1, or 0 on failure: error 3 while the picture records undo, a tile that cannot be
// had or a failed row write (pixels written before stay).
int DrawFatLineTPicture(TPicture* picture, std::int32_t x1, std::int32_t y1, std::int32_t x2,
                        std::int32_t y2, std::int32_t width, std::int32_t colour);

// The pieces: between two edges of different directions (rhombus) or two parallel ones
// (parallelogram, both ends stepped with the left edge's direction). The fast forms write tile
// words directly and are meant for pieces inside the picture; the clipping forms take pieces
// anywhere. Both give the same pixels and write back the same band. Each refuses with error 3
// under its own name while the picture records undo.
int FillRhombusTPicture(TPicture* picture, FillBand* band, std::int32_t colour);
int FillParallelogramTPicture(TPicture* picture, FillBand* band, std::int32_t colour);
int ClipAndFillRhombusTPicture(TPicture* picture, FillBand* band, std::int32_t colour);
int ClipAndFillParallelogramTPicture(TPicture* picture, FillBand* band, std::int32_t colour);
