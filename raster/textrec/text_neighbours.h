// The characters around each character: its word and the next, in which a turned line is told
// from a glyph that reads nearly as well turned about.
#pragma once

#include <cstdint>
#include <vector>

#include "raster/textrec/text_characters.h"

// For each box, the indices of the boxes (itself included, in order of their left edges) that
// lie within three times the larger of the two boxes' sizes on both axes.
std::vector<std::vector<std::uint32_t>> textNeighbours(const std::vector<TextBox>& boxes);
