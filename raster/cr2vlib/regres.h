// The exact moment sums of the pixels behind a line, arc or circle record. Sums of x and y are
// 32 bits wide, second moments 48 bits, third moments 64 bits and fourth moments 80 bits; every
// field wraps only at its own width.
#pragma once

#include <cstdint>

struct RegresWide80 {
  std::uint64_t low;
  std::uint16_t high;
};

struct regres {
  std::uint32_t n;
  std::uint32_t sum_x, sum_y;
  std::uint64_t sum_xx, sum_yy, sum_xy;                 // 48-bit fields
  std::uint64_t sum_xxx, sum_yyy, sum_xxy, sum_xyy;     // 64-bit fields
  RegresWide80 sum_xxxx, sum_yyyy, sum_xxyy;            // 80-bit fields
};
