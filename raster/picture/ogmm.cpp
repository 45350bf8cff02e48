#include "raster/picture/ogmm.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "raster/picture/block_pool.h"

namespace {

// Every chunk starts with this header; its blocks follow. The size lets a trimmed pool find the
// end of its one remaining chunk, and the header's 16 bytes keep the first block aligned.
struct OgmmChunk {
  OgmmChunk* link;  // the chunk made before this one, null in the oldest
  std::uint64_t size;
};
static_assert(sizeof(OgmmChunk) == 16);

constexpr std::uint64_t kBlockAlignment = 16;
constexpr int kTagSlots = 10;

// The reuse modes: by 16-byte size class below kClassLimit bytes, or by exact size for up to
// kExactSizes different sizes.
constexpr int kReuseLists = 200;
constexpr std::uint32_t kClassLimit = 3200;
constexpr int kExactSizes = 199;

// In the reuse modes every block follows this header, which tells a freed block its list. Its 16
// bytes keep the block aligned.
struct ReuseHeader {
  std::uint64_t size;  // the size asked for
  ReuseHeader* next;   // the next free block of its list
};
static_assert(sizeof(ReuseHeader) == 16);

struct TagSlot {
  std::int32_t tag;
  OgmmChunk* chunks;
};

struct OgmmState {
  HANDLE heap = nullptr;
  int users = 0;
  char* current = nullptr;
  char* limit = nullptr;
  OgmmChunk* chunks = nullptr;
  TagSlot tags[kTagSlots] = {};
  std::int32_t mode = kOgmmBumpMode;
  ReuseHeader* freeLists[kReuseLists] = {};
  std::uint32_t exactSizes[kReuseLists] = {};  // the size each list holds, in the exact mode
  int exactSizesUsed = 0;
  // Chunks were forgotten without being freed: their blocks may still come back.
  bool chunksForgotten = false;
};

OgmmState pool;

std::uint64_t AlignedSize(std::uint64_t size) {
  return (size + kBlockAlignment - 1) & ~(kBlockAlignment - 1);
}

char* ChunkStart(OgmmChunk* chunk) { return reinterpret_cast<char*>(chunk) + sizeof(OgmmChunk); }

void FreeChunkList(OgmmChunk* chunk) {
  while (chunk != nullptr) {
    OgmmChunk* older = chunk->link;
    HeapFree(pool.heap, 0, chunk);
    chunk = older;
  }
}

void ForgetTags() {
  for (TagSlot& slot : pool.tags) slot = TagSlot{0, nullptr};
}

// Freed blocks are forgotten whenever chunks are freed or forgotten, so that no list keeps a
// block of a chunk that went back to the heap.
void ForgetFreeBlocks() {
  for (ReuseHeader*& head : pool.freeLists) head = nullptr;
  pool.exactSizesUsed = 0;
}

// The list that serves blocks of size bytes in the pool's reuse mode, -1 when such blocks are
// not reused. In the exact mode a size without a list gets one when claim is set and one is left.
int ReuseList(std::uint32_t size, bool claim) {
  if (pool.mode == kOgmmSizeClassMode) {
    if (size >= kClassLimit) return -1;
    return int((std::max<std::uint32_t>(size, 1) + kBlockAlignment - 1) / kBlockAlignment) - 1;
  }
  for (int i = 0; i < pool.exactSizesUsed; ++i) {
    if (pool.exactSizes[i] == size) return i;
  }
  if (!claim || pool.exactSizesUsed == kExactSizes) return -1;
  pool.exactSizes[pool.exactSizesUsed] = size;
  return pool.exactSizesUsed++;
}

OgmmChunk* NewChunk(std::uint64_t bytes) {
  OgmmChunk* chunk = static_cast<OgmmChunk*>(HeapAlloc(pool.heap, 0, bytes));
  if (chunk != nullptr) chunk->size = bytes;
  return chunk;
}

// A block that no standard chunk can hold gets a chunk of exactly its size. It goes behind the
// newest chunk, so the rest of that chunk keeps serving the requests that follow.
void* OwnChunkBlock(std::uint64_t n) {
  OgmmChunk* chunk = NewChunk(sizeof(OgmmChunk) + n);
  if (chunk == nullptr) return nullptr;
  if (pool.chunks == nullptr) {
    chunk->link = nullptr;
    pool.chunks = chunk;
    pool.current = pool.limit = ChunkStart(chunk) + n;
  } else {
    chunk->link = pool.chunks->link;
    pool.chunks->link = chunk;
  }
  return ChunkStart(chunk);
}

// A fresh chunk for a block of n bytes: the standard size, halved while the heap refuses, until
// the size asked is no longer above 2 n + 12. A size too small for the block counts as refused.
void* NewChunkBlock(std::uint64_t n) {
  if (n > kOgmmChunkSize - sizeof(OgmmChunk)) return OwnChunkBlock(n);
  std::uint64_t ask = kOgmmChunkSize;
  OgmmChunk* chunk = nullptr;
  for (;;) {
    if (ask >= sizeof(OgmmChunk) + n) chunk = NewChunk(ask);
    if (chunk != nullptr) break;
    if (ask <= 2 * n + 12) return nullptr;
    ask /= 2;
  }
  chunk->link = pool.chunks;
  pool.chunks = chunk;
  pool.limit = reinterpret_cast<char*>(chunk) + ask;
  pool.current = ChunkStart(chunk) + n;
  return ChunkStart(chunk);
}

// The 32-bit product of a zeroed request, or 0 with ok false when it does not fit.
std::uint32_t ProductSize(std::uint32_t n, std::uint32_t size, bool& ok) {
  std::uint64_t product = std::uint64_t(n) * size;
  ok = product <= UINT32_MAX;
  return ok ? std::uint32_t(product) : 0;
}

}  // namespace

int JOV_initOGMMPool() {
  if (pool.heap != nullptr) {
    ++pool.users;
    return 1;
  }
  HANDLE heap = CreateNamedHeap(0, "JOV_initOGMMPool");
  if (heap == nullptr) return 0;
  pool = OgmmState{};
  pool.heap = heap;
  pool.users = 1;
  return 1;
}

void JOV_destroyOGMMPool() {
  if (pool.heap == nullptr) return;
  if (--pool.users > 0) return;
  HeapDestroy(pool.heap);
  pool = OgmmState{};
}

void JOV_clearOGMMState() {
  if (pool.chunks != nullptr) pool.chunksForgotten = true;
  pool.chunks = nullptr;
  pool.current = nullptr;
  pool.limit = nullptr;
  ForgetFreeBlocks();
}

int JOV_setOGMMMode(std::int32_t mode) {
  if (pool.heap == nullptr || mode < kOgmmBumpMode || mode > kOgmmExactSizeMode) return 0;
  if (pool.chunks != nullptr || pool.chunksForgotten) return 0;
  for (const TagSlot& slot : pool.tags) {
    if (slot.chunks != nullptr) return 0;
  }
  pool.mode = mode;
  ForgetFreeBlocks();
  return 1;
}

void JOV_resetOGMMPool() {
  JOV_clearOGMMState();
  ForgetTags();
}

namespace {

// n bytes (a multiple of the alignment, not 0) cut from the current chunk or a new one.
void* CutBlock(std::uint64_t n) {
  if (pool.current != nullptr && n <= std::uint64_t(pool.limit - pool.current)) {
    void* block = pool.current;
    pool.current += n;
    return block;
  }
  return NewChunkBlock(n);
}

// A block of the reuse modes: a freed one of its list when there is one, else a new one behind
// its header. Every block has room for at least one alignment step, so that a list of the size
// classes can hand it to any request of its class.
void* ReusableBlock(std::uint32_t size) {
  int list = ReuseList(size, false);
  if (list >= 0 && pool.freeLists[list] != nullptr) {
    ReuseHeader* header = pool.freeLists[list];
    pool.freeLists[list] = header->next;
    header->size = size;
    header->next = nullptr;
    return header + 1;
  }
  auto* header = static_cast<ReuseHeader*>(
      CutBlock(sizeof(ReuseHeader) + AlignedSize(std::max<std::uint32_t>(size, 1))));
  if (header == nullptr) return nullptr;
  *header = ReuseHeader{size, nullptr};
  return header + 1;
}

}  // namespace

void* JOV_allocOGMMBlock(std::uint32_t size) {
  if (pool.heap == nullptr) return nullptr;
  if (pool.mode != kOgmmBumpMode) return ReusableBlock(size);
  std::uint64_t n = AlignedSize(size);
  if (n == 0) return pool.current;
  return CutBlock(n);
}

void* JOV_callocOGMMBlock(std::uint32_t n, std::uint32_t size) {
  bool ok = false;
  std::uint32_t bytes = ProductSize(n, size, ok);
  if (!ok) return nullptr;
  void* block = JOV_allocOGMMBlock(bytes);
  if (block != nullptr) std::memset(block, 0, bytes);
  return block;
}

int JOV_freeOGMMBlock(void* block) {
  if (pool.mode == kOgmmBumpMode || pool.heap == nullptr || block == nullptr) return 1;
  ReuseHeader* header = static_cast<ReuseHeader*>(block) - 1;
  int list = ReuseList(std::uint32_t(header->size), true);
  if (list < 0) return 1;
  header->next = pool.freeLists[list];
  pool.freeLists[list] = header;
  return 1;
}

int JOV_freeOGMMTag(std::int32_t tag) {
  if (tag == 0) {
    if (pool.heap != nullptr) FreeChunkList(pool.chunks);
    pool.chunks = nullptr;
    JOV_clearOGMMState();
    return 1;
  }
  for (TagSlot& slot : pool.tags) {
    if (slot.tag != tag) continue;
    OgmmChunk* chunks = slot.chunks;
    slot = TagSlot{0, nullptr};
    if (chunks == nullptr) return 0;
    FreeChunkList(chunks);
    ForgetFreeBlocks();
    return 1;
  }
  return 0;
}

void JOV_tagOGMMChunks(std::int32_t tag) {
  for (TagSlot& slot : pool.tags) {
    if (slot.chunks != nullptr) continue;
    slot = TagSlot{tag, pool.chunks};
    pool.chunks = nullptr;
    JOV_clearOGMMState();
    return;
  }
}

int JOV_trimOGMMPool() {
  OgmmChunk* newest = pool.chunks;
  if (newest == nullptr) return 1;
  FreeChunkList(newest->link);
  ForgetFreeBlocks();
  newest->link = nullptr;
  pool.current = ChunkStart(newest);
  pool.limit = reinterpret_cast<char*>(newest) + newest->size;
  return 1;
}

void* JOV_callocOGMM(std::uint32_t n, std::uint32_t size) {
  bool ok = false;
  std::uint32_t bytes = ProductSize(n, size, ok);
  if (!ok || pool.heap == nullptr) return nullptr;
  void* block = HeapAlloc(pool.heap, 0, bytes);
  if (block != nullptr) std::memset(block, 0, bytes);
  return block;
}

void* JOV_allocOGMM(std::uint32_t size) {
  if (pool.heap == nullptr) return nullptr;
  return HeapAlloc(pool.heap, 0, size);
}

int JOV_freeOGMM(void* block) {
  if (pool.heap != nullptr && block != nullptr) HeapFree(pool.heap, 0, block);
  return 1;
}
