#include "raster/picture/bitmap_string.h"

#include <algorithm>

#include "raster/picture/block_pool.h"
#include "raster/picture/mask_tables.h"
#include "raster/picture/tile_kernels.h"
#include "raster/picture/rast_error.h"
#include "raster/picture/scratch_heap.h"

std::int32_t BitmapStringWords(std::int32_t n) { return n / 32 + (n % 32 != 0 ? 1 : 0); }

std::uint32_t* AllocBitmapString(std::uint32_t words) {
  // A zero-word row still gets a block, so that null always means failure.
  void* block = ScratchAllocZeroed(std::max<std::uint32_t>(words, 1), sizeof(std::uint32_t));
  if (block == nullptr) {
    RastFail(1, "AllocBitmapString");
    return nullptr;
  }
  return static_cast<std::uint32_t*>(block);
}

int FreeBitmapString(std::uint32_t* string) {
  if (string == nullptr || RastScratchHeap == nullptr) return 0;
  return HeapFree(RastScratchHeap, 0, string);
}

void FillBitmapString(std::uint32_t* words, std::int32_t n, std::int32_t value) {
  if (n > 0) std::fill(words, words + n, std::uint32_t(value));
}

void CopyBitmapString(const std::uint32_t* source, std::uint32_t* destination, std::int32_t n) {
  if (n > 0) std::copy(source, source + n, destination);
}

void OrBitmapString(std::uint32_t* destination, const std::uint32_t* source, std::int32_t n) {
  for (std::int32_t k = 0; k < n; ++k) destination[k] |= source[k];
}

void ShiftBitmapString(std::uint32_t* string, std::int32_t n, std::int16_t k) {
  if (k < 0)
    ShiftLeftBitmapString(string, n, -k);
  else if (k > 0)
    ShiftRightBitmapString(string, n, k);
}

// Both shifts work on the byte-reversed words, in which pixel order and bit significance agree.
void ShiftLeftBitmapString(std::uint32_t* string, std::int32_t n, std::int32_t k) {
  if (k <= 0 || k > 31) return;
  for (std::int32_t i = 0; i < n; ++i) {
    const std::uint32_t next = i + 1 < n ? SwapBytes32(string[i + 1]) : 0;
    const std::uint32_t word = string[i];
    if (word == 0 && next == 0) continue;
    string[i] = SwapBytes32((SwapBytes32(word) << k) | (next >> (32 - k)));
  }
}

void ShiftRightBitmapString(std::uint32_t* string, std::int32_t n, std::int32_t k) {
  if (k <= 0 || k > 31) return;
  for (std::int32_t i = n - 1; i >= 0; --i) {
    const std::uint32_t previous = i > 0 ? SwapBytes32(string[i - 1]) : 0;
    const std::uint32_t word = string[i];
    if (word == 0 && previous == 0) continue;
    string[i] = SwapBytes32((SwapBytes32(word) >> k) | (previous << (32 - k)));
  }
}

void SlineToBitmapString(std::uint32_t* string, const std::int32_t* runs, std::int32_t colour) {
  const bool black = colour == 1;
  auto apply = [&](std::uint32_t& word, std::uint32_t mask) {
    if (black)
      word |= mask;
    else
      word &= ~mask;
  };
  for (; runs[0] >= 0; runs += 2) {
    const std::int32_t first = runs[0];
    std::int64_t length = std::int64_t(runs[1]) - first;
    if (length <= 0) continue;
    const std::uint32_t offset = std::uint32_t(first) % 32;
    std::uint32_t* word = &string[first / 32];
    if (length <= 32 - offset) {
      apply(*word, FromColumnMaskTable[offset] & ~FromColumnMaskTable[offset + length]);
      continue;
    }
    apply(*word++, FromColumnMaskTable[offset]);
    length -= 32 - offset;
    for (; length >= 32; length -= 32) apply(*word++, 0xFFFFFFFFu);
    if (length > 0) apply(*word, ~FromColumnMaskTable[length]);
  }
}

void BitmapStringToSline(const std::uint32_t* string, std::int32_t* runs, std::uint32_t firstBit,
                         std::uint32_t lastBit) {
  bool open = false;
  const std::uint64_t firstWord = firstBit / 32, lastWord = lastBit / 32;
  for (std::uint64_t w = firstWord; w <= lastWord && firstBit <= lastBit; ++w) {
    std::uint32_t word = string[w];
    if (w == firstWord) word &= FromColumnMaskTable[firstBit % 32];
    if (w == lastWord) word &= ~FromColumnMaskTable[lastBit % 32 + 1];
    // In register order pixel 0 is the top bit; a set bit of the transitions is a pixel that
    // differs from the one before it (the pixel before the word counts as the open state).
    const std::uint32_t pixels = SwapBytes32(word);
    std::uint32_t transitions = pixels ^ ((pixels >> 1) | (open ? 0x80000000u : 0u));
    const std::int64_t base = std::int64_t(w) * 32;
    while (transitions != 0) {
      const int i = __builtin_clz(transitions);
      *runs++ = std::int32_t(base + i);
      open = !open;
      transitions &= ~(0x80000000u >> i);
    }
  }
  if (open) *runs++ = std::int32_t(std::int64_t(lastBit) + 1);
  runs[0] = -1;
  runs[1] = -1;
}
