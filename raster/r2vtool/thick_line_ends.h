// Thick lines running on to the end of their stroke's ink.
#pragma once

#include <vector>

#include "raster/picture/tpicture.h"
#include "raster/r2vtool/filled_shapes.h"

// Recognition may end a thick bar (four pens long or more) (a beam, a bar) well short of where its stroke ends: where
// the stroke ends on another, thinner one (a beam on a stem) the centre-line turns into the
// other stroke a pen or two before the corner. The stroke's end is then ink no entity stands
// for, and erasing takes it with the rest of the filled stroke. Where the stroke runs on beyond
// a line's end at its full width (the ink through the axis spans the pen but for a scan's
// ragged edge pixel and a pixel of rounding each side) and no other primitive lies over the
// point the line would end at, the line runs on until its round end reaches the last such
// reading. The picture is only read; records in 1/1024 px.
void r2vRunThickLinesToTheirInkEnds(std::vector<R2vPrimitive>& primitives, const TPicture* picture);
