// The integer nearest to the square root of |n|.
#pragma once

#include <cstdint>

std::int32_t RoundedSquareRoot(std::int32_t n);
