// What the CAD run's post-passes share about straight records: one end of a record, moving it
// (in 1/1024 px, with what follows from it), the mark that hides a record from the output scan,
// and the cells that index ends and ink by place.
#pragma once

#include <cmath>
#include <cstdint>

#include "raster/cr2vlib/extended_geometry.h"
#include "raster/cr2vlib/vector_records.h"
#include "raster/r2vtool/r2v_point.h"
#include "raster/r2vtool/r2v_unit.h"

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

// A record's ends as points to measure with: in pixels, as most post-passes measure the page,
// or in the record's own units (1/1024 px) for those whose measures are in them. With atStart,
// the end named by it: the start when true.
inline R2vPoint r2vStartInPixels(const VrRecord* r) {
  return {r->link.start_x / kR2vUnit, r->link.start_y / kR2vUnit};
}
inline R2vPoint r2vEndInPixels(const VrRecord* r) {
  return {r->link.end_x / kR2vUnit, r->link.end_y / kR2vUnit};
}
inline R2vPoint r2vEndInPixels(const VrRecord* r, bool atStart) {
  return atStart ? r2vStartInPixels(r) : r2vEndInPixels(r);
}
inline R2vPoint r2vStartInUnits(const VrRecord* r) {
  return {double(r->link.start_x), double(r->link.start_y)};
}
inline R2vPoint r2vEndInUnits(const VrRecord* r) {
  return {double(r->link.end_x), double(r->link.end_y)};
}

// A record a post-pass has hidden (its style mark): the output scan hands it out no more.
constexpr std::uint8_t kR2vHiddenMark = 255;

// One end of a straight record: the record and which of its ends (true for its start).
struct R2vLineEnd {
  VrRecord* line;
  bool atStart;
};

// The key of the square cell, `cell` units wide, that holds (x, y), moved by (dx, dy) cells: a
// point's neighbours within a cell's width lie in the nine cells about it.
inline std::int64_t r2vCellKey(double x, double y, double cell, int dx, int dy) {
  const std::int64_t cx = static_cast<std::int64_t>(std::floor(x / cell)) + dx;
  const std::int64_t cy = static_cast<std::int64_t>(std::floor(y / cell)) + dy;
  return cx * (std::int64_t{1} << 32) + cy;
}
