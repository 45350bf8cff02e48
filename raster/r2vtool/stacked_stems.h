// Dashes that are no dashed line: the stems of figures stacked in a table's column.
#pragma once

#include <vector>

#include "raster/picture/tpicture.h"
#include "raster/r2vtool/centre_lines.h"

struct R2vSpan {
  double from, to;  // pixels along a line from its start
};

struct R2vStems {
  bool stems = false;
  // The stems, in order along the line: its own ink (strokes crossing it left out), joined across
  // a scan's cuts.
  std::vector<R2vSpan> spans;
};

// Whether the line's ink is the stems of figures stacked in a column, and where they stand: most
// of its own ink stretches along the straight centre-line (what a line style takes for its
// dashes) have, near one of their ends, ink reaching out beside the stroke farther than its own
// ink: a flag, a foot or a bar that meets each stem of a stacked figure, where the dashes of a
// dashed line stand alone. No spans where it is not. `pen` in pixels; the picture is only read.
R2vStems r2vReadStems(const TPicture* picture, const R2vCentreLine& path, double pen);
