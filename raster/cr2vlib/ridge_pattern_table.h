// The ridge pattern table of centre location: one bit for each of the 3^8 ways the eight
// neighbours of a pixel can be lower, equal or higher than it, set when the pixel lies on a ridge
// of the distance map. Built from the patterns of plateaus and slopes as they were tuned, not
// from a symmetric rule: a quarter turn of the neighbourhood changes the answer for 16 plateau
// patterns.
#pragma once

#include <cstdint>

constexpr int kRidgePatternBytes = 821;
constexpr int kRidgePatternCount = 6561;

// Fills the 821 entries (the low 8 bits of each used) into block and answers it.
std::uint16_t* VrCenterLocateTable(std::uint16_t* block);

// Whether the table in block marks pattern code.
inline bool RidgePatternMarks(const std::uint16_t* block, int code) {
  return (block[code / 8] >> (7 - code % 8)) & 1;
}
