#include "raster/picture/translate.h"

#include <algorithm>

#include "raster/picture/bit_shift.h"
#include "raster/picture/move_plan.h"
#include "raster/picture/rast_error.h"

namespace {

void FreeSlotTiles(TPicture* picture, TileSlot* first, TileSlot* end) {
  for (TileSlot* slot = first; slot != end; ++slot)
    if (SlotIsTile(*slot)) FreeTPictureTile(picture, SlotTile(*slot));
}

// Drops w slots at one end of [first, end), moves the others towards it and fills the other end
// with white markers.
void DropAndMove(TPicture* picture, TileSlot* first, TileSlot* end, std::size_t w,
                 bool towardsOrigin) {
  if (towardsOrigin) {
    FreeSlotTiles(picture, first, first + w);
    std::move(first + w, end, first);
    std::fill(end - w, end, kWhiteSlot);
  } else {
    FreeSlotTiles(picture, end - w, end);
    std::move_backward(first, end - w, end);
    std::fill(first, first + w, kWhiteSlot);
  }
}

void MoveWholeTiles(TPicture* picture, const PictureMove& move) {
  std::size_t w = move.wholeTiles;
  if (w == 0) return;
  if (move.axis == MoveAxis::Columns) {
    for (std::uint32_t i = 0; i < picture->tileRows; ++i) {
      TileSlot* row = picture->rowDirectory[i];
      DropAndMove(picture, row, row + picture->tileColumns, w, move.towardsOrigin);
    }
  } else {
    TileSlot* slots = TPictureSlots(picture);
    DropAndMove(picture, slots, slots + picture->tileCount, w * picture->tileColumns,
                move.towardsOrigin);
  }
}

void ApplyTranslation(TPicture* picture, const PictureMove& move, TileReserve* reserve) {
  if (move.clears) {
    ClearTPicture(picture);
    return;
  }
  // Left and up move whole tiles first, right and down shift bits first; the pixels come out the
  // same either way, but this order never shifts a tile that is about to be dropped.
  if (move.towardsOrigin) {
    MoveWholeTiles(picture, move);
    ApplyBitShift(picture, move, reserve);
  } else {
    ApplyBitShift(picture, move, reserve);
    MoveWholeTiles(picture, move);
  }
}

// Secures every tile the moves need, then applies them; nothing changes when a tile is missing.
int ApplyTranslations(TPicture* picture, const PictureMove* moves, int count) {
  TileReserve reserve;
  if (!FillTileReserve(picture, &reserve, TilesNeededByMoves(picture, moves, count))) return 0;
  for (int k = 0; k < count; ++k) ApplyTranslation(picture, moves[k], &reserve);
  ReleaseTileReserve(picture, &reserve);
  return 1;
}

int TranslateOneWay(TPicture* picture, MoveAxis axis, bool towardsOrigin, std::uint32_t n,
                    const char* name) {
  if (TPictureRecords(picture)) return RastFail(3, name);
  PictureMove move = TranslationMove(picture, axis, towardsOrigin, n);
  return ApplyTranslations(picture, &move, 1);
}

std::uint32_t Magnitude(std::int32_t v) {
  return v < 0 ? 0u - std::uint32_t(v) : std::uint32_t(v);
}

}  // namespace

int TranslateTPicture(TPicture* picture, std::int32_t dx, std::int32_t dy) {
  if (TPictureRecords(picture)) return RastFail(3, "TranslateTPicture");
  PictureMove horizontal = TranslationMove(picture, MoveAxis::Columns, dx < 0, Magnitude(dx));
  PictureMove vertical = TranslationMove(picture, MoveAxis::Rows, dy < 0, Magnitude(dy));
  PictureMove moves[2];
  int count = 0;
  // The longer move goes first; with equal lengths the vertical one.
  bool horizontalFirst = Magnitude(dx) > Magnitude(dy);
  if (horizontalFirst && dx != 0) moves[count++] = horizontal;
  if (dy != 0) moves[count++] = vertical;
  if (!horizontalFirst && dx != 0) moves[count++] = horizontal;
  return ApplyTranslations(picture, moves, count);
}

int TranslateLeftTPicture(TPicture* picture, std::uint32_t n) {
  return TranslateOneWay(picture, MoveAxis::Columns, true, n, "TranslateLeftTPicture");
}

int TranslateRightTPicture(TPicture* picture, std::uint32_t n) {
  return TranslateOneWay(picture, MoveAxis::Columns, false, n, "TranslateRightTPicture");
}

int TranslateUpTPicture(TPicture* picture, std::uint32_t n) {
  return TranslateOneWay(picture, MoveAxis::Rows, true, n, "TranslateUpTPicture");
}

int TranslateDownTPicture(TPicture* picture, std::uint32_t n) {
  return TranslateOneWay(picture, MoveAxis::Rows, false, n, "TranslateDownTPicture");
}
