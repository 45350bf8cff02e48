// The centre-line of a straight or an arc record, in pixels, walked by its length from the start:
// what the post-passes that test records against the picture's ink share.
#pragma once

#include <cmath>
#include <numbers>

#include "raster/cr2vlib/vector_records.h"
#include "raster/r2vtool/r2v_point.h"
#include "raster/r2vtool/r2v_unit.h"

// Arcs run counter-clockwise as displayed (y up) from their start to their end.
struct R2vCentreLine {
  bool arc = false;
  R2vPoint start{}, end{};
  R2vPoint direction{};  // straight: unit vector from start to end
  R2vPoint centre{};
  double radius = 0, startAngle = 0, sweep = 0;  // arc, radians
  double length = 0;  // 0 when the record has no extent

  // The point t pixels along from the start.
  R2vPoint At(double t) const {
    if (!arc) return {start.x + direction.x * t, start.y + direction.y * t};
    const double a = startAngle + t / radius;
    return {centre.x + radius * std::cos(a), centre.y - radius * std::sin(a)};
  }
  // The unit direction of travel t pixels along from the start.
  R2vPoint DirectionAt(double t) const {
    if (!arc) return direction;
    const double a = startAngle + t / radius;
    return {-std::sin(a), -std::cos(a)};
  }
};

// Records hold positions in 1/1024 px; the line kinds read as straight, the arc kinds as arcs.
inline R2vCentreLine r2vCentreLineOf(const VrRecord* record, bool arc) {
  const VrLinkBody& l = record->link;
  R2vCentreLine c;
  c.arc = arc;
  c.start = {l.start_x / kR2vUnit, l.start_y / kR2vUnit};
  c.end = {l.end_x / kR2vUnit, l.end_y / kR2vUnit};
  if (!arc) {
    c.length = std::hypot(c.end.x - c.start.x, c.end.y - c.start.y);
    if (!(c.length > 0)) return R2vCentreLine{};
    c.direction = {(c.end.x - c.start.x) / c.length, (c.end.y - c.start.y) / c.length};
    return c;
  }
  c.centre = {l.center_x / kR2vUnit, l.center_y / kR2vUnit};
  c.radius = l.radius / kR2vUnit;
  if (!(c.radius > 0)) return R2vCentreLine{};
  c.startAngle = std::atan2(c.centre.y - c.start.y, c.start.x - c.centre.x);
  const double endAngle = std::atan2(c.centre.y - c.end.y, c.end.x - c.centre.x);
  c.sweep = std::fmod(endAngle - c.startAngle + 4 * std::numbers::pi, 2 * std::numbers::pi);
  c.length = c.radius * c.sweep;
  if (!(c.length > 0)) return R2vCentreLine{};
  return c;
}
