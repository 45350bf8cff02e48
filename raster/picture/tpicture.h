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
  // Which recording the journal holds: a new number, unique in the process, each time the
  // journal starts afresh (created, reset, disabled or abandoned).
  std::uint64_t undoEpoch;
  // The journal of the change before a running command, set aside while the command runs so
  // that a command that changes nothing can give it back (undo_journal.h). Its tag is 0 when
  // nothing is set aside.
  UndoEntry* undoAside;
  std::uint32_t undoAsideCount;
  std::uint64_t undoAsideEpoch;
  std::uint64_t undoAsideDigest;
  std::uint64_t undoAsideTag;
  // max(tileRows, tileColumns, 1) entries; entry r points at the first slot of tile row r.
  TileSlot* rowDirectory[];
};

// A slot without its journal mark.
inline TileSlot SlotValue(TileSlot slot) { return slot & ~kJournalMark; }
// The kind of a slot, its journal mark ignored.
inline bool SlotIsWhite(TileSlot slot) { return SlotValue(slot) == kWhiteSlot; }
inline bool SlotIsBlack(TileSlot slot) { return SlotValue(slot) == kBlackSlot; }
inline bool SlotIsTile(TileSlot slot) { return !SlotIsWhite(slot) && !SlotIsBlack(slot); }
// The tile a tile slot points at; meaningless for a marker. The picture's pool owns the tile.
inline Tile* SlotTile(TileSlot slot) { return reinterpret_cast<Tile*>(SlotValue(slot)); }
// The unmarked slot value that points at the tile.
inline TileSlot TileAsSlot(const Tile* tile) { return reinterpret_cast<TileSlot>(tile); }
// All tileCount slots, tile row after tile row.
inline TileSlot* TPictureSlots(TPicture* picture) { return picture->rowDirectory[0]; }
// Whether changes go to the undo journal now: a journal exists and recording is on.
inline bool TPictureRecords(const TPicture* picture) {
  return picture->undoJournal != nullptr && picture->undoRecording == 1;
}

// Every picture lives in a private heap of its own that holds the record, the slots, the tiles
// and the undo journal; FreeTPicture gives all of it back at once. None of these functions
// accepts a null picture.

// A white picture of rows x columns pixels with resolution 0, not recording undo; 0 rows or
// columns make a picture without tiles. Null with error 9 when a side exceeds kMaxPictureSide,
// with error 1 when memory runs out (nothing is left allocated). The caller owns the picture.
TPicture* AllocTPicture(std::uint32_t rows, std::uint32_t columns);
// A white picture of the model's size and resolutions; errors as AllocTPicture. The model is
// only read.
TPicture* AllocRegisterTPicture(TPicture* model);
// A tile of the picture's pool with every word set to word (0 white, -1 black), not yet in any
// slot. Null with error 1 when the pool cannot grow.
Tile* AllocTPictureTile(TPicture* picture, std::int32_t word);
// Makes every slot white and gives its tiles back to the pool. While the picture records undo,
// each slot's first change goes to the journal instead (its tile is kept for the undo).
void ClearTPicture(TPicture* picture);
// Destroys the picture's heap and with it the picture, its tiles and its journal; every pointer
// into the picture is invalid afterwards.
void FreeTPicture(TPicture* picture);
// A tile of the picture's pool with undefined contents; null when the pool cannot grow (nothing
// reported: callers report under their own name).
Tile* GetTPictureTile(TPicture* picture);
// Gives a tile taken from this picture's pool back to it; the tile must be in no slot.
void FreeTPictureTile(TPicture* picture, Tile* tile);
// A new picture with the same size, resolutions and pixels, not recording undo, whose slots
// carry no journal marks. Null with error 1 when memory runs out; the original is only read.
TPicture* CopyTPicture(TPicture* picture);
