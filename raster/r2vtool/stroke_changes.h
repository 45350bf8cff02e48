// Lines that leave their stroke for a neighbour close beside it, split so that each stroke gets
// its own line.
#pragma once

#include <vector>

#include "raster/picture/tpicture.h"
#include "raster/r2vtool/filled_shapes.h"

// Where ragged edges bridge the white between two close strokes (concentric arcs a few pixels
// apart, a double border), recognition may chain pieces of both into one straight line: it starts
// on one stroke and ends on the other, and erasing can take neither for it. Along each plain line
// the middle of the ink under it is read every pixel (the run nearest the centre-line, as wide as
// the pen and two pixels more; a bridge or a junction tells nothing). Where two straight fits of
// those middles, each over at least four pens and 20 px, step apart by more than half the pen and
// a pixel, and two runs of ink with white between them lie near the two fits there (two strokes
// side by side, not one stroke bending or jogging away), the line has changed stroke. Such a line
// is written as one line per stretch along its fit, when every stretch's ink is as wide as the
// line's pen (a pen wider than the thin strokes it reads is no one stroke's) and every piece lies
// on ink along nine tenths of it; the outer ends stay where they were (their joints stay closed),
// the crossing between stays as pixels. A line whose end runs over onto the neighbour for less
// than such a stretch, and that erasing would therefore take nothing for, is cut back to where
// its centre-line last lies on its own stroke (the ink under the rest drifting across it by no
// more than its pen), its direction kept: it then takes that stroke, and the crossing stays as
// pixels. `picture` is only read; records in 1/1024 px.
void r2vSplitLinesAtStrokeChanges(std::vector<R2vPrimitive>& primitives, const TPicture* picture);
