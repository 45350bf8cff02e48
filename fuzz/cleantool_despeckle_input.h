// The fuzz entry of the page cleaning: a small picture, its resolution and a cleaning mode decoded
// from any bytes. Shared by the libFuzzer target and the test that replays its corpus.
#pragma once

#include <cstddef>
#include <cstdint>

// Bytes 0-3 are the resolution (a float as stored, any value), byte 4 the rows and byte 5 the
// columns (1 to 192 each), byte 6 the mode (its low five bits), then the pixels one bit each, row
// by row (white past the end). 1 when a cleaning without deskew added a black pixel, else 0.
int DespecklePictureInput(const std::uint8_t* data, std::size_t size);
