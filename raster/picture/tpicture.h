// The tiled bilevel picture: 32 x 32-pixel tiles reached through 64-bit tile slots that hold
// either a marker for a uniformly white or black block or the address of a materialised tile.
#pragma once

#include <cstdint>

#include "raster/picture/block_pool.h"

// 32 words, word k = row k of the block. Pixel x of a word is byte x / 8 in memory, bit
// 7 - (x mod 8); a set bit is black.
struct Tile {
  std::uint32_t words[32];
};
static_assert(sizeof(Tile) == 128);

using TileSlot = std::uint64_t;

constexpr TileSlot kWhiteSlot = 0;
constexpr TileSlot kBlackSlot = 0xFFFFFFFFFFFFFFFEull;
// Bit 0 marks a slot that has an entry in the undo journal; readers clear it before use.
constexpr TileSlot kJournalMark = 1;

constexpr std::uint32_t kTPictureMagic = 0x17ce398d;
constexpr std::uint32_t kTileSide = 32;
// Largest side accepted for a picture; anything larger is a size out of range (error 9).
constexpr std::uint32_t kMaxPictureSide = 1u << 20;

struct UndoEntry {
  TileSlot* slot;
  TileSlot saved;
};

struct TPicture {
  std::uint32_t magic;
  std::uint32_t rows;
  std::uint32_t columns;
  std::uint32_t tileColumns;
  std::uint32_t tileRows;
  std::uint32_t tileCount;
  float columnDpi;
  float rowDpi;
  BlockPool tilePool;
  std::int32_t undoRecording;
  UndoEntry* undoJournal;
  std::uint32_t undoCount;
  // max(tileRows, tileColumns, 1) entries; entry r points at the first slot of tile row r.
  TileSlot* rowDirectory[];
};

inline TileSlot SlotValue(TileSlot slot) { return slot & ~kJournalMark; }
inline bool SlotIsWhite(TileSlot slot) { return SlotValue(slot) == kWhiteSlot; }
inline bool SlotIsBlack(TileSlot slot) { return SlotValue(slot) == kBlackSlot; }
inline bool SlotIsTile(TileSlot slot) { return !SlotIsWhite(slot) && !SlotIsBlack(slot); }
inline Tile* SlotTile(TileSlot slot) { return reinterpret_cast<Tile*>(SlotValue(slot)); }
inline TileSlot TileAsSlot(const Tile* tile) { return reinterpret_cast<TileSlot>(tile); }
inline TileSlot* TPictureSlots(TPicture* picture) { return picture->rowDirectory[0]; }
inline bool TPictureRecords(const TPicture* picture) {
  return picture->undoJournal != nullptr && picture->undoRecording == 1;
}

TPicture* AllocTPicture(std::uint32_t rows, std::uint32_t columns);
TPicture* AllocRegisterTPicture(TPicture* model);
Tile* AllocTPictureTile(TPicture* picture, std::int32_t word);
void ClearTPicture(TPicture* picture);
void FreeTPicture(TPicture* picture);
Tile* GetTPictureTile(TPicture* picture);
void FreeTPictureTile(TPicture* picture, Tile* tile);
TPicture* CopyTPicture(TPicture* picture);
