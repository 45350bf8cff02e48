// Quarter and half turns of a tiled picture in place, made of mirrors: exact, with the turned
// dimensions rounded to whole tiles. All refuse with error 3 while the picture records undo.
#pragma once

#include "raster/picture/tpicture.h"

// (x, y) goes to (32 x tileRows - 1 - y, x); 0 after error 19 with the picture as before when the
// transpose has no memory.
int Rotate90TPicture(TPicture* picture);
// (x, y) goes to (32 x tileColumns - 1 - x, 32 x tileRows - 1 - y).
int Rotate180TPicture(TPicture* picture);
// (x, y) goes to (y, 32 x tileColumns - 1 - x); 0 after error 19 with the picture unchanged when
// the transpose has no memory.
int Rotate270TPicture(TPicture* picture);

// What it takes to turn a picture back after a quarter turn without any chance of failure: the
// sizes before the turn and, for the turns that contain a transpose, its temporary secured
// before the turn.
struct QuarterTurnReversal {
  int quarters = 0;
  std::uint32_t rows = 0;
  std::uint32_t columns = 0;
  TPicture* temporary = nullptr;
};
// Prepares the reversal of a turn by quarters (1, 2 or 3) of the picture as it is now; 0 when
// the temporary cannot be had (error 1 reported).
int PrepareQuarterTurnReversal(TPicture* picture, int quarters, QuarterTurnReversal* reversal);
// Turns the picture back to exactly what it was before the prepared turn.
void ReverseQuarterTurn(TPicture* picture, QuarterTurnReversal* reversal);
// Releases a reversal that was not used.
void DropQuarterTurnReversal(QuarterTurnReversal* reversal);
