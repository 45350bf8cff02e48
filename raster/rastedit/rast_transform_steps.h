// Steps the rast transforms share.
#pragma once

#include <cstdint>

#include "raster/picture/tpicture.h"

// A copy of the image cut to the tile-aligned box of its non-white tiles and moved to the origin,
// with the columns and rows cut off at the left and top; the image itself is not touched. Null
// when memory runs out.
TPicture* TrimmedCopy(TPicture* image, std::int32_t* left, std::int32_t* top);

// A picture size computed in 64 bits, held just above the largest side a picture can have, so
// that the picture layer refuses it (error 9) instead of seeing it wrap.
std::uint32_t HeldSide(std::int64_t side);

// What a transform hands back: with copy 0 the input is replaced by the result, so it is freed
// now that the transform has succeeded.
TPicture* HandOver(TPicture* image, TPicture* result, int copy);

// Writes each run list the display scaler delivers into the next row of a picture, in black.
struct RowWriter {
  TPicture* picture;
  std::int32_t* runs;
  std::uint32_t row;
};
// The scaler's run-list callback over a RowWriter: answers the same run list for the next row, or
// null to stop the scaling when a row cannot be written.
std::int32_t* WriteScaledRow(void* writer);
