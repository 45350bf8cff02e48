// The private heap stand-in: whole-heap release, single frees, alignment, null on failure and
// the fault injection the other tests rely on.
#include "platform/heap/win32_heap.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

class Win32HeapTest : public ::testing::Test {
 protected:
  void TearDown() override { heapfault::FailNthAllocation(0); }
};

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
