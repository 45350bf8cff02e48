// Bit shifts of a tiled picture in place by 1 to 31 pixels within its tile grid: each tile's
// pixels move, and the pixels that leave a tile are carried into its neighbour. Content pushed
// off the grid is lost and the uncovered side becomes white. All refuse with error 3 while the
// picture records undo; one that cannot have the tiles it needs changes nothing.
#pragma once

#include <cstdint>

#include "raster/picture/move_plan.h"
#include "raster/picture/tpicture.h"

int ShiftLeftTPicture(TPicture* picture, std::uint32_t n);
int ShiftRightTPicture(TPicture* picture, std::uint32_t n);
int ShiftUpTPicture(TPicture* picture, std::uint32_t n);
int ShiftDownTPicture(TPicture* picture, std::uint32_t n);

// Every row shifted left by n; the n pixels leaving at the left edge are ORed into columns
// 32 - n .. 31 of the same row of the left tile.
void ShiftTileLeftCarry(Tile* tile, Tile* left, std::uint32_t n);
// Every row shifted right by n; the pixels leaving at the right go to columns 0 .. n - 1 of right.
void ShiftTileRightCarry(Tile* tile, Tile* right, std::uint32_t n);
// Rows 0 .. n - 1 copied over rows 32 - n .. 31 of the tile above, then the tile shifted up.
void ShiftTileUpCarry(Tile* tile, Tile* above, std::uint32_t n);
// Rows 32 - n .. 31 copied over rows 0 .. n - 1 of the tile below, then the tile shifted down.
void ShiftTileDownCarry(Tile* tile, Tile* below, std::uint32_t n);

// The bit shift of a planned move (its bits, 1 .. 31), taking new tiles from the reserve that
// the plan filled. Cannot fail.
void ApplyBitShift(TPicture* picture, const PictureMove& move, TileReserve* reserve);
