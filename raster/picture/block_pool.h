// Named private heaps and the fixed-size element allocator built on them.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/heap/win32_heap.h"

// Cuts equal elements out of 4096-byte chunks (an 8-byte link, then the elements) and keeps
// returned elements on a last-in first-out free list. A pool either owns a heap or, with a null
// heap, takes its chunks from the scratch heap.
struct BlockPool {
  HANDLE heap;
  void* firstChunk;
  void* lastChunk;
  std::int32_t usedInLast;
  std::int32_t perChunk;
  std::int32_t elementSize;
  void* freeList;
};

constexpr std::int32_t kPoolChunkBytes = 4096;
constexpr std::int32_t kPoolChunkRoom = kPoolChunkBytes - 8;

// A growable private heap; failure reports error 1 under name and answers null.
HANDLE CreateNamedHeap(int initialSize, const char* name);
void DestroyNamedHeap(HANDLE heap);

int InitPool(BlockPool* pool, int elementSize);
void* GetPoolElement(BlockPool* pool);
void PutPoolElement(BlockPool* pool, void* element);
void ResetPool(BlockPool* pool);
void* GrowPool(BlockPool* pool);
BlockPool* AllocPool(int elementSize, const char* name);
void FreePool(BlockPool* pool);

void* ScratchAlloc(std::size_t bytes);
void* ScratchAllocZeroed(std::size_t count, std::size_t size);
void* ReallocBlock(void* block, std::size_t bytes);
void FreeBlock(void* block);
int GetMemoryInUse();
int GetMemoryCounter();
