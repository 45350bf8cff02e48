// The run-list picture: one sorted list of black runs per row, the working form of the selection
// engines that pick pixels along a line, circle or arc within a band. Its record and runs come
// from the scratch heap, so it lives at most until the outermost engine call returns.
#pragma once

#include <cstdint>

#include "raster/picture/block_pool.h"

struct PSlice {
  PSlice* next;
  std::int16_t first;
  // Included: the run covers first .. last.
  std::int16_t last;
};

struct PPicture {
  std::int16_t rows;
  std::int16_t columns;
  // -1 = before the first row.
  std::int16_t cursorRow;
  // 1 from allocation or clearing until BlackPSlice adds a run.
  std::int16_t empty;
  PSlice* cursor;
  // Element size of a PSlice, no heap of its own: its chunks come from the scratch heap.
  BlockPool runPool;
  PSlice* rowHeads[];
};

// Rows and columns from 0 to 32767; negative sizes are refused with error 9.
PPicture* AllocPPicture(std::int16_t rows, std::int16_t columns);
int ClearPPicture(PPicture* picture);
void FreePPicture(PPicture* picture);
void RewindPPicture(PPicture* picture);
void RewindPPictureToRow(PPicture* picture, std::int16_t row);
PSlice* NextPSlice(PPicture* picture, std::int16_t* first, std::int16_t* row, std::int16_t* length);

// Runs are given by first column and length; they take 32-bit arguments so that a run reaching
// past column 32767 (as the erosion's row rests do) is clipped rather than wrapped.
int BlackPSlice(PPicture* picture, std::int32_t first, std::int32_t row, std::int32_t length);
int WhitePSlice(PPicture* picture, std::int32_t first, std::int32_t row, std::int32_t length);

// Adds the 3 x 3 dilation of the source to the target (of the source's size).
int DilatePPicture(PPicture* source, PPicture* target);
// Into an empty target of the source's size: the 3 x 3 erosion, where columns beyond the left and
// right edges count as white and rows beyond the top and bottom as black.
int ErodePPicture(PPicture* source, PPicture* target);
// Into an empty target of the transposed size: source row i, column j becomes target row j,
// column i. A target too small for the transpose is refused with error 9.
int MirrorPPicture(PPicture* source, PPicture* target);
