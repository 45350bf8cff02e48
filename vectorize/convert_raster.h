// The driver of the conversion commands: the user selects raster objects, gives the settings in
// the conversion dialog or on the command line, and the engine converts the selection; the
// primitives become drawing entities (mode 0, and mode 2 for the edges of black areas) or, in a
// smoothing run (mode 1), are collected to be drawn back into the raster.
#pragma once

// 1 when the run succeeded; 0 for no image, a cancelled selection, dialog or question, or a
// failed run (reported).
int ConvertRasterToVectors(int mode);
