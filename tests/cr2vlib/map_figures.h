// Map-like figures for the vectoriser tests: strokes drawn with round pens along known centre
// lines (straight roads, sinusoids, crossings, forks, width changes), filled polygons scan
// converted from their corners, and the measures that compare a vectorised database with the
// figure's own geometry.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "fuzz/cr2vlib_vectorize_input.h"
#include "raster/cr2vlib/consistency_checks.h"
#include "raster/cr2vlib/record_members.h"
#include "raster/cr2vlib/vector_records.h"

struct FigurePoint {
  double x, y;
};

// A centre line with the pen width it is drawn with.
struct FigureStroke {
  std::vector<FigurePoint> points;
  double width;
};

struct MapFigure {
  BytePicture picture;
  std::vector<FigureStroke> strokes;
};

inline MapFigure BlankFigure(int columns, int rows) {
  MapFigure figure;
  figure.picture.columns = columns;
  figure.picture.rows = rows;
  figure.picture.pixels.assign(std::size_t(columns) * rows, 0);
  return figure;
}

inline void AddStroke(MapFigure& figure, std::vector<FigurePoint> points, double width) {
  for (std::size_t i = 1; i < points.size(); ++i) {
    DrawRoundStroke(figure.picture, points[i - 1].x, points[i - 1].y, points[i].x, points[i].y,
                    width);
  }
  figure.strokes.push_back({std::move(points), width});
}

// The curve y(x) sampled every half pixel from x0 to x1.
inline std::vector<FigurePoint> SampledCurve(double x0, double x1,
                                             const std::function<double(double)>& y) {
  std::vector<FigurePoint> points;
  for (double x = x0; x < x1; x += 0.5) points.push_back({x, y(x)});
  points.push_back({x1, y(x1)});
  return points;
}

// Pixels whose centre lies inside the polygon (even-odd rule on each row's centre line).
inline void FillPolygon(BytePicture& picture, const std::vector<FigurePoint>& corners) {
  for (int y = 0; y < picture.rows; ++y) {
    std::vector<double> crossings;
    for (std::size_t i = 0; i < corners.size(); ++i) {
      FigurePoint a = corners[i], b = corners[(i + 1) % corners.size()];
      if ((a.y <= y && b.y > y) || (b.y <= y && a.y > y)) {
        crossings.push_back(a.x + (y - a.y) * (b.x - a.x) / (b.y - a.y));
      }
    }
    std::sort(crossings.begin(), crossings.end());
    for (std::size_t k = 0; k + 1 < crossings.size(); k += 2) {
      for (int x = std::max(0, int(std::ceil(crossings[k]))); x <= crossings[k + 1] &&
                                                              x < picture.columns;
           ++x) {
        picture.pixels[std::size_t(y) * picture.columns + x] = 1;
      }
    }
  }
}

inline double SegmentDistance(FigurePoint p, FigurePoint a, FigurePoint b) {
  double dx = b.x - a.x, dy = b.y - a.y, length2 = dx * dx + dy * dy;
  double t = length2 == 0 ? 0 : std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / length2, 0.0,
                                           1.0);
  return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

inline double PolylineDistance(FigurePoint p, const std::vector<FigurePoint>& line) {
  if (line.size() == 1) return std::hypot(p.x - line[0].x, p.y - line[0].y);
  double best = std::numeric_limits<double>::infinity();
  for (std::size_t i = 1; i < line.size(); ++i) {
    best = std::min(best, SegmentDistance(p, line[i - 1], line[i]));
  }
  return best;
}

// The largest distance from a point of `from` (its vertices and every half pixel along its
// segments) to the polyline `to`.
inline double DirectedHausdorff(const std::vector<FigurePoint>& from,
                                const std::vector<FigurePoint>& to) {
  double worst = 0;
  for (std::size_t i = 0; i < from.size(); ++i) {
    worst = std::max(worst, PolylineDistance(from[i], to));
    if (i + 1 == from.size()) break;
    double length = std::hypot(from[i + 1].x - from[i].x, from[i + 1].y - from[i].y);
    for (double s = 0.5; s < length; s += 0.5) {
      FigurePoint p{from[i].x + (from[i + 1].x - from[i].x) * s / length,
                    from[i].y + (from[i + 1].y - from[i].y) * s / length};
      worst = std::max(worst, PolylineDistance(p, to));
    }
  }
  return worst;
}

// The geometry of a line-type record or curve as a polyline of its points.
inline std::vector<FigurePoint> RecordPolyline(VrRecord* record) {
  if (VrKind(record) != kVrCurve) {
    return {{double(record->link.start_x), double(record->link.start_y)},
            {double(record->link.end_x), double(record->link.end_y)}};
  }
  std::vector<FigurePoint> points;
  for (int i = 0; i < record->link.point_count; ++i) {
    std::uint32_t p = V_Get_curve_point(record, i, 1);
    points.push_back({double(p & 0xFFFF), double(p >> 16)});
  }
  return points;
}

inline std::vector<VrRecord*> RecordsOfKind(const VrDatabaseHandle* handle, int kind) {
  std::vector<VrRecord*> records;
  for (VrObject* object = handle ? handle->first_object : nullptr; object; object = object->next) {
    for (VrRecord* r = object->object.chains[kind]; r; r = r->next) records.push_back(r);
  }
  return records;
}

// Lines and curves of the database.
inline std::vector<VrRecord*> LinkRecords(const VrDatabaseHandle* handle) {
  std::vector<VrRecord*> links = RecordsOfKind(handle, kVrLine);
  for (VrRecord* curve : RecordsOfKind(handle, kVrCurve)) links.push_back(curve);
  return links;
}

// The checker over the whole database with the error-site record set: its answer, and nothing
// printed.
inline void ExpectConsistent(VrDatabaseHandle* handle, const std::string& what) {
  ASSERT_NE(handle, nullptr) << what;
  VrSetErrorSite(1, handle->first_object);
  testing::internal::CaptureStdout();
  int answer = DBG_vr_data_consistent_level(handle, 350);
  std::string findings = testing::internal::GetCapturedStdout();
  VrClearErrorSite();
  EXPECT_EQ(answer, 1) << what;
  EXPECT_EQ(findings, "") << what;
}
