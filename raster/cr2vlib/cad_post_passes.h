// Two passes over a pixel-form CAD result between the topological and the spatial joins: bent
// lines that round a corner between two roughly perpendicular straight lines become arcs
// (fillets), and small junction blobs whose black area is a filled triangle lying along a line
// (arrowheads and like marks) get that triangle as their area description.
#pragma once

#include "raster/cr2vlib/vector_records.h"

// Over the current database: a bent line becomes an arc when the straight lines next to it at
// its two ends, seen from its junctions, stand 80 to 100 degrees apart.
void Retype_right_angle_links();
// The straight line at the junction that follows the bent line's direction nearest in increasing
// angle, and that line's angle (fractions of 2147483647 per turn) seen from the junction; 0 when
// the junction has no line.
int JunctionLineAngles(VrRecord* bent, VrRecord* junction, VrRecord** line, int* angle);

// Over the current database: blobs below weight 10000 whose area matches a filled triangle along
// one of their links take that triangle as their only area piece.
void Fit_junction_triangles();
// One record fitted through both links' pixel sums, a line or an arc, in a scratch record that
// the next fit reuses; null (error 32767) when neither fits within two pixels.
VrRecord* FitTwoLinks(const VrRecord* a, const VrRecord* b, int* error);
// The blob's area point farthest from its centre among those close to the axis, when it lies
// farther from the centre than the area's widest squared distance from the axis (`spread`).
int FindTriangleTip(const VrRecord* blob, const VrRecord* axis, int* tx, int* ty,
                    long long* spread);
// The picture rows a record covers, widened by its width for everything but a blob's area.
void TriangleRowSpan(const VrRecord* record, int* first, int* last);
