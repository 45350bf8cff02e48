#include "raster/cr2vlib/identity_passes.h"
