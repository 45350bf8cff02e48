// The vector-to-raster command's core: the user's entities (or, once after JBURN, every entity
// of the drawing) burnt into the active image, or in selection mode the raster pixels under
// their strokes selected.
#pragma once

// 1 asks the next rasterization to take every entity of the drawing without asking (JBURN sets
// it); the rasterization clears it.
extern int BurnAllEntities;

// Mode 0 image mode, 2 selection mode (the caller has put the engine into cut selection).
// Answers 1 when the walk ran (also when some entities failed), 0 when refused or cancelled.
int RasterizeEntities(int mode);
