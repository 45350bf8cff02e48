// Thinning: erodes the band of centre-line pixels a frame holds after centre location to a
// skeleton one pixel wide that stays 8-connected, keeps its end points and never loses the last
// pixel of a piece (sequential border-pixel removal with the 8-connectivity number).
#pragma once

#include "raster/cr2vlib/frames.h"

// Thins in place and answers the frame: skeleton pixels keep their positive distance, every other
// pixel is 0 and runs without a skeleton pixel lose their value array. When memory runs out the
// frame is freed and null answered after a level-6 report.
VrFrame* VrThinning(VrFrame* frame);

// The 8-connectivity number of a neighbourhood N0..N7 (east, then counter-clockwise): how many
// of N0, N2, N4, N6 are absent while one of the two neighbours that follow it is present.
int ThinConnectivity(const bool present[8]);
// Whether a pixel with the neighbour values N0..N7 (negative while marked for removal in this
// pass) must go: a border pixel whose removal keeps its piece 8-connected and that is neither an
// end point nor the last pixel of its piece, nor the cut that the removal of its north or west
// neighbour in this pass would make.
bool ThinRemovable(const int n[8]);
