// Junction processing of a recognised vector database: every piece takes its compound's fitted
// geometry, every junction gets the point where its links meet, links ending on another's body
// become T-junctions, crossovers become four-way junctions and arcs too small to be arcs become
// lines. Works on the current database of the record layer.
#pragma once

#include "raster/cr2vlib/database_handle.h"
#include "raster/cr2vlib/vector_records.h"

// Pixel form: a marked line, stroke or arc with more than one owner keeps only the owner with the
// largest regression count (the first of equal counts; the first when none is positive).
void keep_largest_owner();
// Extended-integer form, geometry tolerance 1024: the geometry pass, the finishing pass and the
// straightening of small arcs. Link ends move only within the window the handle's database was
// recognised in (no handle: within the coordinate range).
void process_junction_records(const VrDatabaseHandle* handle = nullptr);

// Refits of a link whose end points moved: a straight link's free end to its foot and its line
// through the two ends; an arc's free end onto its circle and the circle refitted through both
// ends; both clear the pending bits. FixLinkEnds picks by the basic type.
void StraightFix(VrRecord* link);
void ArcFix(VrRecord* link);
void FixLinkEnds(VrRecord* link);
// Mid point and direction from the two ends; an arc becomes a line, a joined arc a joined line.
void StraightenLink(VrRecord* link);
// Straight fix of lines, strokes and their joined kinds, arc fix of arcs and joined arcs, the
// straight fix of both end lines of every curve.
void FixPendingEnds();

// The geometry pass up to the plain junctions, step by step in the order the pass runs them:
// strokes take straight geometry from their sums; crossover links get fixed, pending ends at the
// crossing; junctions whose links all belong to compounds ending there get the compounds'
// junction point; pieces take their compound's geometry and the compounds are freed; junctions
// without crossovers or loops get their junction point.
void StraightenStrokes();
void FixCrossoverEnds();
void OwnerJunctionPoints();
void TakeOwnerGeometryOfPieces();
void PlainJunctionPoints();
// Arcs and joined arcs whose ends lie within one pixel of each other on both axes become lines.
void StraightenSmallArcs();
