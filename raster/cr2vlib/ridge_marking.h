// Centre location: marks the pixels on the ridges of a frame's distance map (bit 15 of a value)
// and connects them into centre lines, leaving the distance only on the marked pixels.
#pragma once

#include "raster/cr2vlib/frames.h"

constexpr int kCentreMark = 0x8000;

// Marks each pixel whose pattern of lower, equal and higher neighbours the ridge table marks.
// Answers the frame; when memory runs out the frame is freed and null answered after a level-6
// report.
VrFrame* VrCenterLocate(VrFrame* frame);
// Climbs from every marked pixel that is not a local maximum to its highest neighbours, in a
// forward and a backward pass, drops isolated marks of distance 10, then keeps the distance of the
// marked pixels (mark removed) and sets the others to 0; runs left without a marked pixel lose
// their value array. Answers the frame, or null as VrCenterLocate.
VrFrame* vrConnect(VrFrame* frame);
