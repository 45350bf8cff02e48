// Private heaps in the manner of the Win32 heap calls the raster core is written against.
// A heap can be destroyed with everything in it at once, single blocks can be freed, a failed
// allocation answers null (never an exception) and blocks are 16-byte aligned.
#pragma once

#include <cstddef>
#include <cstdint>

using HANDLE = void*;
using DWORD = std::uint32_t;
using SIZE_T = std::size_t;
using BOOL = int;

// A block whose bytes are all zero. Large blocks get it from memory that is zero already, so
// their pages stay untouched until used.
constexpr DWORD HEAP_ZERO_MEMORY = 0x00000008;

// Options are accepted for the callers' sake; of the flags only HEAP_ZERO_MEMORY means anything.
HANDLE HeapCreate(DWORD options, SIZE_T initialSize, SIZE_T maximumSize);
void* HeapAlloc(HANDLE heap, DWORD flags, SIZE_T bytes);
BOOL HeapFree(HANDLE heap, DWORD flags, void* block);
BOOL HeapDestroy(HANDLE heap);

namespace heapfault {

// Makes the n-th heap creation or allocation from now fail (1 = the very next one); 0 switches
// the injection off. Tests use it to drive every out-of-memory path.
void FailNthAllocation(std::uint64_t n);
// Makes every creation and allocation from the n-th on fail, until switched off with 0.
void FailFromNthAllocation(std::uint64_t n);
// Creations and allocations attempted since the last call to either switch (or process start).
std::uint64_t AttemptedAllocations();
// Heaps currently alive and blocks currently held, over all heaps: leak checks in tests.
std::uint64_t LiveHeaps();
std::uint64_t LiveBlocks();

}  // namespace heapfault
