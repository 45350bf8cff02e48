#include "raster/picture/block_pool.h"

#include <cstdlib>
#include <cstring>

#include "raster/picture/rast_error.h"
#include "raster/picture/scratch_heap.h"

namespace {

void*& ChunkLink(void* chunk) { return *static_cast<void**>(chunk); }
void*& ElementLink(void* element) { return *static_cast<void**>(element); }

HANDLE PoolHeap(const BlockPool* pool) {
  return pool->heap != nullptr ? pool->heap : RastScratchHeap;
}

}  // namespace

HANDLE CreateNamedHeap(int initialSize, const char* name) {
  HANDLE heap = HeapCreate(0, initialSize > 0 ? SIZE_T(initialSize) : 0, 0);
  if (heap == nullptr) RastFail(1, name);
  return heap;
}

void DestroyNamedHeap(HANDLE heap) {
  if (heap != nullptr) HeapDestroy(heap);
}

int InitPool(BlockPool* pool, int elementSize) {
  pool->heap = nullptr;
  pool->firstChunk = nullptr;
  pool->lastChunk = nullptr;
  pool->freeList = nullptr;
  pool->perChunk = kPoolChunkRoom / elementSize;
  pool->usedInLast = pool->perChunk;
  pool->elementSize = elementSize;
  return 1;
}

void* GrowPool(BlockPool* pool) {
  HANDLE heap = PoolHeap(pool);
  if (heap == nullptr) return nullptr;
  void* chunk = HeapAlloc(heap, 0, kPoolChunkBytes);
  if (chunk == nullptr) return nullptr;
  ChunkLink(chunk) = nullptr;
  if (pool->firstChunk == nullptr) pool->firstChunk = chunk;
  else ChunkLink(pool->lastChunk) = chunk;
  pool->lastChunk = chunk;
  return chunk;
}

void* GetPoolElement(BlockPool* pool) {
  if (pool->usedInLast < pool->perChunk) {
    char* element = static_cast<char*>(pool->lastChunk) + 8 +
                    std::size_t(pool->usedInLast) * std::size_t(pool->elementSize);
    ++pool->usedInLast;
    return element;
  }
  if (pool->freeList != nullptr) {
    void* element = pool->freeList;
    pool->freeList = ElementLink(element);
    return element;
  }
  void* chunk = GrowPool(pool);
  if (chunk == nullptr) return nullptr;
  pool->usedInLast = 1;
  return static_cast<char*>(chunk) + 8;
}

void PutPoolElement(BlockPool* pool, void* element) {
  // Elements of 8 bytes or less have no room for the link; they come back only with a reset.
  if (pool->elementSize <= 8) return;
  ElementLink(element) = pool->freeList;
  pool->freeList = element;
}

void ResetPool(BlockPool* pool) {
  int elementSize = pool->elementSize;
  if (pool->heap != nullptr) {
    // The record of an AllocPool pool lives in the heap: re-initialise before destroying it.
    HANDLE heap = pool->heap;
    InitPool(pool, elementSize);
    HeapDestroy(heap);
    return;
  }
  // Once the scratch heap is gone its chunks went with it; there is nothing left to walk.
  void* chunk = RastScratchHeap != nullptr ? pool->firstChunk : nullptr;
  while (chunk != nullptr) {
    void* next = ChunkLink(chunk);
    HeapFree(RastScratchHeap, 0, chunk);
    chunk = next;
  }
  InitPool(pool, elementSize);
}

BlockPool* AllocPool(int elementSize, const char* name) {
  HANDLE heap = CreateNamedHeap(elementSize, name);
  if (heap == nullptr) return nullptr;
  BlockPool* pool = static_cast<BlockPool*>(HeapAlloc(heap, 0, sizeof(BlockPool)));
  if (pool == nullptr) {
    HeapDestroy(heap);
    return nullptr;
  }
  InitPool(pool, elementSize);
  pool->heap = heap;
  return pool;
}

void FreePool(BlockPool* pool) {
  if (pool != nullptr) ResetPool(pool);
}

void* ScratchAlloc(std::size_t bytes) {
  if (RastScratchHeap == nullptr) return nullptr;
  return HeapAlloc(RastScratchHeap, 0, bytes);
}

void* ScratchAllocZeroed(std::size_t count, std::size_t size) {
  if (size != 0 && count > SIZE_MAX / size) return nullptr;
  void* block = ScratchAlloc(count * size);
  if (block != nullptr) std::memset(block, 0, count * size);
  return block;
}

void* ReallocBlock(void* block, std::size_t bytes) { return std::realloc(block, bytes); }

void FreeBlock(void* block) { std::free(block); }

int GetMemoryInUse() { return 0; }

int GetMemoryCounter() { return 0; }
