#include "raster/picture/tpicture.h"

#include <algorithm>
#include <cstddef>

#include "raster/picture/tile_kernels.h"
#include "raster/picture/undo_journal.h"
#include "raster/picture/rast_error.h"

TPicture* AllocTPicture(std::uint32_t rows, std::uint32_t columns) {
  // Sizes come from file headers and user input: bound them before anything is allocated.
  if (rows > kMaxPictureSide || columns > kMaxPictureSide) {
    RastFail(9, "AllocTPicture");
    return nullptr;
  }
  HANDLE heap = CreateNamedHeap(0, "AllocTPicture");
  if (heap == nullptr) return nullptr;

  std::uint32_t tileColumns = (columns + kTileSide - 1) / kTileSide;
  std::uint32_t tileRows = (rows + kTileSide - 1) / kTileSide;
  std::uint64_t tileCount = std::uint64_t(tileColumns) * tileRows;
  std::size_t directory = std::max({tileRows, tileColumns, 1u});

  TPicture* picture = static_cast<TPicture*>(
      HeapAlloc(heap, 0, sizeof(TPicture) + directory * sizeof(TileSlot*)));
  // Every slot starts white; zeroed memory says so without touching the pages of a large
  // picture's slots, most of which the scratch pictures never use.
  static_assert(kWhiteSlot == 0);
  TileSlot* slots = picture != nullptr ? static_cast<TileSlot*>(HeapAlloc(
                                             heap, HEAP_ZERO_MEMORY, tileCount * sizeof(TileSlot)))
                                       : nullptr;
  if (slots == nullptr) {
    HeapDestroy(heap);
    RastFail(1, "AllocTPicture");
    return nullptr;
  }
  picture->magic = 0;
  picture->rowDirectory[0] = slots;
  picture->columns = columns;
  picture->rows = rows;
  picture->tileColumns = tileColumns;
  picture->tileRows = tileRows;
  picture->tileCount = std::uint32_t(tileCount);
  picture->columnDpi = 0.0f;
  picture->rowDpi = 0.0f;
  picture->undoJournal = nullptr;
  picture->undoCount = 0;
  picture->undoEpoch = NextUndoEpoch();
  picture->undoRecording = 0;
  picture->undoAside = nullptr;
  picture->undoAsideCount = 0;
  picture->undoAsideEpoch = 0;
  picture->undoAsideDigest = 0;
  picture->undoAsideTag = 0;
  InitPool(&picture->tilePool, sizeof(Tile));
  picture->tilePool.heap = heap;
  for (std::uint32_t r = 1; r < tileRows; ++r)
    picture->rowDirectory[r] = picture->rowDirectory[r - 1] + tileColumns;
  picture->magic = kTPictureMagic;
  return picture;
}

TPicture* AllocRegisterTPicture(TPicture* model) {
  TPicture* picture = AllocTPicture(model->rows, model->columns);
  if (picture == nullptr) return nullptr;
  picture->rowDpi = model->rowDpi;
  picture->columnDpi = model->columnDpi;
  return picture;
}

Tile* GetTPictureTile(TPicture* picture) {
  return static_cast<Tile*>(GetPoolElement(&picture->tilePool));
}

void FreeTPictureTile(TPicture* picture, Tile* tile) { PutPoolElement(&picture->tilePool, tile); }

Tile* AllocTPictureTile(TPicture* picture, std::int32_t word) {
  Tile* tile = GetTPictureTile(picture);
  if (tile == nullptr) {
    RastFail(1, "AllocTPictureTile");
    return nullptr;
  }
  FillTile(tile, word);
  return tile;
}

void ClearTPicture(TPicture* picture) {
  TileSlot* slots = TPictureSlots(picture);
  bool recording = TPictureRecords(picture);
  for (std::uint32_t i = 0; i < picture->tileCount; ++i) {
    TileSlot slot = slots[i];
    if (recording) {
      if (SlotIsWhite(slot)) continue;
      if ((slot & kJournalMark) == 0) {
        picture->undoJournal[picture->undoCount++] = UndoEntry{&slots[i], slot};
      } else if (SlotIsTile(slot)) {
        FreeTPictureTile(picture, SlotTile(slot));
      }
      slots[i] = kWhiteSlot | kJournalMark;
    } else {
      if (SlotIsTile(slot)) FreeTPictureTile(picture, SlotTile(slot));
      // A slot that is white already stays unwritten, so its page stays untouched.
      if (slot != kWhiteSlot) slots[i] = kWhiteSlot;
    }
  }
}

void FreeTPicture(TPicture* picture) {
  if (picture->tilePool.heap != nullptr) DestroyNamedHeap(picture->tilePool.heap);
}

TPicture* CopyTPicture(TPicture* picture) {
  TPicture* copy = AllocRegisterTPicture(picture);
  if (copy == nullptr) return nullptr;
  const TileSlot* from = TPictureSlots(picture);
  TileSlot* to = TPictureSlots(copy);
  for (std::uint32_t i = 0; i < picture->tileCount; ++i) {
    TileSlot slot = from[i];
    if (SlotIsWhite(slot)) {
      to[i] = kWhiteSlot;
    } else if (SlotIsBlack(slot)) {
      to[i] = kBlackSlot;
    } else {
      Tile* tile = GetTPictureTile(copy);
      if (tile == nullptr) {
        RastFail(1, "CopyTPicture");
        FreeTPicture(copy);
        return nullptr;
      }
      CopyTileWords(SlotTile(slot), tile);
      to[i] = TileAsSlot(tile);
    }
  }
  return copy;
}
