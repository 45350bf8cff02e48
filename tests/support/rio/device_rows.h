// Small pieces the tests of the plotter, printer and run-length formats share: pictures from run
// lists, byte strings, and packed rows (bit 7 first, 1 = black) turned back into pixels.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/picture_model.h"

using Bytes = std::vector<std::uint8_t>;

// One picture row per run list ({first, end} pairs, no end pair).
BitPicture PictureOfRuns(std::uint32_t columns, const std::vector<std::vector<std::int32_t>>& rows);

Bytes Concat(Bytes head, const Bytes& tail);
Bytes TextBytes(const std::string& text);

// Sets row y of the picture from packed bytes; pixels past the bytes given stay white.
void SetRowFromPacked(BitPicture& picture, std::uint32_t y, const Bytes& packed);
