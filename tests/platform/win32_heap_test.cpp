// The private heap stand-in: whole-heap release, single frees, alignment, null on failure, the
// fault injection the other tests rely on, and blocks that keep their contents while memory is
// reused.
#include "platform/heap/win32_heap.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace platform_win32_heap_test {

namespace {

class Win32HeapTest : public ::testing::Test {
 protected:
  void TearDown() override { heapfault::FailNthAllocation(0); }
};

// Whether every byte of a block still holds its pattern, each byte compared with the one before
// it by the C library: an assertion per byte over the blocks of megabytes was most of a run.
bool HoldsPattern(const unsigned char* block, std::size_t bytes, unsigned char pattern) {
  return bytes == 0 || (block[0] == pattern && std::memcmp(block, block + 1, bytes - 1) == 0);
}

TEST_F(Win32HeapTest, DestroyReleasesEveryBlock) {
  std::uint64_t heaps = heapfault::LiveHeaps(), blocks = heapfault::LiveBlocks();
  HANDLE heap = HeapCreate(0, 0, 0);
  ASSERT_NE(heap, nullptr);
  EXPECT_EQ(heapfault::LiveHeaps(), heaps + 1);
  for (int i = 0; i < 100; ++i) ASSERT_NE(HeapAlloc(heap, 0, std::size_t(i) * 13), nullptr);
  EXPECT_EQ(heapfault::LiveBlocks(), blocks + 100);
  EXPECT_EQ(HeapDestroy(heap), 1);
  EXPECT_EQ(heapfault::LiveHeaps(), heaps);
  EXPECT_EQ(heapfault::LiveBlocks(), blocks);
}

TEST_F(Win32HeapTest, FreeReleasesOneBlockOfItsOwnHeapOnly) {
  HANDLE heap = HeapCreate(0, 0, 0);
  HANDLE other = HeapCreate(0, 0, 0);
  std::uint64_t blocks = heapfault::LiveBlocks();
  void* a = HeapAlloc(heap, 0, 40);
  void* b = HeapAlloc(heap, 0, 40);
  void* c = HeapAlloc(heap, 0, 40);
  EXPECT_EQ(HeapFree(other, 0, b), 0) << "a block of another heap";
  EXPECT_EQ(HeapFree(heap, 0, nullptr), 0);
  EXPECT_EQ(HeapFree(heap, 0, b), 1);
  EXPECT_EQ(heapfault::LiveBlocks(), blocks + 2);
  std::memset(a, 1, 40);
  std::memset(c, 2, 40);
  EXPECT_EQ(HeapFree(heap, 0, a), 1);
  EXPECT_EQ(HeapFree(heap, 0, c), 1);
  EXPECT_EQ(heapfault::LiveBlocks(), blocks);
  HeapDestroy(heap);
  HeapDestroy(other);
}

TEST_F(Win32HeapTest, BlocksAreSixteenByteAlignedAndUsableToTheirEnd) {
  HANDLE heap = HeapCreate(0, 0, 0);
  for (std::size_t bytes : {0, 1, 7, 8, 15, 16, 17, 100, 4096, 100000}) {
    auto* block = static_cast<unsigned char*>(HeapAlloc(heap, 0, bytes));
    ASSERT_NE(block, nullptr) << bytes;
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block) % 16, 0u) << bytes;
    std::memset(block, 0xab, bytes);
  }
  HeapDestroy(heap);
}

TEST_F(Win32HeapTest, FailuresAnswerNull) {
  HANDLE heap = HeapCreate(0, 0, 0);
  EXPECT_EQ(HeapAlloc(heap, 0, SIZE_MAX - 8), nullptr);
  EXPECT_EQ(HeapAlloc(nullptr, 0, 16), nullptr);
  HeapDestroy(heap);
  EXPECT_EQ(HeapDestroy(nullptr), 0);
}

TEST_F(Win32HeapTest, FailNthAllocationFailsExactlyThatOne) {
  // Creations and allocations are counted together.
  heapfault::FailNthAllocation(3);
  HANDLE heap = HeapCreate(0, 0, 0);
  ASSERT_NE(heap, nullptr);
  EXPECT_NE(HeapAlloc(heap, 0, 8), nullptr);
  EXPECT_EQ(HeapAlloc(heap, 0, 8), nullptr);
  EXPECT_NE(HeapAlloc(heap, 0, 8), nullptr);
  EXPECT_EQ(heapfault::AttemptedAllocations(), 4u);

  heapfault::FailNthAllocation(1);
  EXPECT_EQ(HeapCreate(0, 0, 0), nullptr);
  EXPECT_NE(HeapAlloc(heap, 0, 8), nullptr);
  HeapDestroy(heap);
}

TEST_F(Win32HeapTest, FailFromNthAllocationFailsUntilSwitchedOff) {
  HANDLE heap = HeapCreate(0, 0, 0);
  std::uint64_t blocks = heapfault::LiveBlocks();
  heapfault::FailFromNthAllocation(2);
  EXPECT_NE(HeapAlloc(heap, 0, 8), nullptr);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(HeapAlloc(heap, 0, 8), nullptr);
  EXPECT_EQ(HeapCreate(0, 0, 0), nullptr);
  EXPECT_EQ(heapfault::LiveBlocks(), blocks + 1);
  heapfault::FailNthAllocation(0);
  EXPECT_NE(HeapAlloc(heap, 0, 8), nullptr);
  HeapDestroy(heap);
}

}  // namespace

// Blocks of every size class and beyond, allocated and freed in random order across several
// heaps, each filled with its own pattern: no block may overlap another or lose its contents,
// and the counters follow every step.
TEST_F(Win32HeapTest, MixedSizesKeepTheirContentsThroughFreesAndReuse) {
  struct Held {
    HANDLE heap;
    unsigned char* block;
    std::size_t bytes;
    unsigned char pattern;
  };
  std::uint64_t seed = 15;
  auto next = [&seed] { return (seed = seed * 6364136223846793005ull + 1442695040888963407ull) >> 33; };
  const std::uint64_t blocks = heapfault::LiveBlocks(), heaps = heapfault::LiveHeaps();
  std::vector<HANDLE> handles;
  std::vector<Held> held;
  for (int round = 0; round < 3; ++round) {
    for (int h = 0; h < 3; ++h) handles.push_back(HeapCreate(0, 0, 0));
    for (int i = 0; i < 3000; ++i) {
      if (!held.empty() && next() % 3 == 0) {
        const std::size_t at = next() % held.size();
        const Held victim = held[at];
        ASSERT_TRUE(HoldsPattern(victim.block, victim.bytes, victim.pattern))
            << "a block of " << victim.bytes << " bytes";
        ASSERT_EQ(HeapFree(victim.heap, 0, victim.block), 1);
        held[at] = held.back();
        held.pop_back();
        continue;
      }
      const std::uint64_t kind = next() % 100;
      const std::size_t bytes = kind < 70 ? next() % 300 : kind < 97 ? next() % 70000
                                                                     : 2'000'000 + next() % 3'000'000;
      HANDLE heap = handles[handles.size() - 1 - next() % 3];
      auto* block = static_cast<unsigned char*>(HeapAlloc(heap, 0, bytes));
      ASSERT_NE(block, nullptr);
      const auto pattern = static_cast<unsigned char>(next());
      std::memset(block, pattern, bytes);
      held.push_back({heap, block, bytes, pattern});
    }
    EXPECT_EQ(heapfault::LiveBlocks(), blocks + held.size());
    // The oldest heaps go with their blocks; the memory comes back for the next round's heaps.
    for (int h = 0; h < 3; ++h) {
      HANDLE gone = handles.front();
      handles.erase(handles.begin());
      std::erase_if(held, [gone](const Held& b) { return b.heap == gone; });
      HeapDestroy(gone);
    }
    EXPECT_EQ(heapfault::LiveBlocks(), blocks + held.size());
  }
  for (const Held& b : held) ASSERT_TRUE(HoldsPattern(b.block, b.bytes, b.pattern)) << b.bytes;
  for (HANDLE heap : handles) HeapDestroy(heap);
  EXPECT_EQ(heapfault::LiveBlocks(), blocks);
  EXPECT_EQ(heapfault::LiveHeaps(), heaps);
}

// A freed block is handed out again for the next block of its size, and a destroyed heap's
// memory goes to the next heap, instead of fresh memory each time.
TEST_F(Win32HeapTest, FreedMemoryIsReused) {
  HANDLE heap = HeapCreate(0, 0, 0);
  void* first = HeapAlloc(heap, 0, 4096);
  ASSERT_EQ(HeapFree(heap, 0, first), 1);
  EXPECT_EQ(HeapAlloc(heap, 0, 4096), first);
  HeapDestroy(heap);
  HANDLE again = HeapCreate(0, 0, 0);
  EXPECT_EQ(HeapAlloc(again, 0, 4096), first) << "the arena of the destroyed heap";
  HeapDestroy(again);
}

}  // namespace platform_win32_heap_test
