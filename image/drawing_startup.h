// The raster side's start for each drawing that is loaded.
#pragma once

// 1 once the once-per-process part of the drawing start has run.
extern int RasterStartupDone;

// Once per process: the start-up units remembered, the raster defaults reset and the dialog file
// loaded. For every drawing: every image closed and the active image forgotten, then the images a
// sibling viewer handed over attached, or else the drawing's own image from its folder when the
// configuration asks for it. 0 only when that folder attachment failed. The run flag of the
// callers is not needed.
int InitDrawingRasterState(int runFlag);
