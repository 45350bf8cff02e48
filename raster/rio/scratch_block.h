// Records and buffers of the raster file library come from the scratch heap, so none of them
// outlives the outermost counted call that made it.
#pragma once

#include <cstddef>

// Null when the heap is missing or exhausted; the contents are not set.
void* rioTake(std::size_t bytes);
// As rioTake, every byte 0.
void* rioTakeZeroed(std::size_t bytes);
// Gives a block back; null is ignored.
void rioGive(void* block);
