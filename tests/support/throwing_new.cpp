#include "tests/support/throwing_new.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<std::uint64_t> throwAt{0};
std::atomic<std::uint64_t> counted{0};

}  // namespace

namespace throwingnew {

void ThrowAtNthNew(std::uint64_t n) {
  counted = 0;
  throwAt = n;
}

std::uint64_t CountedNews() { return counted; }

}  // namespace throwingnew

void* operator new(std::size_t size) {
  const std::uint64_t n = ++counted;
  if (throwAt != 0 && n == throwAt) throw std::bad_alloc();
  if (void* block = std::malloc(size == 0 ? 1 : size)) return block;
  throw std::bad_alloc();
}

void* operator new[](std::size_t size) { return ::operator new(size); }

void operator delete(void* block) noexcept { std::free(block); }
void operator delete[](void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }
void operator delete[](void* block, std::size_t) noexcept { std::free(block); }
