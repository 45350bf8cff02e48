// The control-point warp (rubber sheeting) of the engine's working image: piecewise affine over
// the triangulation of the control points, the four image corners staying fixed.
#pragma once

#include "raster/draw/warp_triangulation.h"
#include "raster/rastedit/redit_records.h"

// Warps the working image so that the content under each source point moves to its destination
// point; the old content goes to the selection image (or, while the working image records undo,
// to its journal). Answers the engine status: 0 done, 27 when nothing could be warped or the
// warp failed part-way; the last error then says why (1 no memory, 6 no record, 7 no working or
// selection image, 8 a method other than 1 and 2 or no control point inside the image, 4 or 1
// from the hand-over of the new content).
int WarpTPicture(reditWarp* record);

// Maps every black pixel of the working image forward through its triangle into a new picture
// and, with fill 1, fills the gaps that stretching leaves by mapping white neighbours back; then
// hands the new content over. 1 on success, 0 on failure (the working and selection images are
// unchanged unless the hand-over itself failed).
int WarpImageByTriangles(WarpTriangle* list, int fill);

// Fills the triangle's affine map and determinants from its source and destination vertices.
void ComputeWarpAffine(WarpTriangle* triangle);
// A normalised source point to destination pixel coordinates, held to 0 .. W - 1 and 0 .. H - 1.
void WarpForwardMap(const double point[2], const WarpTriangle* triangle, double width,
                    double height, double out[2]);
// A normalised destination point to source pixel coordinates, with the same limits.
void WarpInverseMap(const double point[2], const WarpTriangle* triangle, double width,
                    double height, double out[2]);

// The triangle whose source (destination) vertices hold a normalised point: the first that
// holds it, else the last one whose bounding box does, else null. Triangles whose map cannot be
// used (no area, or values that are not finite) are passed over.
WarpTriangle* FindSourceTriangle(const double point[2], WarpTriangle* list);
WarpTriangle* FindDestinationTriangle(const double point[2], WarpTriangle* list);
// The triangle that holds the whole 32 x 32 tile with its top left pixel at origin (pixels):
// the one its four corners share, or null.
WarpTriangle* FindSourceTileTriangle(const double origin[2], double width, double height,
                                     WarpTriangle* list);
WarpTriangle* FindDestinationTileTriangle(const double origin[2], double width, double height,
                                          WarpTriangle* list);

// The side of point against the directed edge (edge[0], edge[1]) -> (edge[2], edge[3]): 1 on it
// (within 1e-8), 2 or 3 for the two sides.
int EdgeSide(const double edge[4], const double point[2]);
