// The ends of a link record in the database's whole units, as the passes that join, split and
// mend links compare them.
#pragma once

#include "raster/cr2vlib/vector_records.h"

struct VrLinkPoint {
  int x, y;
  bool operator==(const VrLinkPoint&) const = default;
};

inline VrLinkPoint VrStartOf(const VrRecord* link) {
  return {link->link.start_x, link->link.start_y};
}
inline VrLinkPoint VrEndOf(const VrRecord* link) { return {link->link.end_x, link->link.end_y}; }
inline bool VrSamePoint(VrLinkPoint a, VrLinkPoint b) { return a == b; }
