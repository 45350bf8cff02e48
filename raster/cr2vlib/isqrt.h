// The rounded integer square root shared by the fits and the geometry of the vector passes.
#pragma once

#include <cstdint>

// sqrt(a) rounded to the nearest integer, halves up.
std::uint32_t V_Isqrt(std::uint32_t a);
