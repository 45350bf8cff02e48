// Planning of in-place moves (translations and bit shifts) so that a move that needs new tiles
// takes all of them before it changes anything: it either completes or leaves the picture as it
// was. The kinds of the slots (white, black, tile) after each move follow from the kinds before it
// alone, so the tiles a sequence of moves will need can be counted without moving anything.
#pragma once

#include <cstdint>

#include "raster/picture/tpicture.h"

enum class MoveAxis { Columns, Rows };

struct PictureMove {
  MoveAxis axis;
  // Left or up; otherwise right or down.
  bool towardsOrigin;
  std::uint32_t wholeTiles;
  // The remainder below one tile, 0 .. 31.
  std::uint32_t bits;
  // The distance reaches the picture's width or height: the move clears the picture.
  bool clears;
};

// A translation by distance pixels: whole tiles and a bit remainder, or a clear.
PictureMove TranslationMove(const TPicture* picture, MoveAxis axis, bool towardsOrigin,
                            std::uint32_t distance);
// A bit shift of 1 .. 31 pixels within the tile grid.
PictureMove BitShiftMove(MoveAxis axis, bool towardsOrigin, std::uint32_t bits);

// The number of new tiles the moves take from the picture's pool when applied in order.
std::uint64_t TilesNeededByMoves(TPicture* picture, const PictureMove* moves, int count);

// Tiles taken from a picture's pool ahead of a move, linked through their first words.
struct TileReserve {
  Tile* head = nullptr;
};

// Takes count tiles; when the pool cannot give them all, returns those taken, reports error 1
// under "AllocTPictureTile" and answers 0.
int FillTileReserve(TPicture* picture, TileReserve* reserve, std::uint64_t count);
// A reserved tile with all 32 words set to word; the plan guarantees there is one.
Tile* TakeReservedTile(TileReserve* reserve, std::int32_t word);
// Returns the tiles not used to the picture's pool.
void ReleaseTileReserve(TPicture* picture, TileReserve* reserve);
