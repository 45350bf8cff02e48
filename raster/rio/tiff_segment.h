// Rows of one coded TIFF segment (a strip, or a tile of a tile column): uncompressed, PackBits,
// CCITT modified Huffman, Group 3 one-dimensional and Group 4 data, decoded into run lists at
// the column's width. Every segment starts its decoder afresh.
#pragma once

#include <cstdint>

#include "raster/rio/stream.h"
#include "raster/rio/tiff_state.h"

// Row buffers and decoders for `count` columns of `width` pixels; -3 when memory runs out.
int TiffMakeColumnReaders(TiffState* state, std::int32_t count, std::int32_t width);
void TiffFreeColumnReaders(TiffState* state);

// Restarts the column's decoder for a segment of `rows` rows and `bytes` bytes that starts at the
// Stream's next byte (the caller has positioned it).
void TiffStartSegment(const TiffState* state, TiffColumnReader* column, std::int32_t rows,
                      std::uint32_t bytes);

// Decodes the column's next row into its `row`, against its `reference` (an empty row at the
// segment's first row). Answers 0, -1 at an end-of-page code, or the decoder's failure.
int TiffDecodeColumnRow(TiffState* state, TiffColumnReader* column, Stream* stream);

// Makes the row just decoded the column's reference row.
void TiffSwapColumnRows(TiffColumnReader* column);
