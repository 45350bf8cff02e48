// Geometry of link records in either coordinate form: straight kinds (line, stroke, joined line,
// joined stroke, connector) are the line through their mid point with their direction, arc kinds
// (arc, circle, joined arc, joined circle) their circle; circles and joined circles are full.
// Two records passed together are in the same form.
#pragma once

#include <cstdint>

#include "raster/cr2vlib/vector_records.h"

bool VrIsStraightKind(const VrRecord* record);
bool VrIsArcKind(const VrRecord* record);
bool VrIsFullCircle(const VrRecord* record);

// Where two links meet and the direction along which a junction moves onto it: two straight
// links, a straight link and an arc (either order), or two arcs; 0 for other kinds.
int link_junction_point(const VrRecord* a, const VrRecord* b, int* x, int* y, std::int16_t* dx,
                        std::int16_t* dy);
// The junction at the link's end nearer the point (the end junction on a tie).
VrRecord* nearer_end_junction(int x, int y, const VrRecord* link);
void nearer_end_point(int x, int y, const VrRecord* link, int* ex, int* ey);
double min_end_dist2(int x, int y, const VrRecord* link);
// Squared distance to the link's start point when the junction is its start junction, else to
// its end point.
double end_dist2_at_junction(int x, int y, const VrRecord* link, const VrRecord* junction);
double regres_count_squared(const VrRecord* record);
// 1 when the point lies within the box of the feet of the link's end points on its own line.
int point_in_line_extent(int x, int y, const VrRecord* link);
// 1 when the point's direction from the centre lies in the arc's sweep, bounds included.
int point_in_arc_span(int x, int y, const VrRecord* arc);
int point_on_link(int x, int y, const VrRecord* link);
double dist2_to_link(int x, int y, const VrRecord* link);
// The nearest point of the link's line or circle: 1 in range, 2 out of range, 0 for other kinds
// (outputs untouched).
int foot_on_link(int x, int y, const VrRecord* link, int* fx, int* fy);
// 1 when an end point of one link has its foot on the other within that link's end box.
int links_overlap(const VrRecord* a, const VrRecord* b);
// The point where links a and b cross near junction j: 0 none, 1 chosen among crossings, 2 the
// touching point of a circle.
int intersect_links_at_junction(const VrRecord* j, const VrRecord* a, const VrRecord* b, int* x,
                                int* y);
// The first of the crossover's private line and links whose crossing with a lies on it.
int intersect_link_with_crossover(const VrRecord* j, const VrRecord* a, const VrRecord* crossover,
                                  int* x, int* y, VrRecord** link);
int intersect_crossovers_at_junction(const VrRecord* j, const VrRecord* a, const VrRecord* b,
                                     int* x, int* y, VrRecord** link_a, VrRecord** link_b);
