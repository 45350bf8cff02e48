// Making a new blank image, saving the active one, giving it a larger or smaller canvas and
// calibrating its scale (JCREATE, JSAVE, JRESIZE, JCOORDS), and the size rules they share.
#pragma once

// Pixel sides of a canvas must be at least kCanvasSideMinimum and below kCanvasSideLimit, and
// their product must not exceed the record's pixel limit when that is not 0.
inline constexpr double kCanvasSideMinimum = 20.0;
inline constexpr double kCanvasSideLimit = 131056.0;

// The window {x1, y1, x2, y2} in drawing units as a pixel size at the resolution (dots per
// inch; drawing units are millimetres in metric drawings, inches otherwise). Both sizes are
// written, also when the size is refused; 1 when it obeys the size rules, 0 after the warning.
int ComputeCanvasSize(const double window[4], int* width, int* height, int resolution);

// Gives the active image a canvas that covers the window {x1, y1, x2, y2} in drawing units,
// the pixels staying where they are in the drawing, and fits the image entity to it; 1 when
// done, 0 after a warning or a reported engine failure.
int ResizeImageCanvas(const double window[4]);

// Command handlers, registered with the frame's command table; their answers are ignored.
int CmdJSAVE();
int CmdJCREATE();
int CmdJRESIZE();
int CmdJCOORDS();
