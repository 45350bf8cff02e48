// The buffers both picture scalers share: taken from the scratch heap at the sizes one call needs,
// grown within the call when too small and always released before the call returns.
#pragma once

#include <cstdint>

#include "raster/picture/row_access.h"

// A buffer of the given size (words, list entries or run-list pixels), its old content not
// kept; null when it cannot grow (the allocator has reported, except for the offset list, whose
// caller reports).
std::uint32_t* ScaleSourceRow(std::int32_t words);
ByteOffsetList* ScaleSourceList(std::int32_t entries);
std::uint32_t* ScaleOutputRow(std::int32_t words);
// Run lists 0 and 1 for rows of the given width.
std::int32_t* ScaleRunList(int which, std::uint32_t width);
// Releases every scale buffer that exists and sets its capacity to 0.
void FreeScaleBuffers();
