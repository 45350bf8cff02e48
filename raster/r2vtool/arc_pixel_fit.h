// The circles of a CAD run's arcs fitted again to the picture's pixels before they are handed out.
#pragma once

#include "raster/cr2vlib/database_handle.h"
#include "raster/picture/tpicture.h"

// Pixels of sagitta that make a bend an arc: a straighter stroke is taken as a line, both where
// straight pieces are bent to arcs and where a chord is moved onto its curved stroke.
inline constexpr double kR2vLeastSagitta = 0.6;

// Every arc of the database takes the circle that fits the black pixels of its own band best
// (the least squares of their distances from it), where that circle still passes through the
// arc's two ends. A single straight piece whose pixels lie clearly closer to a circle through
// its ends than to a line becomes such an arc. Records in 1/1024 pixel of the picture's grid;
// the picture is only read.
void r2vFitArcsToPixels(VrDatabaseHandle* handle, TPicture* picture);
