// The chamfer distance transform of a frame: every black pixel gets 10 times its distance to the
// nearest white pixel, 10 per straight step and 14 per diagonal step, saturating at 32767 so
// that bit 15 stays free for the later stages' marks.
#pragma once

#include "raster/cr2vlib/frames.h"

// Fills every run's value array and answers the frame; when memory runs out the frame is freed
// and null answered after a level-6 report.
VrFrame* VrDistTransform(VrFrame* frame);
