// Merging one raster layer into another, called by the application directly.
#pragma once

#include <cstdint>

// Layer a's image := a OR b; b is unchanged. 0 done; 20 when either layer or its image is
// missing; 24 when the two images differ in size or resolution (nothing done); 27 when the
// merge failed.
std::int32_t MergeRasterLayers(std::int32_t a, std::int32_t b);
