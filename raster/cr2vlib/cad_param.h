// The CAD twin of the map parameter set, read by the file variant of the CAD recognition only;
// nothing sets its values.
#pragma once

#include "raster/cr2vlib/param_set.h"

// Ids 0 to 7: the pixel values of the set's slots.
int get_param(int id, double resolution);
// Ids 0 to 6.
int GetCadParamSwitch(int id, double resolution);
const int* GetCadLineWidths(int flag, double resolution);
int CadLengthToPixels(double length, char units);
