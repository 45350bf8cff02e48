// Single-pixel access to tiled pictures.
#pragma once

#include <cstdint>

#include "raster/picture/mask_tables.h"
#include "raster/picture/tpicture.h"

struct PixelPos {
  std::uint32_t tileColumn;
  std::uint32_t tileRow;
  std::uint32_t rowInTile;
  // One-bit mask of the column within the tile in register order (bit 31 = column 0).
  std::uint32_t mask;
};

std::uint32_t MaskToBitIndex(std::uint32_t mask);
std::uint32_t BitIndexToMask(std::uint32_t column);
int PixelPosBeyond(const PixelPos* a, const PixelPos* b);
int PixelPosAtEdge(const PixelPos* pos, const PixelPos* reference, int kind);
int IsUniformTileSlot(TileSlot slot, int colour);
int GetPixelTPicture(TPicture* picture, const PixelPos* pos);
int SetPixelTPicture(TPicture* picture, const PixelPos* pos, int colour);
int GetPixelAtTPicture(TPicture* picture, const double point[2]);
// Whether pixel (x, y) is black; x and y must lie inside the picture. For loops that read many
// single pixels: no call, no conversion from floating point.
inline bool PixelIsBlackTPicture(const TPicture* picture, std::uint32_t x, std::uint32_t y) {
  const TileSlot slot = picture->rowDirectory[y / kTileSide][x / kTileSide];
  if (SlotIsWhite(slot)) return false;
  if (SlotIsBlack(slot)) return true;
  return (SlotTile(slot)->words[y % kTileSide] & PixelMaskTable[x % kTileSide]) != 0;
}
int SetPixelAtTPicture(TPicture* picture, const double point[2], int colour);
double SquareDouble(double x);
