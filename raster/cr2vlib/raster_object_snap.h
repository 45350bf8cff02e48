// The snap points of a raster drawing after it was vectorised: ends of lines, junctions where
// lines meet and the nearest points of lines, arcs and circles, each offered as a candidate to
// one query that keeps the nearest. The database is in extended-integer form.
#pragma once

#include <cstdint>

#include "raster/cr2vlib/database_handle.h"

// Snap kinds, also the bits of a query's mode.
constexpr std::int32_t kSnapEndPoint = 1;
constexpr std::int32_t kSnapJunction = 2;
constexpr std::int32_t kSnapNearest = 4;
constexpr std::int32_t kSnapBlackEdge = 8;

struct SnapQuery {
  double pick_x, pick_y;    // pixels of the work picture
  double best_x, best_y;    // the best point found so far
  std::int32_t mode;        // requested kinds, bits as above
  std::int32_t kind;        // kind of the best point; 0 none
  double best_distance;     // the largest double until a point is found
  double aperture;          // whole pixels
};

// A query with nothing found yet; the aperture is truncated to whole pixels.
SnapQuery MakeSnapQuery(double pickX, double pickY, double aperture, std::int32_t mode);

// End points and junctions compete inside the aperture square about the pick point, nearest
// points inside the aperture circle; a candidate wins only when strictly nearer than the best so
// far, so the first of equal candidates stays.
void OfferSquareCandidate(SnapQuery* query, double x, double y, std::int32_t kind);
void OfferCircleCandidate(SnapQuery* query, double x, double y, std::int32_t kind);

using SnapHandler = void (*)(VrDatabaseHandle* handle, SnapQuery* query);

// Junctions where a line ends: a free end, or a junction where some link (or the compound owning
// it) starts or ends rather than passes through.
void r2vSnapEndPoints(VrDatabaseHandle* handle, SnapQuery* query);
// Every node and every blob that more than one link meets.
void r2vSnapJunctions(VrDatabaseHandle* handle, SnapQuery* query);
// The nearest point of every unowned line, arc and circle.
void r2vSnapNearest(VrDatabaseHandle* handle, SnapQuery* query);
// The handlers of the query's mode bits, in the order end points, junctions, nearest.
void r2vSnapDispatch(VrDatabaseHandle* handle, SnapQuery* query);
