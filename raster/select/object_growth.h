// Connected object growth: moves one connected object of a bilevel picture (the source) into a
// second picture of the same size (the target). Every pixel of the object is painted with the
// opposite colour in the source and set black in the target, whichever colour was followed.
// Objects are 8-connected and cut at the window's edges.
#pragma once

#include <cstdint>

#include "raster/picture/tpicture.h"
#include "raster/select/pixel_window.h"

struct SeedPoint {
  std::int32_t column;
  std::int32_t row;
};

// Points processed in list order.
struct SeedList {
  std::int32_t count;
  SeedPoint* points;
};

// Grows, for each seed inside the window on a pixel of the colour (1 black, 0 white), the object
// through it. Answers 1 when every seed was handled (also when none met the colour), 0 when
// memory ran out; the source is then as it was.
int SelectObjectTPicture(TPicture* source, TPicture* target, PixelWindow window,
                         std::int32_t colour, const SeedList* seeds);

// Selects every object of the colour that the polyline (its vertices in order) crosses inside
// the window; the pixels under the polyline that do not have the colour are not selected. The
// target's previous content is discarded. Answers 1 when the target then holds a black pixel.
int SelectObjectPolyLinesTPicture(TPicture* source, TPicture* target, PixelWindow window,
                                  std::int32_t colour, const SeedList* polyline);
