#include "platform/heap/win32_heap.h"

#include <cstdlib>

namespace {

constexpr std::uint64_t kHeapMagic = 0x48454150'4a4f5631ull;
constexpr std::uint64_t kBlockMagic = 0x424c4f43'4a4f5631ull;

struct BlockHeader;

struct Heap {
  std::uint64_t magic;
  BlockHeader* first;
};

struct BlockHeader {
  BlockHeader* prev;
  BlockHeader* next;
  Heap* owner;
  std::uint64_t magic;
};
static_assert(sizeof(BlockHeader) == 32);
static_assert(alignof(std::max_align_t) >= 16);

std::uint64_t attempts = 0;
std::uint64_t failAt = 0;
bool failOnwards = false;
std::uint64_t liveHeaps = 0;
std::uint64_t liveBlocks = 0;

bool InjectedFailure() {
  ++attempts;
  if (failAt == 0) return false;
  return failOnwards ? attempts >= failAt : attempts == failAt;
}

Heap* AsHeap(HANDLE handle) {
  Heap* heap = static_cast<Heap*>(handle);
  if (heap == nullptr || heap->magic != kHeapMagic) return nullptr;
  return heap;
}

}  // namespace

HANDLE HeapCreate(DWORD, SIZE_T, SIZE_T) {
  if (InjectedFailure()) return nullptr;
  Heap* heap = static_cast<Heap*>(std::malloc(sizeof(Heap)));
  if (heap == nullptr) return nullptr;
  heap->magic = kHeapMagic;
  heap->first = nullptr;
  ++liveHeaps;
  return heap;
}

void* HeapAlloc(HANDLE handle, DWORD, SIZE_T bytes) {
  Heap* heap = AsHeap(handle);
  if (heap == nullptr) return nullptr;
  if (bytes > SIZE_T(-1) - sizeof(BlockHeader)) return nullptr;
  if (InjectedFailure()) return nullptr;
  // malloc aligns to 16 on the platforms we build for; the 32-byte header keeps that alignment.
  void* raw = std::malloc(sizeof(BlockHeader) + bytes);
  if (raw == nullptr) return nullptr;
  BlockHeader* block = static_cast<BlockHeader*>(raw);
  block->prev = nullptr;
  block->next = heap->first;
  block->owner = heap;
  block->magic = kBlockMagic;
  if (heap->first != nullptr) heap->first->prev = block;
  heap->first = block;
  ++liveBlocks;
  return block + 1;
}

BOOL HeapFree(HANDLE handle, DWORD, void* memory) {
  Heap* heap = AsHeap(handle);
  if (heap == nullptr || memory == nullptr) return 0;
  BlockHeader* block = static_cast<BlockHeader*>(memory) - 1;
  if (block->magic != kBlockMagic || block->owner != heap) return 0;
  if (block->prev != nullptr) block->prev->next = block->next;
  else heap->first = block->next;
  if (block->next != nullptr) block->next->prev = block->prev;
  block->magic = 0;
  std::free(block);
  --liveBlocks;
  return 1;
}

BOOL HeapDestroy(HANDLE handle) {
  Heap* heap = AsHeap(handle);
  if (heap == nullptr) return 0;
  BlockHeader* block = heap->first;
  while (block != nullptr) {
    BlockHeader* next = block->next;
    block->magic = 0;
    std::free(block);
    --liveBlocks;
    block = next;
  }
  heap->magic = 0;
  std::free(heap);
  --liveHeaps;
  return 1;
}

namespace heapfault {

void FailNthAllocation(std::uint64_t n) {
  attempts = 0;
  failAt = n;
  failOnwards = false;
}

void FailFromNthAllocation(std::uint64_t n) {
  attempts = 0;
  failAt = n;
  failOnwards = true;
}

std::uint64_t AttemptedAllocations() { return attempts; }
std::uint64_t LiveHeaps() { return liveHeaps; }
std::uint64_t LiveBlocks() { return liveBlocks; }

}  // namespace heapfault
