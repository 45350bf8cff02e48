// Where a straight stroke runs on into a round one along its tangent (the side of a rounded slot
// into its end, a line into the arc it is tangent to), the two meet at the tangent point.
#pragma once

#include <vector>

#include "raster/r2vtool/filled_shapes.h"

// Near its tangent point a circle stays within half a pen of its tangent for a stretch of
// sqrt(2 r h) either side (h that half pen and half a pixel's rounding), and the pixels there fit
// the line as well as the arc: recognition may run the line on into the arc anywhere along it,
// and on a short side (a slot drawn small, or scanned at a low resolution) the line may take so
// much of both arcs that it is fitted as a flat arc of its own. Where a plain line, or a plain
// arc whose chord stays on its own stroke (sagitta under the least that makes a bend an arc, or
// within half its pen; then handed out as the line of its chord), ends where a plain arc ends,
// the arc's radius is at least three pens (a smaller round stroke is a knob, not a curve a line
// runs on into), and the line's axis passes the arc's centre at the radius within h, the line
// gives back to the arc what it took of it: both ends go to the point of the arc's circle nearest
// the foot of the centre on the line's axis, when that lies within the stretch above of where they
// met, on the line short of its end and at least a pen from its other end, and the arc's sweep
// grows by as much as the line shrinks. Records in 1/1024 px.
void r2vMeetArcsAtTangents(std::vector<R2vPrimitive>& primitives);
