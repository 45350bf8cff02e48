// The draw order of model space: two entities in a given order, or one entity on top.
// Failures print a message and leave the order as it was.
#pragma once

#include "platform/host/database/object_id.h"

// `first` is drawn before `second`, in the places the two held among themselves.
void SetRelativeDrawOrder(ZcDbObjectId first, ZcDbObjectId second);
// The entity is drawn after every other one.
void MoveEntityToTop(ZcDbObjectId id);
// The entity is drawn before every other one of its own block (the draw-order table is made when
// the block has none). Sets every object-sorting bit of SORTENTS first. 1, or 0 when the entity
// or its block's table cannot be opened.
int MoveEntityToBottom(ZcDbObjectId id);
