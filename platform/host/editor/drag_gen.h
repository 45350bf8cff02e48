// Dragging a selection set: the caller's callback turns each cursor position into a transform
// of the set, and the transform of the point the user picks is applied to the set's entities.
//
// Headless: "@drag x,y" lines queued before the pick are cursor positions, one callback call
// each; the pick is the next point answer of the script (Enter ends with RTNONE, Escape or the
// end of the script with RTCAN, and the entities stay where they were). Image entities follow
// the transform; other entities have no geometry the stand-in can move and stay as they are.
#pragma once

#include "platform/host/database/geometry_types.h"
#include "platform/host/database/resbuf.h"

// Answers RTNORM when the transform it filled is to be used, anything else to keep the last.
using DragTransformCallback = int (*)(zds_point point, ZcGeMatrix3d& transform);

// RTNORM with the picked point in `result`, RTNONE, RTCAN, or RTERROR for a bad set or callback.
int zcedDragGen(const zds_name set, const ZCHAR* prompt, int cursor,
                DragTransformCallback callback, zds_point result);
