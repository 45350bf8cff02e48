// The fuzz entry of the raster-to-vector runs: a byte string decoded into a small bilevel picture
// (as the vectorisers' entry decodes it) and converted by the CAD run and the map run.
#pragma once

#include <cstddef>
#include <cstdint>

// 0 when both runs answered 0, 20, 24 or 27, every coordinate they handed out lies inside the
// picture and the error handlers found at entry are in place afterwards; else 1.
int R2vRunsInput(const std::uint8_t* data, std::size_t size);
