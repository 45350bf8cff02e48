// The triangulation behind the control-point warp: the unit square of normalised image
// coordinates cut into triangles whose vertices are its four corners and the source control
// points, each carrying the corresponding destination points.
#pragma once

#include <cstdint>

#include "raster/rastedit/redit_records.h"

struct WarpTriangle {
  // The affine map from normalised source to normalised destination coordinates:
  // x' = a x + b y + c, y' = d x + e y + f (filled by the warp, not by the triangulation).
  double coefficients[6];
  double sourceDeterminant;
  double inverseDeterminant;
  geoPoint* source[3];
  geoPoint* destination[3];
  // neighbour[k] shares the edge from vertex k to vertex k + 1; null on a side of the square.
  WarpTriangle* neighbour[3];
  WarpTriangle* next;
};
static_assert(sizeof(WarpTriangle) == 144);

// Builds the triangulation into *list (null before the call) from the scratch heap, after
// dividing the record's points in place by the working image's width and height. Vertices are
// told apart by address, never by value. Control points outside the image are left out; the
// first one inside starts the triangulation. Answers 1, or 0 after reporting why: 8 when no point
// can be used, 7 without a working image, 9 for one without pixels, 1 when memory runs out (what
// was built stays in the list for FreeWarpTriangles).
int TriangulateWarpPoints(reditWarp* record, WarpTriangle** list);
// Releases every triangle of the list and the corner points; *list becomes null.
void FreeWarpTriangles(WarpTriangle** list);
// The first triangle from the list's head whose source vertices hold the point, edges and
// vertices included; triangles without area are passed over. Null when none does.
WarpTriangle* FindWarpTriangle(const geoPoint* point, WarpTriangle* list);
