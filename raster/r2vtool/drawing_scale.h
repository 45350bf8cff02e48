// The measure a rule is stated in. A rule that judges a size of the drawing (a box's side, the
// reach of a leader's dot, a wave's side, the stretch a scanner's wobble bends a line over) is
// stated in inches and read at the picture's resolution, so that the same sheet converts alike at
// every resolution; one that judges a stroke is stated in its pens; one that judges a pixel (a
// rounding, a ragged edge, the readings a fit needs) stays in pixels.
#pragma once

#include "raster/cr2vlib/resolution_guard.h"
#include "raster/picture/tpicture.h"

// The pixels of the picture that `inches` of the drawing span, at the resolution the picture
// records (the recognition's default where it records none, as the run itself assumes).
inline double r2vPixelsOfInches(const TPicture* picture, double inches) {
  return inches * GuardedResolution(picture != nullptr ? double(picture->rowDpi) : 0.0);
}
