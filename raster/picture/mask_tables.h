// Tile-word mask tables shared by the picture, drawing, packed-row and raster file code. All
// masks are tile words in memory bit order (pixel x = byte x / 8, bit 7 - x mod 8).
#pragma once

#include <array>
#include <cstdint>

// Entry i (0 .. 32): pixels i .. 31 set.
extern const std::array<std::uint32_t, 33> FromColumnMaskTable;
// Entry i: pixel i alone.
extern const std::array<std::uint32_t, 32> PixelMaskTable;
// Run masks and clear masks in one array of 1058 words; see RunMask and ClearMask.
extern const std::array<std::uint32_t, 1058> RunAndClearMaskTable;
// Entry b: b with its 8 bits reversed.
extern const std::array<std::uint8_t, 256> BitReverseTable;

// Pixels offset .. offset + length - 1 set (offset 0 .. 31, length 1 .. 32 - offset, or 0, 0).
inline std::uint32_t RunMask(std::uint32_t offset, std::uint32_t length) {
  return RunAndClearMaskTable[32 * offset + length];
}
// All pixels but offset .. offset + length - 1, for the same pairs.
inline std::uint32_t ClearMask(std::uint32_t offset, std::uint32_t length) {
  return RunAndClearMaskTable[1057 - (32 * offset + length)];
}
