// RasterEdit, the one entry of the raster core: runs one command (a REDIT_ code of
// redit_codes.h with its handle record of redit_records.h) on the engine's editing state and
// answers the engine status: 0 done, 1 engine shut down, 6 write failed, 7 nothing to work on,
// 9 size too large, 14 no previous selection, 15 previous while selecting, 17 cannot unpick,
// 18 remove before any selection, 19 file name or file, 20 no image or layer, 21 image dropped
// after memory ran out, 22 drawing out of memory, 23 invalid size or resolution, 24 underlying
// step failed, 25 file unreadable, 26 file read with warnings, 27 out of memory or operation
// failed, 28 rotation for saving failed, 29 empty scaled target, 31 no image or layer for
// resetting the resolution. The application shows main prompt N for status N.
//
// Host thread only; handlers may call it again from inside a command.
#pragma once

#include <cstdint>

std::int32_t RasterEdit(std::int32_t code, void* handle);

// The codes that run at once, without the nesting count and the scratch heap, also after the
// shut-down.
bool ReditIsImmediate(std::int32_t code);
// The counted codes that still run after the shut-down.
bool ReditRunsAfterShutDown(std::int32_t code);
