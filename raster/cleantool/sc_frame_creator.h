// Frames for the cleaning library: one object lifted out of a page becomes a frame, and the page
// keeps its pixels.
#pragma once

#include "raster/cr2vlib/frames.h"
#include "raster/picture/tpicture.h"

// The frame of the object that contains the seed (seedColumn, firstRow), searched inside the box
// (inclusive); its pixel count is the tag and its bounds the box. The picture is left as it was.
// Null when memory runs out or the object cannot be lifted (after a level-6 report).
VrFrame* scFrameCreator(TPicture* picture, int firstColumn, int firstRow, int lastColumn,
                        int lastRow, int tag, int seedColumn);
