// The conversion settings asked on the command line, and the pick actions that the conversion
// dialog ends with (measuring a width, picking reference or grid directions, the gap jump).
#pragma once

// Asks every setting of the mode (0 conversion, 1 smoothing, 2 edges); the line width (drawing
// units) comes in and goes back. 1 when every question was answered, 0 on cancel.
int InputConversionOptions(int mode, double* lineWidth);
// Action 16 measure a box, 32 reference directions, 48 measure a raster line, 64 grid
// directions, 80 the gap jump. 2: show the dialog again; 1: the gap jump was picked; 0: not a pick
// action; -1: cancelled.
int RunConversionPick(int action, double* lineWidth);
// The stroke width of smoothing: a fixed width (typed or measured), the pen table or each
// primitive's own width. 1, or 0 on cancel.
int InputSmoothingWidth(double* lineWidth);
// A line picked by two points: its midpoint in pixels and its direction in degrees in (-90, 90].
int PickDirectionLine(double origin[2], double* angleDegrees);
// A spacing in pixels measured as a distance; Enter gives 0.
int InputGridSpacing(double* spacing);
