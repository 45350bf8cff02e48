// The drawing entities that the last change of the image made or erased, kept with the engine's
// undo mark as that change left it. While the mark stands, an undo of the engine takes the
// change back, and the entities must go back with the pixels (and return with a second undo,
// which redoes the change): a conversion's vectors leave when its pixels come back, a burn's
// entities come back when its pixels leave, so that the drawing never holds a stroke both as
// pixels and as vectors, nor loses one.
//
// Entities are recorded by handle: every object made between the beginning and the end of the
// change has a handle the drawing gave out meanwhile, in whichever space it lies.
#pragma once

#include "platform/host/database/object.h"
#include "raster/rastedit/undo_inquiry.h"

enum class ImageChangeKind { kConversion, kBurn, kTextRecognition };

// Called before a command changes the image and the drawing: notes the drawing's next handle and
// the engine's undo mark. The record of the last change stays until the end finds the image
// changed.
void BeginImageChangeEntities(ImageChangeKind kind);
// An entity that stood before the change and that the change erased.
void NoteEntityErasedByImageChange(const zds_name entity);
// Called after the command succeeded. When the engine recorded a change of the image since the
// beginning, that change becomes the last one, with the entities made since the beginning that
// stand and those noted as erased. A command that left the image as it was ties nothing to it
// and takes nothing away: the entities noted as erased stand again; answers how many.
int EndImageChangeEntities();

// What the engine's undo at this mark would take back (or bring back): the kind of the last
// change, when its mark is still the engine's and the change made or erased entities.
bool ImageChangeIsLast(const ReditUndoMark& mark, ImageChangeKind& kind);

// How many entities a toggle changed.
struct ImageChangeToggle {
  int made = 0;    // made by the change: erased by an undo, back after a redo
  int erased = 0;  // erased by the change: back after an undo, erased again by a redo
};
// With undo true, erases the entities the change made and brings back those it erased, as far
// as they are still as the change left them; with undo false, reverses what the last undo did.
ImageChangeToggle ToggleImageChangeEntities(bool undo);
