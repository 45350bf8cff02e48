#include "raster/rio/scratch_block.h"

#include <cstring>

#include "raster/picture/block_pool.h"
#include "raster/picture/scratch_heap.h"

void* rioTake(std::size_t bytes) { return ScratchAlloc(bytes); }

void* rioTakeZeroed(std::size_t bytes) { return ScratchAllocZeroed(1, bytes); }

void rioGive(void* block) {
  if (block != nullptr && RastScratchHeap != nullptr) HeapFree(RastScratchHeap, 0, block);
}
