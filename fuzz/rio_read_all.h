// The fuzz entry for raster input: opens any byte string with format detection and reads every
// row of the page. Shared by the libFuzzer target and the test that replays its corpus.
#pragma once

#include <cstddef>
#include <cstdint>

// 0 when every delivered row was well formed (ascending runs inside the page), else 1.
int RioReadAll(const std::uint8_t* data, std::size_t size);
#include "raster/rio/rcb.h"

// The same with the format named (0 detects), for readers that detection never picks, and the
// page callback the reader is given (null for none).
int RioReadAllAs(const std::uint8_t* data, std::size_t size, int format,
                 RioInputPageCallback pageCallback = nullptr);
