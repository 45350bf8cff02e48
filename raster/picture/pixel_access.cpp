#include "raster/picture/pixel_access.h"

#include <cmath>

#include "raster/picture/mask_tables.h"
#include "raster/picture/tile_kernels.h"
#include "raster/picture/rast_error.h"

namespace {

constexpr const char* kColourOutOfRange = "ERROR: Color value out of range";
constexpr const char* kNoTile = "ERROR: Can't allocate new image tile";

// The slot of a tile position, or null when it lies outside the tile grid.
TileSlot* SlotAt(TPicture* picture, std::uint32_t tileRow, std::uint32_t tileColumn) {
  if (tileRow >= picture->tileRows || tileColumn >= picture->tileColumns) return nullptr;
  return &picture->rowDirectory[tileRow][tileColumn];
}

// The slot holding pixel (x, y) of a point truncated to integers, or null for points outside
// the tile grid (and for values that are not numbers).
TileSlot* SlotAtPoint(TPicture* picture, const double point[2], std::uint32_t& x, std::uint32_t& y) {
  double tx = std::trunc(point[0]);
  double ty = std::trunc(point[1]);
  if (!(tx >= 0.0 && tx < double(picture->tileColumns) * kTileSide)) return nullptr;
  if (!(ty >= 0.0 && ty < double(picture->tileRows) * kTileSide)) return nullptr;
  x = std::uint32_t(tx);
  y = std::uint32_t(ty);
  return &picture->rowDirectory[y / kTileSide][x / kTileSide];
}

// Replaces a marker slot by a tile of the marker's colour, keeping the journalled mark.
Tile* TileOfMarker(TPicture* picture, TileSlot* slot) {
  Tile* tile = GetTPictureTile(picture);
  if (tile == nullptr) {
    RastFail(1, kNoTile);
    return nullptr;
  }
  FillTile(tile, SlotIsBlack(*slot) ? -1 : 0);
  *slot = TileAsSlot(tile) | (*slot & kJournalMark);
  return tile;
}

void ChangePixel(Tile* tile, std::uint32_t rowInTile, std::uint32_t wordMask, int colour) {
  if (colour == 1) tile->words[rowInTile] |= wordMask;
  else tile->words[rowInTile] &= ~wordMask;
}

}  // namespace

std::uint32_t MaskToBitIndex(std::uint32_t mask) {
  // 31 minus the halvings that bring the mask down to 1: the count of leading zero bits.
  return mask <= 1 ? 31 : std::uint32_t(__builtin_clz(mask));
}

std::uint32_t BitIndexToMask(std::uint32_t column) { return 1u << (31 - column % kTileSide); }

int PixelPosBeyond(const PixelPos* a, const PixelPos* b) {
  bool right = a->tileColumn > b->tileColumn || (a->tileColumn == b->tileColumn && a->mask < b->mask);
  bool below = a->tileRow > b->tileRow || (a->tileRow == b->tileRow && a->rowInTile > b->rowInTile);
  return right || below ? 1 : 0;
}

int PixelPosAtEdge(const PixelPos* pos, const PixelPos* reference, int kind) {
  switch (kind) {
    case 0: return pos->tileRow == 0 && pos->rowInTile == 0 ? 1 : 0;
    case 1: return pos->tileRow == reference->tileRow && pos->rowInTile == reference->rowInTile ? 1 : 0;
    case 2: return pos->tileColumn == 0 && pos->mask == 0x80000000u ? 1 : 0;
    case 3: return pos->tileColumn == reference->tileColumn && pos->mask == reference->mask ? 1 : 0;
    default: return 1;
  }
}

int IsUniformTileSlot(TileSlot slot, int colour) {
  if (colour == 0) return SlotIsWhite(slot) ? 1 : 0;
  if (colour == 1) return SlotIsBlack(slot) ? 1 : 0;
  return RastFail(18, kColourOutOfRange);
}

int GetPixelTPicture(TPicture* picture, const PixelPos* pos) {
  const TileSlot* slot = SlotAt(picture, pos->tileRow, pos->tileColumn);
  if (slot == nullptr || SlotIsWhite(*slot)) return 0;
  if (SlotIsBlack(*slot)) return 1;
  return (SlotTile(*slot)->words[pos->rowInTile % kTileSide] & SwapBytes32(pos->mask)) != 0 ? 1 : 0;
}

int SetPixelTPicture(TPicture* picture, const PixelPos* pos, int colour) {
  if (colour != 0 && colour != 1) return RastFail(18, kColourOutOfRange);
  TileSlot* slot = SlotAt(picture, pos->tileRow, pos->tileColumn);
  if (slot == nullptr) return 1;  // no pixel of the picture: nothing to change
  if (SlotValue(*slot) == (colour == 1 ? kBlackSlot : kWhiteSlot)) return 1;
  Tile* tile = SlotIsTile(*slot) ? SlotTile(*slot) : TileOfMarker(picture, slot);
  if (tile == nullptr) return 0;
  ChangePixel(tile, pos->rowInTile % kTileSide, SwapBytes32(pos->mask), colour);
  return 1;
}

int GetPixelAtTPicture(TPicture* picture, const double point[2]) {
  std::uint32_t x = 0, y = 0;
  const TileSlot* slot = SlotAtPoint(picture, point, x, y);
  if (slot == nullptr || SlotIsWhite(*slot)) return 0;
  if (SlotIsBlack(*slot)) return 1;
  return (SlotTile(*slot)->words[y % kTileSide] & RunMask(x % kTileSide, 1)) != 0 ? 1 : 0;
}

int SetPixelAtTPicture(TPicture* picture, const double point[2], int colour) {
  std::uint32_t x = 0, y = 0;
  TileSlot* slot = SlotAtPoint(picture, point, x, y);
  if (slot == nullptr) return 1;  // no pixel of the picture: nothing to change
  Tile* tile = SlotIsTile(*slot) ? SlotTile(*slot) : TileOfMarker(picture, slot);
  if (tile == nullptr) return 0;
  ChangePixel(tile, y % kTileSide, SwapBytes32(BitIndexToMask(x)), colour == 1 ? 1 : 0);
  return 1;
}

double SquareDouble(double x) { return x * x; }
