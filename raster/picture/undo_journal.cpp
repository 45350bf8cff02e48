/*
 * Keeps one entry per changed tile slot, pairing the slot with the value it held before, so that
 * undo and redo are a swap and copy no pixels. JournalSlot must run before a writer stores its new
 * value; the mark it sets stops a second entry for that slot, and the replaced tile belongs to the
 * journal until a reset frees it or a toggle swaps it back. A command can park these entries in a
 * second buffer, record afresh, then bring them back or drop them. Entries with a null slot are
 * passed over.
 */
#include "raster/picture/undo_journal.h"

#include <utility>

#include "raster/picture/tile_kernels.h"
#include "raster/picture/rast_error.h"

namespace {

// The target slot keeps its own mark: overwriting is not a journal operation of the target.
void StoreTargetSlot(TileSlot* slot, TileSlot value) { *slot = value | (*slot & kJournalMark); }

// The XOR of one recorded slot's current and saved content as a target slot value, or the
// target slot's own value when they agree on a marker. Null tile from the target's pool: 0.
bool InquireSlot(TPicture* target, TileSlot current, TileSlot saved, TileSlot* out) {
  if (SlotIsTile(current) || SlotIsTile(saved)) {
    // The tile side is copied; the other side, marker or tile, is folded in.
    bool currentIsTile = SlotIsTile(current);
    TileSlot other = currentIsTile ? saved : current;
    Tile* tile = CopyTile(target, SlotTile(currentIsTile ? current : saved));
    if (tile == nullptr) return false;
    // XOR with an all-black tile flips every bit; with a white marker neither branch runs and the
    // copy is already the result.
    if (SlotIsBlack(other)) InvertTile(tile);
    else if (SlotIsTile(other)) XorTile(tile, SlotTile(other));
    StoreTargetSlot(out, TileAsSlot(tile));
  } else if (SlotValue(current) != SlotValue(saved)) {
    // Two markers that differ are white against black, so every pixel changed and the result needs
    // no tile.
    StoreTargetSlot(out, kBlackSlot);
  }
  return true;
}

// One counter serves all pictures, so two journals never share a number; the first handed out is
// 1.
std::uint64_t lastUndoEpoch = 0;

constexpr std::uint64_t kDigestPrime = 0x100000001b3ull;
constexpr std::uint64_t kDigestStart = 0xcbf29ce484222325ull;

std::uint64_t DigestWords(const std::uint32_t* words) {
  std::uint64_t digest = kDigestStart;
  for (std::uint32_t k = 0; k < kTileSide; ++k) digest = (digest ^ words[k]) * kDigestPrime;
  return digest;
}

// A marker's digest is that of a tile of its colour, so that a tile packed into a marker or
// a marker made a tile digests alike.
std::uint64_t UniformDigest(std::uint32_t word) {
  Tile tile;
  for (std::uint32_t& w : tile.words) w = word;
  return DigestWords(tile.words);
}

// Leaves the slots' marks alone: those of parked entries were cleared when they were set aside,
// and a mark found now belongs to the newer journal.
void FreeSavedTiles(TPicture* picture, const UndoEntry* entries, std::uint32_t count) {
  for (std::uint32_t i = 0; i < count; ++i)
    if (entries[i].slot != nullptr && SlotIsTile(entries[i].saved))
      FreeTPictureTile(picture, SlotTile(entries[i].saved));
}

void SetMarks(const UndoEntry* entries, std::uint32_t count, bool marked) {
  for (std::uint32_t i = 0; i < count; ++i) {
    if (entries[i].slot == nullptr) continue;
    if (marked) *entries[i].slot |= kJournalMark;
    else *entries[i].slot &= ~kJournalMark;
  }
}

}  // namespace

std::uint64_t NextUndoEpoch() { return ++lastUndoEpoch; }

int JournalSlot(TPicture* picture, TileSlot* slot) {
  if (!FirstRecordedChange(picture, *slot)) return 0;
  // The value is saved before the mark goes on, so saved values carry no mark. No bounds check is
  // needed: the journal has room for tileCount entries and the mark allows each slot just one.
  picture->undoJournal[picture->undoCount++] = UndoEntry{slot, *slot};
  *slot |= kJournalMark;
  return 1;
}

int UndoProtectTPicture(TPicture* picture) {
  if (picture->undoJournal != nullptr) return 1;
  void* journal =
      HeapAlloc(picture->tilePool.heap, 0, std::size_t(picture->tileCount) * sizeof(UndoEntry));
  if (journal == nullptr) return RastFail(1, "UndoProtectTPicture");
  picture->undoJournal = static_cast<UndoEntry*>(journal);
  picture->undoCount = 0;
  picture->undoEpoch = NextUndoEpoch();
  return UndoEnableTPicture(picture);
}

int UndoEnableTPicture(TPicture* picture) {
  if (picture->undoJournal == nullptr) return 0;
  picture->undoRecording = 1;
  return 1;
}

int UndoDisableTPicture(TPicture* picture) {
  if (picture->undoJournal == nullptr) return 0;
  UndoResetTPicture(picture);
  picture->undoRecording = 0;
  return 1;
}

void UndoAbandonTPicture(TPicture* picture) {
  UndoDropAsideTPicture(picture);
  if (picture->undoJournal == nullptr) return;
  UndoResetTPicture(picture);
  HeapFree(picture->tilePool.heap, 0, picture->undoJournal);
  picture->undoJournal = nullptr;
  picture->undoCount = 0;
  picture->undoEpoch = NextUndoEpoch();
  picture->undoRecording = 0;
}

// The slots keep what they show now, so a reset after an undo keeps the undone state and frees the
// tiles a redo would have needed.
void UndoResetTPicture(TPicture* picture) {
  if (picture->undoJournal == nullptr) return;
  for (std::uint32_t i = 0; i < picture->undoCount; ++i) {
    UndoEntry& entry = picture->undoJournal[i];
    if (entry.slot == nullptr) continue;
    if (SlotIsTile(entry.saved)) FreeTPictureTile(picture, SlotTile(entry.saved));
    *entry.slot &= ~kJournalMark;
  }
  picture->undoCount = 0;
  picture->undoEpoch = NextUndoEpoch();
}

// With a black slot and white saved, one call leaves the slot white and black saved; the next
// restores both. Tile ownership moves with the values, so nothing is freed, and the marks stay
// because the entries do.
void UndoToggleTPicture(TPicture* picture) {
  if (picture->undoJournal == nullptr) return;
  for (std::uint32_t i = 0; i < picture->undoCount; ++i) {
    UndoEntry& entry = picture->undoJournal[i];
    if (entry.slot == nullptr) continue;
    TileSlot current = *entry.slot;
    *entry.slot = entry.saved | kJournalMark;
    entry.saved = SlotValue(current);
  }
}

int UndoInquireTPicture(TPicture* picture, TPicture* target) {
  if (picture->undoJournal == nullptr || picture->undoCount == 0) return 1;
  // The target is addressed by the picture's slot indices: a different grid would be written
  // out of its bounds.
  if (target->tileRows != picture->tileRows || target->tileColumns != picture->tileColumns)
    return RastFail(9, "UndoInquireTPicture");
  TileSlot* slots = TPictureSlots(picture);
  TileSlot* targetSlots = TPictureSlots(target);
  for (std::uint32_t i = 0; i < picture->undoCount; ++i) {
    const UndoEntry& entry = picture->undoJournal[i];
    if (entry.slot == nullptr) continue;
    // The slots form one array, so the offset from its start names the same tile in both pictures.
    TileSlot* out = &targetSlots[entry.slot - slots];
    if (!InquireSlot(target, SlotValue(*entry.slot), entry.saved, out)) return 0;
  }
  return 1;
}

int UndoSetAsideTPicture(TPicture* picture, std::uint64_t tag) {
  UndoDropAsideTPicture(picture);
  const std::uint32_t count = picture->undoJournal != nullptr ? picture->undoCount : 0;
  if (count > 0) {
    if (picture->undoAside == nullptr) {
      void* aside = HeapAlloc(picture->tilePool.heap, 0,
                              std::size_t(picture->tileCount) * sizeof(UndoEntry));
      // The journal, its marks and its count are still untouched here, though what an earlier
      // command had parked is already gone.
      if (aside == nullptr) return 0;
      picture->undoAside = static_cast<UndoEntry*>(aside);
    }
    std::swap(picture->undoJournal, picture->undoAside);
    // Without its mark, a slot that the parked journal lists is recorded again at the command's
    // first change to it.
    SetMarks(picture->undoAside, count, false);
  }
  picture->undoAsideCount = count;
  picture->undoAsideEpoch = picture->undoEpoch;
  picture->undoAsideDigest = DigestTPicture(picture);
  picture->undoAsideTag = tag;
  picture->undoCount = 0;
  picture->undoEpoch = NextUndoEpoch();
  return 1;
}

bool UndoAsideKeptTPicture(const TPicture* picture, std::uint64_t tag) {
  if (tag == 0 || picture->undoAsideTag != tag) return false;
  // Parked entries need a live journal to swap with; an empty set needs none.
  return picture->undoAsideCount == 0 || picture->undoJournal != nullptr;
}

bool UndoAsideStandsTPicture(const TPicture* picture, std::uint64_t tag) {
  return UndoAsideKeptTPicture(picture, tag) && DigestTPicture(picture) == picture->undoAsideDigest;
}

// Callers check the tag beforehand. The reset must come first: it frees the command's saved tiles
// and clears its marks, and run after SetMarks it would act on the restored entries instead.
void UndoPutBackTPicture(TPicture* picture) {
  UndoResetTPicture(picture);
  const std::uint32_t count = picture->undoAsideCount;
  if (count > 0) {
    std::swap(picture->undoJournal, picture->undoAside);
    SetMarks(picture->undoJournal, count, true);
  }
  picture->undoCount = count;
  picture->undoEpoch = picture->undoAsideEpoch;
  picture->undoAsideCount = 0;
  picture->undoAsideTag = 0;
}

void UndoDropAsideTPicture(TPicture* picture) {
  if (picture->undoAsideTag == 0) return;
  FreeSavedTiles(picture, picture->undoAside, picture->undoAsideCount);
  picture->undoAsideCount = 0;
  picture->undoAsideTag = 0;
}

std::uint64_t DigestTPicture(const TPicture* picture) {
  // Computed once, at the first call; a set bit is black.
  static const std::uint64_t white = UniformDigest(0), black = UniformDigest(~0u);
  std::uint64_t digest = (kDigestStart ^ picture->rows) * kDigestPrime;
  digest = (digest ^ picture->columns) * kDigestPrime;
  const TileSlot* slots = picture->rowDirectory[0];
  for (std::uint32_t i = 0; i < picture->tileCount; ++i) {
    const TileSlot slot = slots[i];
    const std::uint64_t tile =
        SlotIsWhite(slot) ? white : SlotIsBlack(slot) ? black : DigestWords(SlotTile(slot)->words);
    digest = (digest ^ tile) * kDigestPrime;
  }
  return digest;
}
