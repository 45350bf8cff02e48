// The tile undo journal: per picture, the slot values that the last editing step replaced.
#pragma once

#include "raster/picture/tpicture.h"

// Creates the journal and starts recording; 1 when the picture is protected afterwards. An
// already protected picture is left as it is.
int UndoProtectTPicture(TPicture* picture);
// Starts recording; 0 when the picture has no journal.
int UndoEnableTPicture(TPicture* picture);
// Gives up the recorded changes and stops recording, keeping the journal; 0 when unprotected.
int UndoDisableTPicture(TPicture* picture);
// Gives up the recorded changes and frees the journal; what is set aside goes too.
void UndoAbandonTPicture(TPicture* picture);
// Accepts the current content as the new starting point.
void UndoResetTPicture(TPicture* picture);
// A journal number never handed out before (TPicture::undoEpoch).
std::uint64_t NextUndoEpoch();
// Swaps every recorded slot with its saved value: undo, and on the next call redo.
void UndoToggleTPicture(TPicture* picture);
// Writes into target, for every recorded tile, the XOR of its saved and current content. The
// target must have the picture's tile grid and be white. 0 when a tile cannot be had.
int UndoInquireTPicture(TPicture* picture, TPicture* target);

// A command's journal apart from the change before it. As a command starts, the journal of the
// change before it is set aside, tagged with the command, together with a digest of the pixels;
// the command records afresh as after a reset. As it ends, a command that left the pixels as they
// were gets the journal set aside back, so that it leaves the undo as it found it.
//
// Sets the journal aside under the tag (a nonzero number the caller gives each command), giving
// up what an earlier command set aside; the slots lose their marks and the journal starts empty
// under a new number. 0 when no room could be had for the entries: nothing is then set aside.
int UndoSetAsideTPicture(TPicture* picture, std::uint64_t tag);
// Whether the journal set aside under the tag can come back: the picture still has its journal
// and its pixels are as they were when it was set aside.
bool UndoAsideStandsTPicture(const TPicture* picture, std::uint64_t tag);
// Whether the journal set aside under the tag is still there to come back, whatever the pixels
// hold now: the picture still has its journal.
bool UndoAsideKeptTPicture(const TPicture* picture, std::uint64_t tag);
// Gives up what the journal recorded since and brings back the journal set aside, number and all.
void UndoPutBackTPicture(TPicture* picture);
// Gives up the journal set aside, if any.
void UndoDropAsideTPicture(TPicture* picture);
// A digest of the pixels, equal for equal pixels however the tiles are stored.
std::uint64_t DigestTPicture(const TPicture* picture);

// For journalling writers: true when changing a slot that holds this value would be its first
// recorded change. Its current tile then passes to the journal with the change, so the new
// content must be built in a fresh tile and the old one neither changed nor freed.
inline bool FirstRecordedChange(const TPicture* picture, TileSlot slot) {
  return TPictureRecords(picture) && (slot & kJournalMark) == 0;
}

// For journalling writers, called once the slot's new value is in hand (so that a writer that
// runs out of memory leaves slot and journal as they were): while the picture records and the
// slot has no entry yet, appends {slot, current value} and sets the mark. Answers 1 when it
// appended an entry (the slot's old tile now belongs to the journal), else 0.
int JournalSlot(TPicture* picture, TileSlot* slot);
