// The fuzz entry of the page deskew: a small picture and its resolution decoded from any bytes.
// Shared by the libFuzzer target and the test that replays its corpus.
#pragma once

#include <cstddef>
#include <cstdint>

// Bytes 0-3 are the resolution (a float as stored, any value), byte 4 the rows and byte 5 the
// columns (1 to 128 each), then the pixels one bit each, row by row (white past the end).
// 0 when the deskew answers null with angle 0 or a picture of the same size, else 1.
int DeskewPictureInput(const std::uint8_t* data, std::size_t size);
