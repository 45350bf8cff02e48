#include "platform/heap/win32_heap.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <mutex>

// GCC says AddressSanitizer is on with a macro, clang only through __has_feature.
#if defined(__SANITIZE_ADDRESS__)
#define JOV_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define JOV_ADDRESS_SANITIZER 1
#endif
#endif

#if defined(JOV_ADDRESS_SANITIZER)
#include <sanitizer/asan_interface.h>
#define JOV_POISON(address, size) ASAN_POISON_MEMORY_REGION(address, size)
#define JOV_UNPOISON(address, size) ASAN_UNPOISON_MEMORY_REGION(address, size)
#else
#define JOV_POISON(address, size) ((void)(address), (void)(size))
#define JOV_UNPOISON(address, size) ((void)(address), (void)(size))
#endif

// Small blocks are carved from large arenas and, once freed, kept on per-heap lists by size
// class; destroying a heap hands its arenas to a process-wide cache, so the next heap reuses
// memory whose pages are already mapped instead of faulting fresh ones. Large blocks come from
// malloc one by one. Under AddressSanitizer every byte that is not part of a live block (headers,
// free blocks, the unused rest of an arena) is poisoned, so overruns are still caught; only the
// arenas' own records stay readable.

namespace {

constexpr std::uint64_t kHeapMagic = 0x48454150'4a4f5631ull;
constexpr std::uint32_t kBlockMagic = 0x4a4f5642u;
constexpr std::size_t kGranule = 16;
constexpr std::size_t kFirstArena = std::size_t(64) << 10;
// Arenas stop growing at one huge page: an arena reused from the cache ends up carved further
// than its first heap carved it, so every page of a large arena becomes resident sooner or later.
constexpr std::size_t kHugePage = std::size_t(2) << 20;
constexpr std::size_t kLargestArena = kHugePage;
// Larger blocks (a large picture's slot array and undo journal) get their own malloc block.
constexpr std::size_t kLargestSmall = std::size_t(256) << 10;
constexpr std::size_t kCachedBytesLimit = std::size_t(64) << 20;
constexpr std::uint32_t kLargeClass = 0xFFFFFFFFu;

// Classes: multiples of 16 up to 256 bytes, then four classes per doubling up to kLargestSmall.
constexpr int kClassCount = 16 + 4 * 14;

struct Heap;

// The 16 bytes before every block.
struct BlockHeader {
  Heap* owner;
  std::uint32_t sizeClass;
  std::uint32_t magic;
};
static_assert(sizeof(BlockHeader) == kGranule);

// Large blocks are also linked into their heap, for HeapDestroy.
struct LargeLink {
  LargeLink* prev;
  LargeLink* next;
};
static_assert(sizeof(LargeLink) == kGranule);

struct Arena {
  Arena* next;
  std::size_t bytes;  // including this record, padded to 16
};
static_assert(sizeof(Arena) == kGranule);

struct Heap {
  std::uint64_t magic;
  Arena* arenas;   // the newest first; carving happens at the end of the newest
  char* carve;     // next free byte of the newest arena
  char* carveEnd;
  char* populated;  // the newest arena is resident up to here
  LargeLink* large;
  std::uint64_t blocks;
  void* freeLists[kClassCount];
};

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

int ClassOf(std::size_t bytes) {
  if (bytes <= 256) return bytes == 0 ? 0 : int((bytes - 1) / 16);
  const int top = 63 - __builtin_clzll(bytes - 1);  // 2^top < bytes <= 2^(top + 1)
  const std::size_t quarter = std::size_t(1) << (top - 2);
  const std::size_t step = (bytes - 1 - (std::size_t(1) << top)) / quarter;
  return 16 + (top - 8) * 4 + int(step);
}

std::size_t ClassBytes(int sizeClass) {
  if (sizeClass < 16) return std::size_t(sizeClass + 1) * 16;
  const int top = (sizeClass - 16) / 4 + 8;
  return (std::size_t(1) << top) + std::size_t((sizeClass - 16) % 4 + 1) * (std::size_t(1) << (top - 2));
}

// Freed arenas of every size, for reuse by any heap; bounded in total.
struct ArenaCache {
  std::mutex lock;
  Arena* arenas = nullptr;
  std::size_t bytes = 0;
};

// Never destroyed: heaps may still be destroyed while the process exits.
ArenaCache& Cache() {
  static ArenaCache* cache = new ArenaCache;
  return *cache;
}

// Arenas are mappings of their own: one given back leaves the process, where a malloc block
// could stay behind in a fragmented heap. Under AddressSanitizer they come from malloc: its leak
// checker follows pointers only through memory it knows, and a picture that a global still holds
// at exit lives in an arena.
// Arenas of whole huge pages lie on their boundaries and ask for them: a large picture's tiles
// fill many such arenas, and a fresh huge page comes in one fault where its 4 KiB pages took
// one each (on a virtual machine, each a costly exit). The kernel may still give small pages.
void* MapArena(std::size_t bytes) {
#if defined(JOV_ADDRESS_SANITIZER)
  return std::malloc(bytes);
#else
  constexpr int kProtection = PROT_READ | PROT_WRITE;
  constexpr int kFlags = MAP_PRIVATE | MAP_ANONYMOUS;
  if (bytes % kHugePage != 0) {
    void* mapped = mmap(nullptr, bytes, kProtection, kFlags, -1, 0);
    return mapped == MAP_FAILED ? nullptr : mapped;
  }
  void* mapped = mmap(nullptr, bytes + kHugePage, kProtection, kFlags, -1, 0);
  if (mapped == MAP_FAILED) return nullptr;
  const auto start = reinterpret_cast<std::uintptr_t>(mapped);
  const std::uintptr_t aligned = (start + kHugePage - 1) & ~(kHugePage - 1);
  if (aligned != start) munmap(mapped, aligned - start);
  const std::uintptr_t end = start + bytes + kHugePage;
  if (end != aligned + bytes) munmap(reinterpret_cast<void*>(aligned + bytes), end - aligned - bytes);
#if defined(MADV_HUGEPAGE)
  madvise(reinterpret_cast<void*>(aligned), bytes, MADV_HUGEPAGE);
#endif
  return reinterpret_cast<void*>(aligned);
#endif
}

void UnmapArena(void* arena, std::size_t bytes) {
#if defined(JOV_ADDRESS_SANITIZER)
  (void)bytes;
  std::free(arena);
#else
  munmap(arena, bytes);
#endif
}

// An arena of at least `bytes`: the smallest cached one that is large enough, else a new one.
// A cached arena is resident already, so one far larger than asked is still cheaper than fresh
// memory: the heap carves all of it.
Arena* TakeArena(std::size_t bytes) {
  ArenaCache& cache = Cache();
  {
    std::lock_guard<std::mutex> guard(cache.lock);
    Arena** best = nullptr;
    for (Arena** link = &cache.arenas; *link != nullptr; link = &(*link)->next) {
      if ((*link)->bytes >= bytes && (best == nullptr || (*link)->bytes < (*best)->bytes))
        best = link;
    }
    if (best != nullptr) {
      Arena* arena = *best;
      *best = arena->next;
      cache.bytes -= arena->bytes;
      return arena;
    }
  }
  void* mapped = MapArena(bytes);
  if (mapped == nullptr) return nullptr;
  Arena* arena = static_cast<Arena*>(mapped);
  arena->bytes = bytes;
  return arena;
}

// The newest arena is always kept; the oldest ones make room for it.
void GiveArena(Arena* arena) {
  ArenaCache& cache = Cache();
  std::lock_guard<std::mutex> guard(cache.lock);
  arena->next = cache.arenas;
  cache.arenas = arena;
  cache.bytes += arena->bytes;
  // The record stays readable: the cache's chain runs through it.
  JOV_POISON(arena + 1, arena->bytes - sizeof(Arena));
  while (cache.bytes > kCachedBytesLimit && cache.arenas->next != nullptr) {
    Arena** link = &cache.arenas;
    while ((*link)->next != nullptr) link = &(*link)->next;
    cache.bytes -= (*link)->bytes;
    JOV_UNPOISON(*link, (*link)->bytes);
    UnmapArena(*link, (*link)->bytes);
    *link = nullptr;
  }
}

// Carving runs through fresh pages one after the other; faulting each in alone cost more than
// the work done in it. The pages ahead of the carve are made resident a stretch at a time
// instead, so at most a stretch beyond what the heap uses becomes resident early. Where the
// kernel cannot do so the pages fault in as before.
[[maybe_unused]] constexpr std::size_t kPopulateStretch = std::size_t(64) << 10;

void PopulateAhead(Heap* heap) {
#if defined(MADV_POPULATE_WRITE) && !defined(JOV_ADDRESS_SANITIZER)
  if (heap->carve <= heap->populated) return;
  constexpr std::uintptr_t kPage = 4096;
  const auto from = reinterpret_cast<std::uintptr_t>(heap->populated) & ~(kPage - 1);
  const std::uintptr_t end = reinterpret_cast<std::uintptr_t>(heap->carveEnd);
  std::uintptr_t to = reinterpret_cast<std::uintptr_t>(heap->carve) + kPopulateStretch;
  to = std::min((to + kPage - 1) & ~(kPage - 1), end);
  madvise(reinterpret_cast<void*>(from), to - from, MADV_POPULATE_WRITE);
  heap->populated = reinterpret_cast<char*>(to);
#else
  (void)heap;
#endif
}

// A fresh stretch of `bytes` (header included) from the newest arena, a new one when it is full.
char* Carve(Heap* heap, std::size_t bytes) {
  if (std::size_t(heap->carveEnd - heap->carve) < bytes) {
    std::size_t size = heap->arenas == nullptr ? kFirstArena : 2 * heap->arenas->bytes;
    if (size > kLargestArena) size = kLargestArena;
    while (size < bytes + sizeof(Arena)) size *= 2;
    Arena* arena = TakeArena(size);
    if (arena == nullptr) return nullptr;
    arena->next = heap->arenas;
    heap->arenas = arena;
    heap->carve = reinterpret_cast<char*>(arena + 1);
    heap->carveEnd = reinterpret_cast<char*>(arena) + arena->bytes;
    heap->populated = heap->carve;
    JOV_POISON(heap->carve, arena->bytes - sizeof(Arena));
  }
  char* at = heap->carve;
  heap->carve += bytes;
  PopulateAhead(heap);
  return at;
}

void* AllocSmall(Heap* heap, std::size_t bytes) {
  const int sizeClass = ClassOf(bytes);
  BlockHeader* header;
  if (void* free = heap->freeLists[sizeClass]) {
    JOV_UNPOISON(free, sizeof(void*));
    heap->freeLists[sizeClass] = *static_cast<void**>(free);
    header = static_cast<BlockHeader*>(free) - 1;
  } else {
    header = reinterpret_cast<BlockHeader*>(Carve(heap, sizeof(BlockHeader) + ClassBytes(sizeClass)));
    if (header == nullptr) return nullptr;
  }
  JOV_UNPOISON(header, sizeof(BlockHeader) + bytes);
  header->owner = heap;
  header->sizeClass = std::uint32_t(sizeClass);
  header->magic = kBlockMagic;
  JOV_POISON(header, sizeof(BlockHeader));
  return header + 1;
}

void* AllocLarge(Heap* heap, std::size_t bytes, bool zeroed) {
  if (bytes > SIZE_T(-1) - sizeof(LargeLink) - sizeof(BlockHeader)) return nullptr;
  const std::size_t whole = sizeof(LargeLink) + sizeof(BlockHeader) + bytes;
  auto* link = static_cast<LargeLink*>(zeroed ? std::calloc(1, whole) : std::malloc(whole));
  if (link == nullptr) return nullptr;
  link->prev = nullptr;
  link->next = heap->large;
  if (heap->large != nullptr) heap->large->prev = link;
  heap->large = link;
  auto* header = reinterpret_cast<BlockHeader*>(link + 1);
  header->owner = heap;
  header->sizeClass = kLargeClass;
  header->magic = kBlockMagic;
  return header + 1;
}

}  // namespace

HANDLE HeapCreate(DWORD, SIZE_T, SIZE_T) {
  if (InjectedFailure()) return nullptr;
  Heap* heap = static_cast<Heap*>(std::calloc(1, sizeof(Heap)));
  if (heap == nullptr) return nullptr;
  heap->magic = kHeapMagic;
  ++liveHeaps;
  return heap;
}

void* HeapAlloc(HANDLE handle, DWORD flags, SIZE_T bytes) {
  Heap* heap = AsHeap(handle);
  if (heap == nullptr) return nullptr;
  if (InjectedFailure()) return nullptr;
  const bool zeroed = (flags & HEAP_ZERO_MEMORY) != 0;
  void* block = nullptr;
  if (bytes > kLargestSmall) {
    block = AllocLarge(heap, bytes, zeroed);
  } else {
    block = AllocSmall(heap, bytes);
    if (block != nullptr && zeroed) std::memset(block, 0, bytes);
  }
  if (block != nullptr) {
    ++heap->blocks;
    ++liveBlocks;
  }
  return block;
}

BOOL HeapFree(HANDLE handle, DWORD, void* memory) {
  Heap* heap = AsHeap(handle);
  if (heap == nullptr || memory == nullptr) return 0;
  BlockHeader* header = static_cast<BlockHeader*>(memory) - 1;
  JOV_UNPOISON(header, sizeof(BlockHeader));
  if (header->magic != kBlockMagic || header->owner != heap) {
    JOV_POISON(header, sizeof(BlockHeader));
    return 0;
  }
  header->magic = 0;
  if (header->sizeClass == kLargeClass) {
    LargeLink* link = reinterpret_cast<LargeLink*>(header) - 1;
    if (link->prev != nullptr) link->prev->next = link->next;
    else heap->large = link->next;
    if (link->next != nullptr) link->next->prev = link->prev;
    std::free(link);
  } else {
    const std::uint32_t sizeClass = header->sizeClass;
    JOV_POISON(header, sizeof(BlockHeader) + ClassBytes(int(sizeClass)));
    JOV_UNPOISON(memory, sizeof(void*));
    *static_cast<void**>(memory) = heap->freeLists[sizeClass];
    JOV_POISON(memory, sizeof(void*));
    heap->freeLists[sizeClass] = memory;
  }
  --heap->blocks;
  --liveBlocks;
  return 1;
}

BOOL HeapDestroy(HANDLE handle) {
  Heap* heap = AsHeap(handle);
  if (heap == nullptr) return 0;
  for (LargeLink* link = heap->large; link != nullptr;) {
    LargeLink* next = link->next;
    std::free(link);
    link = next;
  }
  for (Arena* arena = heap->arenas; arena != nullptr;) {
    Arena* next = arena->next;
    GiveArena(arena);
    arena = next;
  }
  liveBlocks -= heap->blocks;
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
