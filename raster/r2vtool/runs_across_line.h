// The black run across a line through each pixel along its axis: where the ink of a line's
// stroke lies, read a pixel at a time across it.
#pragma once

#include <vector>

#include "raster/picture/tpicture.h"
#include "raster/r2vtool/r2v_point.h"

// At a step along the line where the pixel nearest its axis is ink: how many whole steps across
// (along n, u turned a quarter to the left) the black run through it reaches either way.
struct R2vRunAcross {
  int low, high;  // low <= 0 <= high
};

// For t = 0, 1, .. up to `length` along the line from a in the unit direction u, where the pixel
// nearest a + u t is ink: the steps s = -1, -2, .. while the pixel nearest a + u t + n s is ink
// and s stays above -most - 1, and the same upwards, into `runs`, in order of t. Pixel centres
// stand on whole coordinates, halves round away from zero, nothing outside the picture is ink.
void r2vRunsAcrossLine(const TPicture* picture, R2vPoint a, R2vPoint u, double length,
                       double most, std::vector<R2vRunAcross>& runs);

// The same, every pixel placed from a + u t + n s as the point is computed: the plain form, for
// lines of any slant. (The pixel nearest a point lies in the picture exactly where the point
// lies more than half a pixel inside its outer pixel centres.)
void r2vRunsAcrossSlantedLine(const TPicture* picture, R2vPoint a, R2vPoint u, double length,
                              double most, std::vector<R2vRunAcross>& runs);

// For t = 0, 1, .. up to `length` along the line from a in the unit direction u, whether the
// pixel nearest a + u t + n `offset` (n as above) is ink, one entry a step, into `ink`; a level
// or upright line's coordinate across rounded once.
void r2vInkBesideLine(const TPicture* picture, R2vPoint a, R2vPoint u, double length,
                      double offset, std::vector<char>& ink);
