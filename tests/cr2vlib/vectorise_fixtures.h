// Pictures drawn analytically (disc-swept segments and arcs, filled discs, scan-converted
// polygons) and the whole recognition of one object: frame, distance map, centre marks,
// thinning, tracing, analysis and a vectoriser; plus readers of the object it makes.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "raster/cr2vlib/analyser.h"
#include "raster/cr2vlib/cad_vectoriser.h"
#include "raster/cr2vlib/consistency_checks.h"
#include "raster/cr2vlib/current_database.h"
#include "raster/cr2vlib/distance_transform.h"
#include "raster/cr2vlib/recog_param.h"
#include "raster/cr2vlib/ridge_marking.h"
#include "raster/cr2vlib/thinning.h"
#include "raster/cr2vlib/tracer.h"
#include "tests/cr2vlib/frame_fixtures.h"

// Distance from (px, py) to the segment from (x1, y1) to (x2, y2).
inline double DistanceToSegment(double px, double py, double x1, double y1, double x2, double y2) {
  double dx = x2 - x1, dy = y2 - y1;
  double length2 = dx * dx + dy * dy;
  double t = length2 == 0 ? 0 : std::clamp(((px - x1) * dx + (py - y1) * dy) / length2, 0.0, 1.0);
  return std::hypot(px - (x1 + t * dx), py - (y1 + t * dy));
}

// A canvas of pixels; pixel (x, y) covers the unit square around its centre (x, y).
struct Canvas {
  ValueGrid grid;
  Canvas(int columns, int rows) : grid(rows, columns) {}

  template <typename Inside>
  void paint(Inside inside) {
    for (int y = 0; y < grid.rows; ++y) {
      for (int x = 0; x < grid.columns; ++x) {
        if (inside(double(x), double(y))) grid.at(x, y) = 1;
      }
    }
  }
  // A pen of the given width swept along the segment.
  void segment(double x1, double y1, double x2, double y2, double width) {
    paint([&](double x, double y) { return DistanceToSegment(x, y, x1, y1, x2, y2) <= width / 2; });
  }
  // The pen swept along the arc of the circle from angle a0 to a1 (radians, counter-clockwise
  // in the picture's x/y axes).
  void arc(double cx, double cy, double radius, double a0, double a1, double width) {
    paint([&](double x, double y) {
      double a = std::atan2(y - cy, x - cx);
      while (a < a0) a += 2 * std::numbers::pi;
      if (a <= a1 && std::abs(std::hypot(x - cx, y - cy) - radius) <= width / 2) return true;
      for (double e : {a0, a1}) {
        if (std::hypot(x - cx - radius * std::cos(e), y - cy - radius * std::sin(e)) <= width / 2) return true;
      }
      return false;
    });
  }
  void ring(double cx, double cy, double radius, double width) {
    paint([&](double x, double y) { return std::abs(std::hypot(x - cx, y - cy) - radius) <= width / 2; });
  }
  void disc(double cx, double cy, double radius) {
    paint([&](double x, double y) { return std::hypot(x - cx, y - cy) <= radius; });
  }
  // Even-odd scan conversion of the pixel centres.
  void polygon(const std::vector<std::pair<double, double>>& points) {
    paint([&](double x, double y) {
      bool inside = false;
      for (std::size_t i = 0, j = points.size() - 1; i < points.size(); j = i++) {
        auto [xi, yi] = points[i];
        auto [xj, yj] = points[j];
        if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi) inside = !inside;
      }
      return inside;
    });
  }
};

// The grid cropped to its black pixels, with the column and row of its first pixel.
struct Cropped {
  ValueGrid grid;
  int originX = 0, originY = 0;
};

inline Cropped Crop(const ValueGrid& grid) {
  int x0 = grid.columns, y0 = grid.rows, x1 = -1, y1 = -1;
  for (int y = 0; y < grid.rows; ++y) {
    for (int x = 0; x < grid.columns; ++x) {
      if (!grid.get(x, y)) continue;
      x0 = std::min(x0, x);
      x1 = std::max(x1, x);
      y0 = std::min(y0, y);
      y1 = std::max(y1, y);
    }
  }
  Cropped out;
  if (x1 < 0) return out;
  out.grid = ValueGrid(y1 - y0 + 1, x1 - x0 + 1);
  out.originX = x0;
  out.originY = y0;
  for (int y = y0; y <= y1; ++y) {
    for (int x = x0; x <= x1; ++x) out.grid.at(x - x0, y - y0) = grid.get(x, y);
  }
  return out;
}

// The traced and analysed skeleton of the black pixels (one object), at their own place.
inline VrTraceSet* AnalysedTraces(const ValueGrid& picture, const vrRecogParam* param) {
  Cropped c = Crop(picture);
  VrFrame* frame = FrameFromGrid(c.grid, false, c.originX, c.originY);
  if (frame == nullptr) return nullptr;
  VrTraceSet* traces = VrTracer(VrThinning(vrConnect(VrCenterLocate(VrDistTransform(frame)))));
  return traces == nullptr ? nullptr : VrAnalyzer(traces, param);
}

inline std::vector<VrRecord*> Chain(const VrObject* object, int kind) {
  std::vector<VrRecord*> records;
  for (VrRecord* r = object->object.chains[kind]; r != nullptr; r = r->next) records.push_back(r);
  return records;
}

// The whole check of the database holding just this object; prints its findings.
inline int CheckObject(VrObject* object) {
  V_Set_first_object(object);
  VrSetErrorSite(1, object);
  int answer = DBG_vr_check(350);
  VrClearErrorSite();
  V_Set_first_object(nullptr);
  return answer;
}
