// Format id 31: a header of 256-byte blocks, the first beginning 08 00 or 08 09 (little-endian
// page size, a negative resolution, the data's position and its coding), then the page either as
// Group 4 coding stored least significant bit first (coding 24) or as rows of byte runs
// (coding 9, read only). The writer always writes Group 4.
#pragma once

#include <cstdint>

#include "raster/rio/driver_table.h"
#include "raster/rio/stream.h"

extern const RasterFormatDriver rioBlockHeaderDriver;

// The byte-run coder the writer holds for rows of coding 9, which it never selects: PackBits
// groups, a header n of 0 to 127 followed by n + 1 literal bytes, or a header 1 - k followed by
// one byte repeated k times for runs of 3 to 128 equal bytes. The reader's coding 9 is another
// byte-run code and does not read these back. Write failures show in the Stream's ok flag.
void rioPackBitsRow(Stream* stream, const std::uint8_t* bytes, std::int32_t count);
// The literal groups of `count` bytes, 128 bytes at most in each.
void rioPackBitsLiterals(Stream* stream, const std::uint8_t* bytes, std::int32_t count);
