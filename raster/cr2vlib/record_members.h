// Members of polyline and linestyle rings, and the packed points of curves.
#pragma once

#include <cstdint>

#include "raster/cr2vlib/vector_records.h"

// The member i forward steps from the ring's first listlink (i <= 0: the first member).
VrRecord* V_Get_polyline_member(VrRecord* ring, int i);
VrRecord* V_Get_linestyle_member(VrRecord* ring, int i);
// The member one backward step and then i more from the first listlink (0: the last member).
VrRecord* V_Get_polyline_member_back(VrRecord* ring, int i);
VrRecord* V_Get_linestyle_member_back(VrRecord* ring, int i);
// Bit 0 of the member's own listlink flags, the member found as above.
int V_Get_polyline_member_dir(VrRecord* ring, int i);
int V_Get_polyline_member_dir_back(VrRecord* ring, int i);

// Packed point i (x | y << 16) counted from the start, or from the end when forward is 0; 0 when
// the curve holds no such point.
std::uint32_t V_Get_curve_point(VrRecord* curve, int i, int forward);
// Stores a packed point at the same place; a place before the first point is internal error 58.
void V_Set_lnpoints_pnt(VrRecord* curve, int i, int forward, std::uint32_t point);
// The block i next-block steps from the first one.
VrPointBlock* V_Get_curve_block(VrRecord* curve, int i);
