// Slot-level helpers shared by the row readers and writers.
#pragma once

#include <cstdint>

#include "raster/picture/tpicture.h"

// The word of row wordInTile of the block behind a slot: 0 for white, all ones for black. The
// journalled mark is ignored.
inline std::uint32_t SlotRowWord(TileSlot slot, std::uint32_t wordInTile) {
  TileSlot value = SlotValue(slot);
  if (value == kWhiteSlot) return 0;
  if (value == kBlackSlot) return 0xFFFFFFFFu;
  return SlotTile(value)->words[wordInTile];
}

// Replaces a marker slot by a tile of the marker's colour from the picture's pool, keeping the
// slot's journalled mark. Null when no tile can be had (reported under "AllocTPictureTile");
// the slot then keeps its value.
Tile* MaterialiseSlot(TPicture* picture, TileSlot* slot);

// Sets (set true) or clears the pixels of mask in one row word of a slot. A marker of the target
// colour stays as it is; a marker of the other colour is materialised first. 0 when no tile can
// be had.
inline int ChangeSlotWord(TPicture* picture, TileSlot* slot, std::uint32_t wordInTile,
                          std::uint32_t mask, bool set) {
  TileSlot value = SlotValue(*slot);
  if (value == (set ? kBlackSlot : kWhiteSlot)) return 1;
  Tile* tile;
  if (value == kWhiteSlot || value == kBlackSlot) {
    tile = MaterialiseSlot(picture, slot);
    if (tile == nullptr) return 0;
  } else {
    tile = SlotTile(value);
  }
  if (set) tile->words[wordInTile] |= mask;
  else tile->words[wordInTile] &= ~mask;
  return 1;
}

// The slots of the tile row that holds a pixel row, or null when the row lies outside the tile
// grid; rows outside are read as nothing and written nowhere.
inline TileSlot* RowSlots(TPicture* picture, std::uint32_t row) {
  if (row / kTileSide >= picture->tileRows || picture->tileColumns == 0) return nullptr;
  return picture->rowDirectory[row / kTileSide];
}

// Columns in the tile grid: 32 x tileColumns.
inline std::uint32_t GridColumns(const TPicture* picture) { return picture->tileColumns * kTileSide; }
