#include "raster/rastedit/redit_state.h"

// Constant-initialised, so that every other static object may use it.
constinit RasterEditState RasterEditEngine;
