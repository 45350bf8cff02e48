#include "raster/picture/resize.h"

#include <algorithm>

#include "raster/picture/tile_kernels.h"
#include "raster/picture/undo_journal.h"
#include "raster/picture/rast_error.h"

namespace {

struct TileBox {
  std::uint32_t firstRow, firstColumn, lastRow, lastColumn;
};

// The box of the non-white slots; false when every slot is white.
bool NonWhiteTileBox(TPicture* picture, TileBox* box) {
  bool found = false;
  for (std::uint32_t i = 0; i < picture->tileRows; ++i) {
    for (std::uint32_t j = 0; j < picture->tileColumns; ++j) {
      if (SlotIsWhite(picture->rowDirectory[i][j])) continue;
      if (!found) {
        *box = TileBox{i, j, i, j};
        found = true;
      }
      box->firstColumn = std::min(box->firstColumn, j);
      box->lastColumn = std::max(box->lastColumn, j);
      box->lastRow = i;
    }
  }
  return found;
}

// Fills the copy's slots with copies of the picture's tiles from tile row firstRow and tile column
// firstColumn on; slots beyond the picture stay white. Marks are not copied. False after reporting
// error 1 under name when a tile cannot be had.
bool CopyTilesInto(TPicture* picture, TPicture* copy, std::uint32_t firstRow,
                        std::uint32_t firstColumn, const char* name) {
  std::uint32_t tileRows = std::min(copy->tileRows, picture->tileRows - firstRow);
  std::uint32_t tileColumns = std::min(copy->tileColumns, picture->tileColumns - firstColumn);
  for (std::uint32_t i = 0; i < tileRows; ++i) {
    for (std::uint32_t j = 0; j < tileColumns; ++j) {
      TileSlot slot = SlotValue(picture->rowDirectory[firstRow + i][firstColumn + j]);
      if (SlotIsTile(slot)) {
        Tile* tile = GetTPictureTile(copy);
        if (tile == nullptr) {
          RastFail(1, name);
          return false;
        }
        CopyTileWords(SlotTile(slot), tile);
        slot = TileAsSlot(tile);
      }
      copy->rowDirectory[i][j] = slot;
    }
  }
  return true;
}

// The resize and the trim in one: the block of tiles from (firstRow, firstColumn) on, in a new
// picture of rows x columns that replaces the given one. The given picture stays untouched until
// the copy is complete.
TPicture* CopyTileBlock(TPicture* picture, std::uint32_t firstRow, std::uint32_t firstColumn,
                        std::uint32_t rows, std::uint32_t columns, const char* name) {
  TPicture* copy = AllocTPicture(rows, columns);
  if (copy == nullptr) return picture;
  copy->rowDpi = picture->rowDpi;
  copy->columnDpi = picture->columnDpi;
  if (picture->undoJournal != nullptr) {
    if (!UndoProtectTPicture(copy)) {
      FreeTPicture(copy);
      return picture;
    }
    copy->undoRecording = picture->undoRecording;
  }
  if (!CopyTilesInto(picture, copy, firstRow, firstColumn, name)) {
    FreeTPicture(copy);
    return picture;
  }
  // The given picture's recorded changes go with it.
  FreeTPicture(picture);
  return copy;
}

}  // namespace

TPicture* ResizeTPicture(TPicture* picture, std::uint32_t rows, std::uint32_t columns) {
  return CopyTileBlock(picture, 0, 0, rows, columns, "ResizeTPicture");
}

TPicture* TrimTPicture(TPicture* picture, std::int32_t* left, std::int32_t* top) {
  *left = *top = 0;
  if (picture->undoJournal != nullptr) return picture;
  TileBox box;
  if (!NonWhiteTileBox(picture, &box)) return ResizeTPicture(picture, 32, 32);
  // Moving the box to the origin and cutting it out is one copy of the box's tiles, so the given
  // picture is untouched when the copy fails.
  TPicture* trimmed =
      CopyTileBlock(picture, box.firstRow, box.firstColumn, (box.lastRow - box.firstRow + 1) * 32,
                    (box.lastColumn - box.firstColumn + 1) * 32, "ResizeTPicture");
  if (trimmed == picture) return picture;
  *left = std::int32_t(box.firstColumn * 32);
  *top = std::int32_t(box.firstRow * 32);
  return trimmed;
}

void GetTileBoundsTPicture(TPicture* picture, std::uint32_t* firstColumn, std::uint32_t* firstRow,
                           std::uint32_t* lastColumn, std::uint32_t* lastRow) {
  TileBox box;
  if (!NonWhiteTileBox(picture, &box)) {
    *firstColumn = *firstRow = *lastColumn = *lastRow = 0;
    return;
  }
  *firstColumn = box.firstColumn * 32;
  *firstRow = box.firstRow * 32;
  *lastColumn = box.lastColumn * 32 + 31;
  *lastRow = box.lastRow * 32 + 31;
}
