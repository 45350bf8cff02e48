// Angles between directions seen from an apex, shared by the drawing of arcs and the passes that
// fit and join arcs.
#pragma once

// The angle, in float radians, by which the direction from the apex to point 2 must turn in
// increasing angle to reach the direction to point 1: a1 - a2 when a2 < a1, else
// 2 pi - (a2 - a1), with a1 and a2 the atan2 angles of the two directions. Equal directions give
// 2 pi; a point on the apex gives 0.
float angle_between_directions(int apexX, int apexY, int x1, int y1, int x2, int y2);
