// Moving one end of a straight record of a CAD run, in 1/1024 px, with what follows from it.
#pragma once

#include <cmath>

#include "raster/cr2vlib/extended_geometry.h"
#include "raster/cr2vlib/vector_records.h"

// The end moves to (x, y); the mean point and the direction follow it.
inline void r2vMoveLineEnd(VrRecord* line, bool atStart, double x, double y) {
  VrLinkBody& l = line->link;
  const int xi = static_cast<int>(std::lround(x)), yi = static_cast<int>(std::lround(y));
  if (atStart) {
    l.start_x = xi;
    l.start_y = yi;
  } else {
    l.end_x = xi;
    l.end_y = yi;
  }
  l.mid_x = l.start_x + (l.end_x - l.start_x) / 2;
  l.mid_y = l.start_y + (l.end_y - l.start_y) / 2;
  q15_direction(l.start_x - l.end_x, l.start_y - l.end_y, &l.dir_x, &l.dir_y);
}
