#include "raster/rastedit/command_undo.h"

#include <cstdint>
#include <initializer_list>

#include "raster/picture/undo_journal.h"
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
      UndoAsideStandsTPicture(work, tag + 1) && UndoAsideStandsTPicture(selection, tag);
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
  // A command that recorded nothing new (the undo itself toggles the journals it finds) or left
  // the pixels as it found them leaves the undo, and what is known of it, to the change before.
  if (ReditCurrentUndoMark() == StartMark || DigestTPicture(work) == StartDigest) return;
  // What an undo would give back, tried and put back: toggling twice leaves every slot as it was.
  UndoToggleTPicture(work);
  UndoToggleTPicture(selection);
  const bool whole = DigestTPicture(work) == StartDigest;
  UndoToggleTPicture(work);
  UndoToggleTPicture(selection);
  PartialUndo = !whole;
  PartialUndoMark = ReditCurrentUndoMark();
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
