// Junctions of map results: two three-way junctions joined by a very short link where two lines
// cross become one crossing, and at every crossing of four arms the arms that continue each
// other are recorded in their start and end continuation fields, which the polyline chaining
// follows. Pixel form.
#pragma once

#include <cstdint>

#include "raster/cr2vlib/vector_records.h"

void Resolve_map_junctions(std::uint16_t candidate_kinds, int angle1, int angle2);
// 1 when the line is a short link that splits a crossing in two.
int Splits_crossing(VrRecord* line);
// 1 when the other two arms of the three-way blob J meet on the line through A (the line's end
// at J) and B outside the line itself, and do not run straight through J.
int Spur_check(VrRecord* junction, VrRecord* line, int ax, int ay, int bx, int by);
// 1 when two arms of the three-way blob J leave it at an obtuse angle to the line, with the
// cosine between those arms.
int Fork_check(VrRecord* junction, VrRecord* line, double limit, int ax, int ay, int bx, int by,
               double* arm_cosine);
int Arms_close(double arm_cosine, int weight);
void Resolve_four_way_junction(VrRecord* junction, int angle1, int angle2);
// 1 with the arm facing arm E across the four-way blob J, and its end flag; 0 when none.
int Opposite_at_junction(VrRecord* junction, VrRecord* arm, int arm_flag, VrRecord** partner,
                         int* partner_flag);
// 1 when P2 and P3 lie strictly on opposite sides of the line through P0 and P1.
int Line_separates(int x0, int y0, int x1, int y1, int x2, int y2, int x3, int y3);
