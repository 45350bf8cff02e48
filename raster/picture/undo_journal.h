// The tile undo journal: per picture, the slot values that the last editing step replaced.
#pragma once

#include "raster/picture/tpicture.h"

int UndoProtectTPicture(TPicture* picture);
int UndoEnableTPicture(TPicture* picture);
int UndoDisableTPicture(TPicture* picture);
void UndoAbandonTPicture(TPicture* picture);
void UndoResetTPicture(TPicture* picture);
void UndoToggleTPicture(TPicture* picture);
int UndoInquireTPicture(TPicture* picture, TPicture* target);

// For journalling writers: while the picture records and the slot has no entry yet, appends
// {slot, current value} and sets the mark. Answers 1 when it appended an entry (the slot's old
// tile now belongs to the journal and must not be changed or freed), else 0.
int JournalSlot(TPicture* picture, TileSlot* slot);
