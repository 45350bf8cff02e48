#include "raster/picture/row_slots.h"

Tile* MaterialiseSlot(TPicture* picture, TileSlot* slot) {
  TileSlot old = *slot;
  Tile* tile = AllocTPictureTile(picture, SlotIsBlack(old) ? -1 : 0);
  if (tile == nullptr) return nullptr;
  *slot = TileAsSlot(tile) | (old & kJournalMark);
  return tile;
}
