// The selection state machine: pick codes, add and remove modes, the selection commands, unpick,
// previous, all, cancel, apply, clear, speckles and bounds.
#pragma once

#include "raster/picture/geometry/geo_records.h"
#include "raster/picture/tpicture.h"

// Orders the corners and clamps them into the image (columns - 1, rows - 1); answers 1.
int ClipExtentsToImage(geoBox* extents, TPicture* image);

// A geometric code while selection mode is on: runs its backend and keeps the counters.
int RunSelectionCommand(int code, void* handle);

int ReditPickSelect(void* handle);
int ReditPickCut(void* handle);
int ReditPickEntity(void* handle);
int ReditPickShowEntity(void* handle);
int ReditAdd(void* handle);
int ReditRemove(void* handle);
int ReditSpeckle(void* handle);
int ReditPrevious(void* handle);
int ReditAll(void* handle);
int ReditUnpick(void* handle);
int ReditCancel(void* handle);
int ReditApply(void* handle);
int ReditClear(void* handle);
int ReditMerge(void* handle);
int ReditSpeckEnd(void* handle);
int ReditBounds(void* handle);

// Selection state set directly, without a command: speckle and cut mode off; selection mode
// ended without display (colours back to the foreground, a lazy select-all resolved, the images
// exchanged back in remove mode); and whether no selection command was given since the pick.
void ClearSpeckleAndCutModes();
void EndSelectionQuietly();
int NoSelectionCommandGiven();
