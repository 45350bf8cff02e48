// The entity writer of the raster-to-vector runs: every finished primitive of a run becomes a
// drawing entity (lines, arcs, circles, three-cornered solids, polylines or splines), or, in a
// smoothing run, is drawn back into the raster with a chosen stroke width.
//
// A primitive is a kind and its data. The basic kind is kind & 15; 16 marks a member of a
// recognised line style, 256 a member of a recognised hatch. Kinds 1 to 4 carry 32-bit integers
// in 1/1024 pixel (line x1 y1 x2 y2 width; arc centre x y, radius, start x y, end x y, width;
// circle centre x y, radius, width; triangle x1 y1 x2 y2 x3 y3); kind 5 carries doubles: the
// width in 1/1024 pixel, the point count n, then n points {x, y} in pixels.
#pragma once

// 1 when the primitive was written; 0 while a failed raster drawing has stopped the replay, and
// for a primitive the drawing refused or no entity holds (an arc of no radius or with its ends
// far off its circle), which the run's unwritten count counts: the engine then leaves its pixels.
int WriteVectorEntity(int kind, void* data);

// The layer of a kind: the run's layer for plain kinds (up to 16), the configured line-style
// layer up to 256, the configured hatch layer above. Null means the current layer.
const wchar_t* VectorEntityLayer(int kind);
// Stroke width in pixels of a replayed primitive of the given width (1/1024 pixel).
int ReplayStrokeWidth(int width);
// The pen-table row whose width is nearest to the width (1/1024 pixel); the lower row wins a tie.
int NearestPenIndex(int width);
// The angle of the point seen from the centre in pixel coordinates (rows grow downwards), counted
// counter-clockwise in the usual y-up sense, in [0, 2 pi).
double PixelDirectionAngle(double centreX, double centreY, double x, double y);
