// Dashes that are no dashed line: the stems of figures stacked in a table's column.
#pragma once

#include "raster/picture/tpicture.h"
#include "raster/r2vtool/centre_lines.h"

// Whether most of the ink stretches along the straight centre-line (what a line style takes for
// its dashes) have, near one of their ends, ink reaching out beside the stroke farther than its
// pen: a flag, a foot or a bar that meets each stem of a stacked figure, where the dashes of a
// dashed line stand alone. `pen` in pixels; the picture is only read.
bool r2vDashesAreStems(const TPicture* picture, const R2vCentreLine& path, double pen);
