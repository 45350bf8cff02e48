// Where the links that end at one junction really meet, and moving their ends there: the rules
// for one link, two links and three to six links, and the meeting-point constructions the
// crossover and remaining-junction rules share. Junction J's lists are those collected in the
// junction work area; coordinates are extended integers.
#pragma once

#include "raster/cr2vlib/vector_records.h"

// The link's end at J moves to its foot on the link itself and is fixed; no foot, or a foot
// beyond the bound on moves, no move. The T-junction entry loses its target.
void MoveToOwnFoot(VrRecord* link, VrRecord* junction);
// The same, then the end loses its fixed bit at J.
void MoveToOwnFootUnfixed(VrRecord* link, VrRecord* junction);

// Every point these answer lies within the bound on how far the ends it is for may move.
// The intersection of A and B at J that both ends may move to: 0 none, else the code of
// intersect_links_at_junction (1 two straight links, 2 a single point involving an arc).
int IntersectionAtJunction(VrRecord* junction, VrRecord* a, VrRecord* b, int* x, int* y);
// The meeting point of two links (at most one refitted) and the feet meeting point at (qx, qy);
// 1 found, 0 none.
int MeetingPoint(VrRecord* junction, VrRecord* a, VrRecord* b, int* x, int* y);
int FeetMeetingPoint(VrRecord* junction, VrRecord* a, VrRecord* b, int qx, int qy, int* x,
                     int* y);

// The junction point of a junction with one, two, or three to six links (the link list of the
// work area), its ends set as the rules say.
void JunctionPointOfOne(VrRecord* junction, VrRecord* link);
void JunctionPointOfTwo(VrRecord* junction, VrRecord* a, VrRecord* b);
void JunctionPointOfMany(VrRecord* junction);
// Chooses by the link list's size (1, 2, 3 to 6; nothing for none or more than six).
void ComputeJunctionPoint(VrRecord* junction);
