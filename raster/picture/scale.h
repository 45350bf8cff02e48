// A new tiled picture scaled by a row factor and a column factor. Shrinking ORs source pixels
// (black wins), whole words at a time; enlarging maps run lists. Factors of exactly one half
// (on an even width) and exactly 2 take word and tile paths that give the same pixels. The
// result always has one row and one column more than the scaled size, which stay white.
#pragma once

#include <cstdint>

#include "raster/picture/tpicture.h"

// Factors are output size per source size. On success the source is freed unless keep is set;
// on failure the source stays with the caller, whatever keep says. Factors that are not positive
// and finite, or sizes beyond what a picture can have, are refused with error 9.
TPicture* ScaleTPicture(TPicture* picture, double rowFactor, double columnFactor, std::int32_t keep);
