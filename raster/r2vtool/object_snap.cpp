#include "raster/r2vtool/object_snap.h"

#include "raster/cr2vlib/cad_deseg_drivers.h"
#include "raster/cr2vlib/extended_geometry.h"
#include "raster/cr2vlib/pass_drivers.h"
#include "raster/cr2vlib/resolution_guard.h"
#include "raster/picture/geometry/geo_lines.h"
#include "raster/r2vtool/recognition_drivers.h"
#include "raster/r2vtool/run_guard.h"
#include "raster/rastedit/rast_booleans.h"
#include "raster/picture/rast_error.h"
#include "raster/rastedit/rast_images.h"
#include "raster/rastedit/rast_queries.h"

namespace {

constexpr int kRastOutOfMemory = 1;

// The result's database after the same passes the CAD conversion runs, up to extended integers.
void PassesUpToJunctions(VrDatabaseHandle* main, vrRecogParam* param) {
  vrFillHoles(main);
  VrCadTopoDeseg(main, param);
  vrCadRightAnglePass(main, param);
  vrCadJunctionCleanup(main, param);
  VrCadSpatialDeseg(main, param);
  VrProcessJunctions(main);
}

// The nearest edge of the pixel found to the pick point: its top, left, right and bottom edges
// in this order, the first of equal distances kept.
geoPoint NearestPixelEdgePoint(const geoPoint& pixel, const geoPoint& pick) {
  const double x = pixel.x, y = pixel.y;
  const geoLine edges[4] = {{x, y, x + 1, y},
                            {x, y, x, y + 1},
                            {x + 1, y + 1, x + 1, y},
                            {x + 1, y + 1, x, y + 1}};
  geoPoint best{};
  double bestSquared = 0.0;
  for (int i = 0; i < 4; ++i) {
    geoPoint near{};
    const double squared = geoNearestPointOnSegment(&edges[i], &pick, &near);
    if (i == 0 || squared < bestSquared) {
      best = near;
      bestSquared = squared;
    }
  }
  return best;
}

// The edge of the black area nearest to the pick point: of the black pixels when the pick point
// is white, of the white ones inside the area it picked otherwise. 0 when memory ran out.
int SnapToBlackEdge(TPicture* picture, SnapQuery* query) {
  const geoPoint pick{query->pick_x, query->pick_y};
  if (rastPixelIsWhite(picture, &pick) == 0) rastNotImage(picture);
  // Only this search's own failure counts: an earlier one left as the last error stays.
  const int earlier = rastGetLastError();
  rastClearLastError();
  geoPoint pixel{};
  const int found = rastFindClosestBlackPixel(picture, &pick, &pixel);
  const int failure = rastGetLastError();
  RastLastError = earlier;
  if (found == 0) return failure == kRastOutOfMemory ? 0 : 1;
  const geoPoint edge = NearestPixelEdgePoint(pixel, pick);
  OfferCircleCandidate(query, edge.x, edge.y, kSnapBlackEdge);
  return 1;
}

}  // namespace

int r2vSnapVectorise(TPicture* picture, SnapHandler handler, SnapQuery* query) {
  const int answer = GuardedRun(kRecogCad, [&](vrRecogParam* param) {
    // The CAD conversion's size limits; the width settings and the gap limit keep their
    // defaults, and no junction triangles are made.
    param->resolution =
        static_cast<std::int16_t>(GuardedResolution(rastGetImageRowDPI(picture)));
    param->minObjectSpan = 0;
    param->noiseSpan = 4;
    param->smallMinSpan = 0;
    param->smallSpan = 0;
    param->junctionCleanup = 0;
    set_geom_tolerance(1);
    VrR2vResult* result = vrCadR2vTPicture(picture, param, nullptr);
    if (result == nullptr) return 0;
    if (result->main != nullptr && result->main->first_object != nullptr) {
      PassesUpToJunctions(result->main, param);
      handler(result->main, query);
    }
    R2vRunCleanup = {nullptr, nullptr, nullptr};
    vrFreeR2vResult(result);
    return 1;
  });
  // A run the library ended answers 24 or 27.
  return answer == 1 ? 1 : 0;
}

int r2vObjectSnap(TPicture* picture, const geoPoint* pick, double aperture, int mode,
                  geoPoint* point, std::int32_t* kind) {
  SnapQuery query = MakeSnapQuery(pick->x, pick->y, aperture, mode);
  if (mode != kSnapBlackEdge) r2vSnapVectorise(picture, r2vSnapDispatch, &query);
  *kind = query.kind;
  if (query.kind != 0) *point = geoPoint{query.best_x, query.best_y};
  if ((mode & kSnapBlackEdge) == 0) return 1;
  if (SnapToBlackEdge(picture, &query) == 0) return 0;
  if (query.kind == kSnapBlackEdge) {
    *kind = kSnapBlackEdge;
    *point = geoPoint{query.best_x, query.best_y};
  }
  return 1;
}
