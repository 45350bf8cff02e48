// Corners drawn round (a fillet between two sides) that recognition handed over as two sides
// meeting in a sharp corner, given their arc back before a CAD run's records are handed out.
#pragma once

#include "raster/cr2vlib/database_handle.h"
#include "raster/picture/tpicture.h"

// A small fillet (a radius of a few pens) leaves recognition too few corner points to tell it
// from the sides: its pixels join the sides, which then meet in a sharp corner out on the white
// paper beyond the fillet, or a short bend between them is taken for a corner split by a line
// ending beside it, or an arc is drawn through its few pixels with a centre pixels off. Where two
// straight sides of no line style end near each other, with nothing else ending there but a bend
// between them, and their lines meet at 40 to 140 degrees in a corner with no ink within half a
// pen and half a pixel, the arc tangent to both sides that fits the black pixels about the corner
// best (the least squares of their distances, each counted up to half a pen and a pixel; the
// sides' lines fitted again to their own pixels beyond it, since the sides as recognised lean
// towards the fillet) becomes a record of its own, the bend is no longer handed out and the sides
// end where the arc touches them. The arc must stand off the corner by more than half a pen and
// half a pixel, lie on ink all along (within half a pen and a pixel), touch each side at least a
// pen before its far end and within a pen and a pixel of where the side ended, over ink; and no
// other record may end about the corner. Records in 1/1024 px; the picture is only read.
void r2vRoundFilletedCorners(VrDatabaseHandle* handle, TPicture* picture);
