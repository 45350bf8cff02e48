// Components in a window: the connected objects of one colour around a window of a picture that
// pass a size test and lie wholly inside the window, set black in a target of the same size. The
// source is only read. Objects are 8-connected; sizes are bounding-box extents minus one (a
// single pixel measures 0 x 0).
#pragma once

#include <cstdint>

#include "raster/picture/tpicture.h"
#include "raster/select/pixel_window.h"

// Speckles: components of the colour (1 black, 0 white) whose width and height both lie in
// 0 .. size and whose box lies inside the window, which for this test stops 5 short of the
// picture's right and bottom edges. Answers 1 when at least one was selected.
int SelectSpecklesTPicture(TPicture* source, TPicture* target, PixelWindow window,
                           std::int32_t colour, std::int32_t size);

// Window objects: components whose larger side lies in minimum .. maximum (outside flag 0) or
// outside that range (outside flag 1), with the same position test as the speckles. Answers 1
// when at least one was selected.
int SelectWindowObjectsTPicture(TPicture* source, TPicture* target, PixelWindow window,
                                std::int32_t colour, std::int32_t minimum, std::int32_t maximum,
                                std::int32_t outsideFlag);
