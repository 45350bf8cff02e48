// The CAD runs: recognition, the post-passes with their progress, and the output scan.
#include <cstdint>
#include <vector>

#include "raster/cr2vlib/current_database.h"
#include "raster/cr2vlib/deseg_passes.h"
#include "raster/cr2vlib/extended_geometry.h"
#include "raster/cr2vlib/pass_drivers.h"
#include "raster/cr2vlib/resolution_guard.h"
#include "raster/picture/ragged_edges.h"
#include "raster/r2vtool/arc_pixel_fit.h"
#include "raster/r2vtool/bowed_lines.h"
#include "raster/r2vtool/chords_on_strokes.h"
#include "raster/r2vtool/dot_ends.h"
#include "raster/r2vtool/filled_shapes.h"
#include "raster/r2vtool/free_line_ends.h"
#include "raster/r2vtool/halftone_areas.h"
#include "raster/r2vtool/lines_on_ink.h"
#include "raster/r2vtool/rounded_corners.h"
#include "raster/r2vtool/bare_corners.h"
#include "raster/r2vtool/split_corners.h"
#include "raster/r2vtool/stem_axes.h"
#include "raster/r2vtool/stroke_changes.h"
#include "raster/r2vtool/r2v_progress.h"
#include "raster/r2vtool/r2v_runs.h"
#include "raster/r2vtool/run_guard.h"
#include "raster/r2vtool/shape_strokes.h"
#include "raster/r2vtool/strokes_erasing_keeps.h"
#include "raster/r2vtool/strokes_written_once.h"
#include "raster/r2vtool/thick_line_ends.h"
#include "raster/rastedit/rast_images.h"

namespace {

struct CadOptions {
  double orthoTolerance;
  int orthoUseWidth;
  double gridTolerance;
  int gridUseWidth;
  int composedSegments;
  int promoteAlignments;
  R2vEntityCallback callback;
  const geoPolyline* rectify;
  int junctionCleanup;
  int gridFlag;
  int lineStyles;
  int gapLimit;
  R2vPasses passes;
};

// The post-passes after recognition, each followed by its progress value.
// picture is null for a run on grabbed objects; scanned is the caller's picture when picture is
// its smoothed copy, else picture.
int PostPassesAndOutput(VrDatabaseHandle* main, vrRecogParam* param, const CadOptions& o,
                        TPicture* picture, TPicture* scanned) {
  const bool refine = o.passes == R2vPasses::kAll;
  if (refine) vrFillHoles(main);
  R2vReportProgress(91);
  if (refine) VrCadTopoDeseg(main, param);
  R2vReportProgress(93);
  if (refine) vrCadRightAnglePass(main, param);
  R2vReportProgress(94);
  if (refine) vrCadJunctionCleanup(main, param);
  R2vReportProgress(95);
  if (refine) VrCadSpatialDeseg(main, param);
  R2vReportProgress(97);
  r2vSnapPass(main, o.orthoTolerance, o.orthoUseWidth, o.gridTolerance, o.gridUseWidth,
              o.composedSegments, refine ? o.promoteAlignments : 0, refine ? 1 : 0, o.rectify,
              o.gridFlag, refine ? o.lineStyles : 0);
  r2vFitArcsToPixels(main, picture);
  if (refine) r2vMeetAtSplitCorners(main, picture);
  if (refine) r2vMeetAtBareCorners(main, picture);
  if (refine) r2vRoundFilletedCorners(main, picture);
  if (refine) r2vReachFreeLineEnds(main, picture, scanned, param->resolution);
  if (refine) r2vKeepLinesOnInk(main, picture, scanned, o.gapLimit);
  R2vReportProgress(99);
  if (!refine) {
    const int handedOut = R2vCadOutputScan(main, o.callback);
    R2vReportProgress(100);
    return handedOut;
  }
  std::vector<R2vPrimitive> primitives = r2vCollectCadPrimitives(main);
  r2vRunLinesIntoEndDots(primitives, picture);
  r2vFitStemsToTheirInk(primitives, picture);
  r2vWriteOrLeaveFilledShapesWhole(primitives, picture, scanned);
  r2vSplitLinesAtStrokeChanges(primitives, picture);
  r2vMoveChordsOntoTheirStrokes(primitives, scanned);
  r2vFollowBowedLines(primitives, picture);
  r2vBridgeThickStrokesAtCrossings(primitives, scanned);
  R2vKeepPrimitivesDrawable(primitives, picture);
  r2vDeclineHalftoneStrokes(primitives, scanned);
  r2vDropStrokesOfShapesLeftWhole(primitives, scanned);
  r2vDropStrokesErasingKeeps(primitives, scanned);
  r2vRunThickLinesToTheirInkEnds(primitives, scanned);
  r2vWriteStrokesOnce(primitives);
  const int handedOut = r2vHandOutPrimitives(primitives, o.callback);
  R2vReportProgress(100);
  return handedOut;
}

// list is null for a picture run; scanned is the caller's picture when picture is its smoothed
// copy.
int RunCad(TPicture* picture, VrGrabList* list, int resolution, const CadOptions& o,
           TPicture* scanned = nullptr) {
  return GuardedRun(kRecogCad, [&](vrRecogParam* param) {
    param->resolution = static_cast<std::int16_t>(
        GuardedResolution(picture != nullptr ? rastGetImageRowDPI(picture) : resolution));
    param->minObjectSpan = 0;
    param->noiseSpan = 4;
    param->junctionCleanup = o.junctionCleanup;
    param->smallMinSpan = 0;
    param->smallSpan = 0;
    param->spare2 = 0;
    param->maxLineWidth = 64;
    param->gapLimit = static_cast<std::int16_t>(o.gapLimit);
    set_geom_tolerance(1);
    VrR2vResult* result = picture != nullptr
                              ? vrCadR2vTPicture(picture, param, R2vCadProgressRelay)
                              : vrCadR2vObjects(list, param, R2vCadProgressRelay);
    int answer = kR2vNothing;
    if (result != nullptr && result->main != nullptr && result->main->first_object != nullptr) {
      // Nothing handed out counts as nothing recognised, so an erasing caller erases nothing.
      if (PostPassesAndOutput(result->main, param, o, picture,
                              scanned != nullptr ? scanned : picture) > 0) answer = kR2vDone;
    }
    R2vRunCleanup = {nullptr, nullptr, nullptr};
    vrFreeR2vResult(result);
    return answer;
  });
}

}  // namespace

int rastCadR2v(TPicture* picture, double orthoTolerance, int orthoUseWidth, double gridTolerance,
               int gridUseWidth, int composedSegments, int promoteAlignments,
               R2vEntityCallback callback, const geoPolyline* rectify, int junctionCleanup,
               int gridFlag, int lineStyles, int gapLimit, R2vPasses passes) {
  if (picture == nullptr) return kR2vNothing;
  const CadOptions o{orthoTolerance, orthoUseWidth,   gridTolerance, gridUseWidth,
                     composedSegments, promoteAlignments, callback,   rectify,
                     junctionCleanup, gridFlag,       lineStyles,    gapLimit, passes};
  // Scanned strokes with ragged edges fall apart into pieces and spurs when traced as they are:
  // they are traced from a smoothed copy, and the caller's pixels stay as they were.
  // The measuring works in standard containers: a refused allocation there is a shortage too.
  TPicture* smoothed = nullptr;
  int answer = kR2vNoMemory;
  try {
    const EdgeSmoothing smoothing = MeasureRaggedEdges(picture, EdgeRules::kKeepStrokes);
    if (!smoothing.ragged) return RunCad(picture, nullptr, 0, o);
    smoothed = CopyTPicture(picture);
    if (smoothed != nullptr && ApplyEdgeChanges(smoothed, smoothing.changes) != 0)
      answer = RunCad(smoothed, nullptr, 0, o, picture);
  } catch (...) {
    answer = kR2vNoMemory;
  }
  if (smoothed != nullptr) FreeTPicture(smoothed);
  return answer;
}

int rastCadR2vObjects(VrGrabList* list, double orthoTolerance, int orthoUseWidth,
                      double gridTolerance, int gridUseWidth, int composedSegments,
                      int promoteAlignments, R2vEntityCallback callback,
                      const geoPolyline* rectify, int junctionCleanup, int gridFlag,
                      int lineStyles, int gapLimit, int resolution) {
  const CadOptions o{orthoTolerance, orthoUseWidth,   gridTolerance, gridUseWidth,
                     composedSegments, promoteAlignments, callback,   rectify,
                     junctionCleanup, gridFlag,       lineStyles,    gapLimit, R2vPasses::kAll};
  return RunCad(nullptr, list, resolution, o);
}
