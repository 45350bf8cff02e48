// The entities the last conversion wrote, kept with the engine's undo mark as the conversion
// left it: while that mark stands, an undo of the engine takes back the conversion, and the
// entities must go with the pixels that come back (and come back when a second undo removes
// the pixels again), so that the drawing never holds a stroke both as pixels and as vectors.
#pragma once

#include "raster/rastedit/undo_inquiry.h"

// Called before a conversion writes: notes the drawing's last entity.
void BeginConversionEntities();
// Called after a conversion that succeeded: the entities made since the beginning, with the
// engine's undo mark now.
void EndConversionEntities();
// Whether the engine's undo would take back (or bring back) the last conversion: its mark is
// still the engine's and it wrote entities.
bool ConversionIsLastChange(const ReditUndoMark& mark);
// Erases the conversion's entities that stand (erase true), or brings back the ones erased so
// (erase false); answers how many changed.
int ToggleConversionEntities(bool erase);
