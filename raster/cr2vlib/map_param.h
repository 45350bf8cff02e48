// The process-wide map parameter set that every map run loads and reads back in pixels at the
// run's resolution.
#pragma once

#include "raster/cr2vlib/param_set.h"

// Value ids 0, 1, 3, 4, 5 and 7 are lengths, 2 and 6 integers; switch ids 2 to 5.
void set_mapparam_val(int id, double value);
void set_mapparam_bol(int id, int value);
void SetMapLineWidths(double w0, double w1, double w2, double w3, double w4, double w5, double w6,
                      double w7);
void SetMapParamUnits(char units);

int get_mapparam(int id, double resolution);
int GetMapParamSwitch(int id, double resolution);
// The eight widths in pixels; a non-zero flag is logged as an invalid id.
const int* GetMapLineWidths(int flag, double resolution);
// The next read converts again, at the resolution it is given.
void ResetMapParamPixels();
// length in the units at the resolution of the set's last conversion.
int MapLengthToPixels(double length, char units);

// The set itself, for the runs that read it whole.
const ParamSet& MapParamSetState();
