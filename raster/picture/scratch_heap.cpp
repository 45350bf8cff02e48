#include "raster/picture/scratch_heap.h"

HANDLE RastScratchHeap = nullptr;

namespace {
int nestingCount = 0;
}

int RastEnterCountedCall() {
  ++nestingCount;
  if (RastScratchHeap == nullptr) RastScratchHeap = HeapCreate(0, 0, 0);
  return RastScratchHeap != nullptr ? 1 : 0;
}

void RastLeaveCountedCall() {
  --nestingCount;
  if (nestingCount <= 0) {
    nestingCount = 0;
    if (RastScratchHeap != nullptr) HeapDestroy(RastScratchHeap);
    RastScratchHeap = nullptr;
  }
}

int RastNestingCount() { return nestingCount; }
