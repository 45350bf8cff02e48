// The intersection of two lines given by two points each.
#pragma once

#include "platform/host/database/resbuf.h"

// With testOn non-zero the point must lie on both segments. RTNORM with the point, or RTNONE
// when the lines are parallel, do not meet in space or meet outside a segment.
int zcdbInters(const zds_point from1, const zds_point to1, const zds_point from2,
               const zds_point to2, int testOn, zds_point result);
