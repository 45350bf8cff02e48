// The pen width of the raster drawing commands: asked in drawing units, typed, measured as the
// side of a box, or measured on a raster line of the image; handed to the drawers in pixels.
#pragma once

// The width offered at the next question, in drawing units; 0 offers the record's line width.
extern double LastPenWidth;
// The stroke width in pixels of the raster line measured last; also read by the rasterizer.
extern int CurrentMeasuredWidth;

// The pen width in pixels, at most 100; 1 with the width, 0 without an active image or when the
// user gave none.
int AskPenWidth(double* width);
// Stores the width (pixels) in drawing units as the next default, and answers it.
double RememberPenWidth(double width);
// Measures the stroke width of the raster line the user points at into CurrentMeasuredWidth;
// where none is found the record's line width is used and shown. 0 when no point was given.
int MeasureRasterWidth();
