#include "raster/picture/bit_shift.h"

#include "raster/picture/mask_tables.h"
#include "raster/picture/tile_kernels.h"
#include "raster/picture/rast_error.h"

namespace {

// What a bit shift does to one tile in each direction. "Previous" is the neighbour the walk has
// already visited, the one that receives the carry.
struct ShiftDirection {
  void (*shiftAlone)(Tile* tile, std::uint32_t n);
  void (*shiftWithCarry)(Tile* tile, Tile* previous, std::uint32_t n);
  // The carry of a black slot: the pixels it pushes into the previous tile.
  void (*blackCarry)(Tile* previous, std::uint32_t n);
  // A black slot that becomes a tile: black except where white enters.
  void (*blackRemainder)(Tile* tile, std::uint32_t n);
};

const ShiftDirection kLeft{
    ShiftTileLeft, ShiftTileLeftCarry,
    [](Tile* previous, std::uint32_t n) { SetTileRows(previous, 32 - n, n, 0, 32); },
    [](Tile* tile, std::uint32_t n) { FillTile(tile, std::int32_t(RunMask(0, 32 - n))); }};
const ShiftDirection kRight{
    ShiftTileRight, ShiftTileRightCarry,
    [](Tile* previous, std::uint32_t n) { SetTileRows(previous, 0, n, 0, 32); },
    [](Tile* tile, std::uint32_t n) { FillTile(tile, std::int32_t(RunMask(n, 32 - n))); }};
const ShiftDirection kUp{
    ShiftTileUp, ShiftTileUpCarry,
    [](Tile* previous, std::uint32_t n) { SetTileRows(previous, 0, 32, 32 - n, n); },
    [](Tile* tile, std::uint32_t n) { SetTileRows(tile, 0, 32, 0, 32 - n); }};
const ShiftDirection kDown{
    ShiftTileDown, ShiftTileDownCarry,
    [](Tile* previous, std::uint32_t n) { SetTileRows(previous, 0, 32, 0, n); },
    [](Tile* tile, std::uint32_t n) { SetTileRows(tile, 0, 32, n, 32 - n); }};

// One slot of the walk. previous is null for the first slot of a line, next null for the last.
// The rules make sure that whenever a slot carries into previous, previous holds a tile.
void ShiftSlot(TileSlot* slot, TileSlot* previous, const TileSlot* next, std::uint32_t n,
               const ShiftDirection& direction, TileReserve* reserve) {
  if (SlotIsWhite(*slot)) {
    if (next != nullptr && !SlotIsWhite(*next)) *slot = TileAsSlot(TakeReservedTile(reserve, 0));
    return;
  }
  if (SlotIsBlack(*slot)) {
    if (previous != nullptr && !SlotIsBlack(*previous)) direction.blackCarry(SlotTile(*previous), n);
    if (next == nullptr || !SlotIsBlack(*next)) {
      Tile* tile = TakeReservedTile(reserve, 0);
      direction.blackRemainder(tile, n);
      *slot = TileAsSlot(tile);
    }
    return;
  }
  if (previous == nullptr) direction.shiftAlone(SlotTile(*slot), n);
  else direction.shiftWithCarry(SlotTile(*slot), SlotTile(*previous), n);
}

int ShiftPicture(TPicture* picture, MoveAxis axis, bool towardsOrigin, std::uint32_t n,
                 const char* name) {
  if (TPictureRecords(picture)) return RastFail(3, name);
  if (n == 0) return 1;
  if (n > 31) return RastFail(9, name);
  PictureMove move = BitShiftMove(axis, towardsOrigin, n);
  TileReserve reserve;
  if (!FillTileReserve(picture, &reserve, TilesNeededByMoves(picture, &move, 1))) return 0;
  ApplyBitShift(picture, move, &reserve);
  return 1;
}

}  // namespace

void ShiftTileLeftCarry(Tile* tile, Tile* left, std::uint32_t n) {
  for (int k = 0; k < 32; ++k) {
    std::uint32_t word = tile->words[k];
    if (word == 0) continue;
    if (word == 0xFFFFFFFFu) {
      left->words[k] |= RunMask(32 - n, n);
      tile->words[k] = RunMask(0, 32 - n);
      continue;
    }
    std::uint32_t bits = SwapBytes32(word);
    left->words[k] |= SwapBytes32(bits >> (32 - n));
    tile->words[k] = SwapBytes32(bits << n);
  }
}

void ShiftTileRightCarry(Tile* tile, Tile* right, std::uint32_t n) {
  for (int k = 0; k < 32; ++k) {
    std::uint32_t word = tile->words[k];
    if (word == 0) continue;
    if (word == 0xFFFFFFFFu) {
      right->words[k] |= RunMask(0, n);
      tile->words[k] = RunMask(n, 32 - n);
      continue;
    }
    std::uint32_t bits = SwapBytes32(word);
    right->words[k] |= SwapBytes32(bits << (32 - n));
    tile->words[k] = SwapBytes32(bits >> n);
  }
}

void ShiftTileUpCarry(Tile* tile, Tile* above, std::uint32_t n) {
  for (std::uint32_t k = 0; k < n; ++k) above->words[32 - n + k] = tile->words[k];
  ShiftTileUp(tile, n);
}

void ShiftTileDownCarry(Tile* tile, Tile* below, std::uint32_t n) {
  for (std::uint32_t k = 0; k < n; ++k) below->words[k] = tile->words[32 - n + k];
  ShiftTileDown(tile, n);
}

void ApplyBitShift(TPicture* picture, const PictureMove& move, TileReserve* reserve) {
  std::uint32_t n = move.bits;
  if (n == 0) return;
  bool columns = move.axis == MoveAxis::Columns;
  const ShiftDirection& direction =
      columns ? (move.towardsOrigin ? kLeft : kRight) : (move.towardsOrigin ? kUp : kDown);
  std::uint32_t lines = columns ? picture->tileRows : picture->tileColumns;
  std::uint32_t length = columns ? picture->tileColumns : picture->tileRows;
  // Left and up walk away from the origin, right and down towards it, so that the neighbour a
  // slot carries into has been shifted already.
  auto slotAt = [&](std::uint32_t line, std::uint32_t step) {
    std::uint32_t along = move.towardsOrigin ? step : length - 1 - step;
    return columns ? &picture->rowDirectory[line][along] : &picture->rowDirectory[along][line];
  };
  for (std::uint32_t line = 0; line < lines; ++line) {
    for (std::uint32_t step = 0; step < length; ++step) {
      TileSlot* previous = step > 0 ? slotAt(line, step - 1) : nullptr;
      TileSlot* next = step + 1 < length ? slotAt(line, step + 1) : nullptr;
      ShiftSlot(slotAt(line, step), previous, next, n, direction, reserve);
    }
  }
}

int ShiftLeftTPicture(TPicture* picture, std::uint32_t n) {
  return ShiftPicture(picture, MoveAxis::Columns, true, n, "ShiftLeftTPicture");
}

int ShiftRightTPicture(TPicture* picture, std::uint32_t n) {
  return ShiftPicture(picture, MoveAxis::Columns, false, n, "ShiftRightTPicture");
}

int ShiftUpTPicture(TPicture* picture, std::uint32_t n) {
  return ShiftPicture(picture, MoveAxis::Rows, true, n, "ShiftUpTPicture");
}

int ShiftDownTPicture(TPicture* picture, std::uint32_t n) {
  return ShiftPicture(picture, MoveAxis::Rows, false, n, "ShiftDownTPicture");
}
