// How the results of a raster-to-vector run leave it: one entity callback call per finished
// primitive, and progress from 0 to 100 through the one process-wide progress callback.
#pragma once

// (kind, the primitive's data) -> ignored. The basic kind is kind & 15, 16 is added for a member
// of a recognised line style and 256 for a member of a recognised hatch. Kinds 1 to 4 carry
// 32-bit integers in 1/1024 pixel; kind 5 carries doubles: the width in 1/1024 pixel, the point
// count n and the n points {x, y} in pixels. The callback may change the data it is given.
using R2vEntityCallback = int (*)(int kind, void* data);

// Percent done.
using R2vProgressCallback = void (*)(int percent);

// Stores the callback for every later run; null: no progress.
void rastSetR2vProgressCallback(R2vProgressCallback callback);
// The stored callback, so that a caller that silences a run can put it back.
R2vProgressCallback rastGetR2vProgressCallback();
