#include "raster/picture/undo_journal.h"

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
    if (SlotIsBlack(other)) InvertTile(tile);
    else if (SlotIsTile(other)) XorTile(tile, SlotTile(other));
    StoreTargetSlot(out, TileAsSlot(tile));
  } else if (SlotValue(current) != SlotValue(saved)) {
    StoreTargetSlot(out, kBlackSlot);
  }
  return true;
}

std::uint64_t lastUndoEpoch = 0;

}  // namespace

std::uint64_t NextUndoEpoch() { return ++lastUndoEpoch; }

int JournalSlot(TPicture* picture, TileSlot* slot) {
  if (!FirstRecordedChange(picture, *slot)) return 0;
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
  if (picture->undoJournal == nullptr) return;
  UndoResetTPicture(picture);
  HeapFree(picture->tilePool.heap, 0, picture->undoJournal);
  picture->undoJournal = nullptr;
  picture->undoCount = 0;
  picture->undoEpoch = NextUndoEpoch();
  picture->undoRecording = 0;
}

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
    TileSlot* out = &targetSlots[entry.slot - slots];
    if (!InquireSlot(target, SlotValue(*entry.slot), entry.saved, out)) return 0;
  }
  return 1;
}
