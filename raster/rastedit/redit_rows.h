// Rows of the working image as packed words, the control-point warp, and the two measurements:
// the width of a raster line and the size of a segment.
#pragma once

#include <cstddef>
#include <cstdint>

int ReditReadRowWords(void* handle);
int ReditWriteRowWords(void* handle);
// Rows firstRow .. firstRow + rows - 1 of the working image, all in one tile row, given as rows
// of wordsPerRow packed words (at least the image's words per row) one after the other: what code
// 102 writes row by row, written a tile at once, for copying a whole picture in. Not a code of
// its own; it answers as code 102 does, with the last error cleared first as RasterEdit does.
int ReditWriteBandWords(std::int32_t firstRow, std::int32_t rows, const std::uint32_t* words,
                        std::size_t wordsPerRow);
int ReditWarp(void* handle);
int ReditWidth(void* handle);
int ReditSpeckleSize(void* handle);
