// Object lifting: takes one 8-connected black object out of a picture, starting from seed points,
// and moves its runs into a second picture, into a run raster, or nowhere.
#pragma once

#include <cstdint>

#include "raster/cr2vlib/vr_raster.h"
#include "raster/picture/tpicture.h"

// Inclusive bounds.
struct PickWindow {
  std::int32_t firstColumn, firstRow, lastColumn, lastRow;
};

struct PickSeedPoint {
  std::int32_t column, row;
};

struct PickSeeds {
  PickWindow window;  // not read
  std::int32_t count;
  const PickSeedPoint* points;
};

// Clears every run of the object inside the window from the source, starting at each seed that
// lies inside the window (a run touches a span, and is taken, when it overlaps it or meets it at
// a corner). Each run taken is set in the destination when there is one and added to the raster
// (column, row - rowOffset, length) when there is one. With restore set and a raster, the
// raster's runs are painted back into the source at the end, leaving it as it was. Answers 1; 0
// when memory runs out or a run is refused, after which a destination's content is ORed back
// into the source (the destination ends white).
int PickAndMoveObject(TPicture* source, TPicture* destination, const PickWindow* window,
                      const PickSeeds* seeds, VrRaster* raster, int rowOffset, int restore);
// Frees the work state kept between calls: the span pool and the two run lists, which live in
// the scratch heap and must go before it does.
void FreePickPool();
