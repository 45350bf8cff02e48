// The program's allocation operator, replaced in every test program that uses this: it can be
// made to throw std::bad_alloc at the n-th allocation from now, so that every place where a
// standard container (or anything else allocating with new) runs out of memory can be driven.
#pragma once

#include <cstdint>

namespace throwingnew {

// Makes the n-th allocation by new from now throw std::bad_alloc (1 = the very next one); 0
// switches the injection off. Allocations are counted from this call on.
void ThrowAtNthNew(std::uint64_t n);
// Allocations by new since the last ThrowAtNthNew.
std::uint64_t CountedNews();

// The n-th allocation by new throws while the object lives.
class ScopedThrowAtNthNew {
 public:
  explicit ScopedThrowAtNthNew(std::uint64_t n) { ThrowAtNthNew(n); }
  ~ScopedThrowAtNthNew() { ThrowAtNthNew(0); }
  ScopedThrowAtNthNew(const ScopedThrowAtNthNew&) = delete;
  ScopedThrowAtNthNew& operator=(const ScopedThrowAtNthNew&) = delete;
};

}  // namespace throwingnew
