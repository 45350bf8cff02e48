#include "raster/rastedit/command_undo.h"

#include <cstdint>
#include <initializer_list>

#include "raster/picture/undo_journal.h"
#include "raster/rastedit/rast_booleans.h"
#include "raster/rastedit/rast_images.h"
#include "raster/rastedit/redit_state.h"
#include "raster/rastedit/undo_inquiry.h"

namespace {

// The command's tag while its journals are set aside, else 0; the working picture's aside
// carries tag + 1 so that pictures that changed roles are told apart.
std::uint64_t RunningTag = 0;
std::uint64_t LastTag = 0;

// The working picture's pixels as the running command found them.
bool HaveStartDigest = false;
std::uint64_t StartDigest = 0;
ReditUndoMark StartMark;
// The journals of the last command whose undo takes back only part of its change.
bool PartialUndo = false;
ReditUndoMark PartialUndoMark;

bool HoldsChange(const TPicture* picture) {
  return picture->undoJournal != nullptr && picture->undoCount > 0;
}

// Whether the selection picture's journal set aside may come back although the picture changed:
// a change such as a copy leaves its pixels shown there, and a command that found nothing may
// leave its pick there, which the next selection clears. Between commands, with no selection
// running, a picture that shows only pixels of the working picture is cleared first; the undo
// then gives back in it only what the change before recorded.
bool SelectionAsideMayComeBack(TPicture* selection, TPicture* work, std::uint64_t tag) {
  if (UndoAsideStandsTPicture(selection, tag)) return true;
  if (!UndoAsideKeptTPicture(selection, tag)) return false;
  if (rastImageIsAllWhite(selection) == 1) return true;
  if (Engine().selecting != 0) return false;
  TPicture* outside = rastCopyImage(selection);
  if (outside == nullptr) return false;
  const bool within = rastAndNotImage(outside, work, 0) != 0 && rastImageIsAllWhite(outside) == 1;
  rastFreeImage(outside);
  return within && rastClearImage(selection) != 0;
}

}  // namespace

void ReditSetUndoAside() {
  ReditSettleUndoAside();
  RasterEditState& e = Engine();
  TPicture* work = e.workImage;
  TPicture* selection = e.selectImage;
  HaveStartDigest = work != nullptr && selection != nullptr;
  if (!HaveStartDigest) return;
  StartDigest = DigestTPicture(work);
  StartMark = ReditCurrentUndoMark();
  if (!HoldsChange(work) && !HoldsChange(selection)) return;
  LastTag += 2;
  if (UndoSetAsideTPicture(selection, LastTag) == 0) return;
  if (UndoSetAsideTPicture(work, LastTag + 1) == 0) {
    UndoPutBackTPicture(selection);
    return;
  }
  RunningTag = LastTag;
}

void ReditSettleUndoAside() {
  const std::uint64_t tag = RunningTag;
  if (tag == 0) return;
  RunningTag = 0;
  RasterEditState& e = Engine();
  TPicture* work = e.workImage;
  TPicture* selection = e.selectImage;
  if (work == nullptr || selection == nullptr) return;
  const bool stands =
      UndoAsideStandsTPicture(work, tag + 1) && SelectionAsideMayComeBack(selection, work, tag);
  for (TPicture* picture : {work, selection}) {
    if (stands) UndoPutBackTPicture(picture);
    else UndoDropAsideTPicture(picture);
  }
}

void ReditEndCommandUndo() {
  ReditSettleUndoAside();
  const bool started = HaveStartDigest;
  HaveStartDigest = false;
  RasterEditState& e = Engine();
  TPicture* work = e.workImage;
  TPicture* selection = e.selectImage;
  if (!started || work == nullptr || selection == nullptr || !ReditUndoRecorded()) return;
  // A command that recorded nothing new (the undo itself toggles the journals it finds) leaves
  // the undo, and what is known of it, to the change before; so does one that left the pixels as
  // it found them, when that change came back. When it could not, the journals hold only what
  // the command recorded and took back itself, which no undo may bring.
  if (ReditCurrentUndoMark() == StartMark) return;
  if (DigestTPicture(work) == StartDigest) {
    ReditForgetUndo();
    return;
  }
  // What an undo would give back, tried and put back: toggling twice leaves every slot as it was.
  UndoToggleTPicture(work);
  UndoToggleTPicture(selection);
  const bool whole = DigestTPicture(work) == StartDigest;
  UndoToggleTPicture(work);
  UndoToggleTPicture(selection);
  PartialUndo = !whole;
  PartialUndoMark = ReditCurrentUndoMark();
}

void ReditForgetUndo() {
  RasterEditState& e = Engine();
  for (TPicture* picture : {e.workImage, e.selectImage})
    if (picture != nullptr && picture->undoJournal != nullptr) UndoResetTPicture(picture);
}

bool ReditUndoIsPartOfCommand() {
  return PartialUndo && PartialUndoMark == ReditCurrentUndoMark() && ReditUndoRecorded();
}

void ReditGiveUpUndoAside() {
  RunningTag = 0;
  RasterEditState& e = Engine();
  for (TPicture* picture : {e.workImage, e.selectImage})
    if (picture != nullptr) UndoDropAsideTPicture(picture);
}
