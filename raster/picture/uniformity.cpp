/*
 * Packs uniform tiles into markers first, so that slot values alone give the answer: the first
 * slot lacking the wanted marker ends the scan with 0.
 */
#include "raster/picture/uniformity.h"

#include "raster/picture/booleans.h"

int IsAllWhiteTPicture(TPicture* picture) {
  PackWhiteTPicture(picture);
  const TileSlot* slots = TPictureSlots(picture);
  for (std::uint32_t i = 0; i < picture->tileCount; ++i)
    if (!SlotIsWhite(slots[i])) return 0;
  return 1;
}

int IsAllBlackTPicture(TPicture* picture) {
  PackBlackTPicture(picture);
  const TileSlot* slots = TPictureSlots(picture);
  for (std::uint32_t i = 0; i < picture->tileCount; ++i)
    if (!SlotIsBlack(slots[i])) return 0;
  return 1;
}
