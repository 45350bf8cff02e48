// The byte-table row reducer that shrinks packed rows: per-source-byte scaling tables built for
// one column mapping, and the constant tables that OR a byte's eight pixels down to 1 .. 8.
#pragma once

#include <array>
#include <cstdint>

#include "raster/picture/row_access.h"

// ByteReduceTables[w - 1][v]: byte v ORed down to w pixels, source pixel p (0 the most
// significant bit) going to result bit (7 - p) x w / 8; the result's leftmost pixel is bit w - 1.
extern const std::array<std::array<std::uint8_t, 256>, 8> ByteReduceTables;

// Builds the mapping of the source pixels first source .. last source onto the output pixels
// first output .. last output (a shrink; a widening mapping is built as one to one). The tables
// keep it until the next build and grow with the row. Answers 1, or 0 after reporting error 1
// under "BuildBitmapScaleTables" when they cannot grow.
int BuildBitmapScaleTables(std::int32_t firstSource, std::int32_t lastSource,
                           std::int32_t firstOutput, std::int32_t lastOutput);
// ORs the reduced bytes of the listed source words into the output row, which the caller has
// cleared and sized for the mapping's output pixels.
void ScaleDownBitmapString(const std::uint32_t* source, const ByteOffsetList* list,
                           std::uint32_t* output);
