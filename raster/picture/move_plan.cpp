#include "raster/picture/move_plan.h"

#include <cstring>

#include "raster/picture/tile_kernels.h"
#include "raster/picture/rast_error.h"

namespace {

enum class Kind : std::uint8_t { White, Black, Tile };

Kind KindOf(TileSlot slot) {
  if (SlotIsWhite(slot)) return Kind::White;
  if (SlotIsBlack(slot)) return Kind::Black;
  return Kind::Tile;
}

// Whether a bit shift turns a marker into a new tile, given the slot that the walk visits after
// it (none at the end of a line). A white slot needs a tile to receive its neighbour's carry, a
// black one to receive the white that enters it.
bool ShiftNeedsTile(Kind kind, bool hasNext, Kind next) {
  if (kind == Kind::White) return hasNext && next != Kind::White;
  if (kind == Kind::Black) return !hasNext || next != Kind::Black;
  return false;
}

// Slot kinds as they stand after the first `level` moves. Positions are given as a line (tile
// row for column moves, tile column for row moves) and a place along the move's axis.
class PlannedKinds {
 public:
  PlannedKinds(TPicture* picture, const PictureMove* moves) : picture_(picture), moves_(moves) {}

  Kind At(int level, MoveAxis axis, std::uint32_t line, std::uint32_t along) const {
    std::uint32_t row = axis == MoveAxis::Columns ? line : along;
    std::uint32_t column = axis == MoveAxis::Columns ? along : line;
    return AtCell(level, row, column);
  }

  std::uint64_t NewTiles(int level) const {
    const PictureMove& move = moves_[level - 1];
    if (move.clears || move.bits == 0) return 0;
    std::uint32_t lines = Lines(move.axis), length = Length(move.axis);
    std::uint64_t count = 0;
    for (std::uint32_t line = 0; line < lines; ++line) {
      for (std::uint32_t p = 0; p < length; ++p) {
        Kind kind = BeforeShift(level, line, p);
        bool hasNext = false;
        Kind next = Kind::White;
        NextBeforeShift(level, line, p, &hasNext, &next);
        if (ShiftNeedsTile(kind, hasNext, next)) ++count;
      }
    }
    return count;
  }

 private:
  std::uint32_t Lines(MoveAxis axis) const {
    return axis == MoveAxis::Columns ? picture_->tileRows : picture_->tileColumns;
  }
  std::uint32_t Length(MoveAxis axis) const {
    return axis == MoveAxis::Columns ? picture_->tileColumns : picture_->tileRows;
  }

  Kind AtCell(int level, std::uint32_t row, std::uint32_t column) const {
    if (level == 0) return KindOf(picture_->rowDirectory[row][column]);
    const PictureMove& move = moves_[level - 1];
    if (move.clears) return Kind::White;
    std::uint32_t line = move.axis == MoveAxis::Columns ? row : column;
    std::uint32_t along = move.axis == MoveAxis::Columns ? column : row;
    if (move.towardsOrigin) return AfterShift(level, line, along);
    // Right and down shift first, then move whole tiles away from the origin.
    if (along < move.wholeTiles) return Kind::White;
    return AfterShift(level, line, along - move.wholeTiles);
  }

  // The kind at a place just before the move's bit shift runs.
  Kind BeforeShift(int level, std::uint32_t line, std::uint32_t p) const {
    const PictureMove& move = moves_[level - 1];
    if (!move.towardsOrigin) return At(level - 1, move.axis, line, p);
    std::uint32_t source = p + move.wholeTiles;
    if (source >= Length(move.axis)) return Kind::White;
    return At(level - 1, move.axis, line, source);
  }

  // The slot the shift's walk visits after place p: the next one away from the origin for left
  // and up, towards it for right and down.
  void NextBeforeShift(int level, std::uint32_t line, std::uint32_t p, bool* hasNext,
                       Kind* next) const {
    const PictureMove& move = moves_[level - 1];
    if (move.towardsOrigin) {
      *hasNext = p + 1 < Length(move.axis);
      if (*hasNext) *next = BeforeShift(level, line, p + 1);
    } else {
      *hasNext = p > 0;
      if (*hasNext) *next = BeforeShift(level, line, p - 1);
    }
  }

  Kind AfterShift(int level, std::uint32_t line, std::uint32_t p) const {
    Kind kind = BeforeShift(level, line, p);
    if (moves_[level - 1].bits == 0 || kind == Kind::Tile) return kind;
    bool hasNext = false;
    Kind next = Kind::White;
    NextBeforeShift(level, line, p, &hasNext, &next);
    return ShiftNeedsTile(kind, hasNext, next) ? Kind::Tile : kind;
  }

  TPicture* picture_;
  const PictureMove* moves_;
};

}  // namespace

PictureMove TranslationMove(const TPicture* picture, MoveAxis axis, bool towardsOrigin,
                            std::uint32_t distance) {
  std::uint32_t size = axis == MoveAxis::Columns ? picture->columns : picture->rows;
  PictureMove move{axis, towardsOrigin, distance / 32, distance % 32, distance >= size};
  if (move.clears) move.wholeTiles = move.bits = 0;
  return move;
}

PictureMove BitShiftMove(MoveAxis axis, bool towardsOrigin, std::uint32_t bits) {
  return PictureMove{axis, towardsOrigin, 0, bits, false};
}

std::uint64_t TilesNeededByMoves(TPicture* picture, const PictureMove* moves, int count) {
  PlannedKinds kinds(picture, moves);
  std::uint64_t total = 0;
  for (int level = 1; level <= count; ++level) total += kinds.NewTiles(level);
  return total;
}

int FillTileReserve(TPicture* picture, TileReserve* reserve, std::uint64_t count) {
  for (std::uint64_t k = 0; k < count; ++k) {
    Tile* tile = GetTPictureTile(picture);
    if (tile == nullptr) {
      ReleaseTileReserve(picture, reserve);
      RastFail(1, "AllocTPictureTile");
      return 0;
    }
    std::memcpy(tile->words, &reserve->head, sizeof(Tile*));
    reserve->head = tile;
  }
  return 1;
}

Tile* TakeReservedTile(TileReserve* reserve, std::int32_t word) {
  Tile* tile = reserve->head;
  std::memcpy(&reserve->head, tile->words, sizeof(Tile*));
  FillTile(tile, word);
  return tile;
}

void ReleaseTileReserve(TPicture* picture, TileReserve* reserve) {
  while (reserve->head != nullptr) {
    Tile* tile = reserve->head;
    std::memcpy(&reserve->head, tile->words, sizeof(Tile*));
    FreeTPictureTile(picture, tile);
  }
}
