// Segment selection: the black stroke through or near a seed point, walked from there in both
// directions one cross-section run at a time. The walk turns with the stroke at bends, and stops
// at the stroke's ends, where two or more long strokes meet, where the stroke swells on both
// sides, at pixels it selected already and at the window's edge. Every walked run is set black
// in the target; the source is only read.
#pragma once

#include <cstdint>

#include "raster/picture/tpicture.h"
#include "raster/select/pixel_window.h"

// Pictures without a resolution are walked as if scanned at this many dots per inch.
constexpr std::int32_t kSegmentDefaultDpi = 200;

// 1 when a stroke was traced; 0 when the seed lies outside the window (its right column counts
// as outside), no black pixel lies near it, or memory ran out (runs already written stay).
int SelectSegmentTPicture(TPicture* source, TPicture* target, PixelWindow window,
                          std::int32_t seedColumn, std::int32_t seedRow);
