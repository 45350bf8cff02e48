// The snapping step that ends a CAD conversion, on the extended-integer database: free straight
// lines turn to the nearest rectify direction and move onto its grid or count as hatch lines,
// arcs between axis-parallel lines are refitted to them, and the composed records are settled
// into the plain kinds the output writes.
#pragma once

#include <cstdint>

#include "raster/cr2vlib/vector_records.h"
#include "raster/picture/geometry/geo_records.h"

// The rectify list holds vertex pairs: {origin x, origin y} in pixels, then {angle in radians
// counterclockwise as displayed, grid spacing in pixels}. With the hatch switch a pair whose
// origin x is negative is a hatch direction; the spacing found for a hatch pair given spacing 0
// is written back into the list's vertices.
void r2vSnapDirections(double orthoTolerance, int orthoUseWidth, double gridTolerance,
                       int gridUseWidth, const geoPolyline* rectify, int hatchGroups);
// Moves the line's point onto the nearest grid line of the spacing (1/1024 pixel) about the
// origin along the direction (Q15): 1 when moved, 0 when it lies too far from every grid line.
int r2vGridSnapLine(VrRecord* line, int spacing, double gridTolerance, int gridUseWidth,
                    int originX, int originY, std::int16_t dirX, std::int16_t dirY);

struct HatchItem {
  VrRecord* line;
  int pair;
};
// Counts, for each queued line, its neighbours of the same pair at the pair's spacing (or, for a
// spacing of 0, at the most frequent distance between overlapping neighbours, which becomes the
// pair's spacing in the list).
void r2vHatchGroups(const HatchItem* queue, int count, geoPoint* vertices, int gridUseWidth,
                    double gridTolerance);

// Arcs and circles between axis-parallel lines get the centre and radius that fit those lines,
// and sums of three points of the new circle.
void r2vRebuildArcRegres();
// 1 when it changed the arc's centre or radius.
int r2vArcFitToAxes(VrRecord* arc);

// With the composed switch on, every absorbed record goes; off, the compounds go and their
// pieces are freed of them. The derived kinds then return to line, arc and circle.
void r2vFinishSnap(int composedSegments);
