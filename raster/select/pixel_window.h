// The window of every selection backend: columns and rows of the source picture, every bound
// inclusive.
#pragma once

#include <cstdint>

struct PixelWindow {
  std::int32_t left;
  std::int32_t top;
  std::int32_t right;
  std::int32_t bottom;
};
