// Ragged edges smoothed before the characters are found: text whose edge pixels were flipped at
// random (a poor scan, a copy of a copy) falls apart into pieces and grows into its neighbours.
#pragma once

#include "raster/picture/tpicture.h"

// Smooths the black edges of the picture in place when they are plainly ragged: a white pixel
// with at least three black pixels beside it (of four), or with black on both sides of it along
// a row or a column (a stroke cut by one pixel), is filled; then a black pixel with at most one
// black pixel beside it is cleared. A fill that would join two black components of a letter's
// size whose boxes lie apart is left out: it bridges two letters standing close, not a stroke
// cut in two (a stem cut off where it meets an arch looks the same and stays cut). Clean edges
// are left alone: they have next to no such notches, while flipped edges have one for about
// every eight edge pixels.
// 1, or 0 when memory runs out (the picture may then be partly smoothed); smoothed, when given,
// tells whether the edges measured ragged and were smoothed.
int textSmoothRaggedEdges(TPicture* picture, bool* smoothed = nullptr);
