#include "raster/picture/mask_tables.h"

#include <array>

namespace {

// Masks are first made in register order (bit 31 = pixel 0), then stored in tile-word order.
constexpr std::uint32_t RegisterRun(std::uint32_t offset, std::uint32_t length) {
  if (length == 0) return 0;
  std::uint64_t ones = (std::uint64_t(1) << length) - 1;
  return std::uint32_t(ones << (32 - offset - length));
}

constexpr std::uint32_t ToTileWord(std::uint32_t registerWord) { return __builtin_bswap32(registerWord); }

constexpr std::array<std::uint32_t, 33> MakeFromColumn() {
  std::array<std::uint32_t, 33> table{};
  for (std::uint32_t i = 0; i <= 32; ++i) table[i] = ToTileWord(RegisterRun(i, 32 - i));
  return table;
}

constexpr std::array<std::uint32_t, 32> MakePixel() {
  std::array<std::uint32_t, 32> table{};
  for (std::uint32_t i = 0; i < 32; ++i) table[i] = ToTileWord(RegisterRun(i, 1));
  return table;
}

// Run masks counted from the front, clear masks counted back from the last word; the 529 valid
// (offset, length) pairs of each fill the 1058 words exactly.
constexpr std::array<std::uint32_t, 1058> MakeRunAndClear() {
  std::array<std::uint32_t, 1058> table{};
  auto put = [&table](std::uint32_t offset, std::uint32_t length) {
    std::uint32_t run = ToTileWord(RegisterRun(offset, length));
    table[32 * offset + length] = run;
    table[1057 - (32 * offset + length)] = ~run;
  };
  put(0, 0);
  for (std::uint32_t offset = 0; offset < 32; ++offset)
    for (std::uint32_t length = 1; length <= 32 - offset; ++length) put(offset, length);
  return table;
}

constexpr std::array<std::uint8_t, 256> MakeBitReverse() {
  std::array<std::uint8_t, 256> table{};
  for (std::uint32_t b = 0; b < 256; ++b) {
    std::uint32_t r = 0;
    for (std::uint32_t i = 0; i < 8; ++i) r |= ((b >> i) & 1u) << (7 - i);
    table[b] = std::uint8_t(r);
  }
  return table;
}

}  // namespace

constexpr std::array<std::uint32_t, 33> FromColumnMaskTable = MakeFromColumn();
constexpr std::array<std::uint32_t, 32> PixelMaskTable = MakePixel();
constexpr std::array<std::uint32_t, 1058> RunAndClearMaskTable = MakeRunAndClear();
constexpr std::array<std::uint8_t, 256> BitReverseTable = MakeBitReverse();
