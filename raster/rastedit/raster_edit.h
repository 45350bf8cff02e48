// RasterEdit, the one entry of the raster core: runs one command (a REDIT_ code of
// redit_codes.h with its handle record of redit_records.h) on the engine's editing state and
// answers a ReditAnswer of redit_answers.h (0 when done).
//
// Host thread only; handlers may call it again from inside a command.
#pragma once

#include <cstdint>

#include "raster/rastedit/redit_answers.h"

std::int32_t RasterEdit(std::int32_t code, void* handle);

// The codes that run at once, without the nesting count and the scratch heap, also after the
// shut-down.
bool ReditIsImmediate(std::int32_t code);
// The counted codes that still run after the shut-down.
bool ReditRunsAfterShutDown(std::int32_t code);
