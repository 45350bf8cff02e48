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
#include "raster/r2vtool/rings_along_stems.h"
#include "raster/r2vtool/run_guard.h"
#include "raster/r2vtool/shape_strokes.h"
#include "raster/r2vtool/strokes_erasing_keeps.h"
#include "raster/r2vtool/strokes_written_once.h"
#include "raster/r2vtool/tangent_meetings.h"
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
  R2vConverted converted;
};

// The post-passes after recognition, each followed by its progress value, with its contract
// where it is listed: what it may move, drop or add, and why it comes where it does.
// picture is null for a run on grabbed objects; scanned is the caller's picture when picture is
// its smoothed copy, else picture.
int PostPassesAndOutput(VrDatabaseHandle* main, vrRecogParam* param, const CadOptions& o,
                        TPicture* picture, TPicture* scanned) {
  const bool refine = o.passes == R2vPasses::kAll;
  // The database passes work on the records and their pixel form.
  // Fills the pinholes of the objects' pixel form; adds and drops no record. First, so that the
  // joining reads strokes without them.
  if (refine) vrFillHoles(main);
  R2vReportProgress(91);
  // Joins the pieces that meet at shared junctions into longer records, which replace them.
  if (refine) VrCadTopoDeseg(main, param);
  R2vReportProgress(93);
  // Retypes the right-angle links; moves and drops nothing. After the joining, on its links.
  if (refine) vrCadRightAnglePass(main, param);
  R2vReportProgress(94);
  // When asked for, cleans up the junctions the joined records meet at.
  if (refine) vrCadJunctionCleanup(main, param);
  R2vReportProgress(95);
  // Joins pieces that only lie close together, anywhere, into a new object.
  if (refine) VrCadSpatialDeseg(main, param);
  R2vReportProgress(97);
  // Alignment promotion, direction and grid snapping, junctions and the composed records: may
  // move any end and compose records. Last on the recognised topology: every pass after it
  // reads the geometry as snapped.
  r2vSnapPass(main, o.orthoTolerance, o.orthoUseWidth, o.gridTolerance, o.gridUseWidth,
              o.composedSegments, refine ? o.promoteAlignments : 0, refine ? 1 : 0, o.rectify,
              o.gridFlag, refine ? o.lineStyles : 0);
  // Moves each arc onto the circle its pixels fit (its ends kept) and bends a straight piece
  // into an arc where its pixels say so. Before the corner passes, which read arcs as bends.
  r2vFitArcsToPixels(main, picture);
  // Runs two sides on to the corner a short bend split, which is no longer handed out. Before
  // the fillets, so that such a bend is not taken for one.
  if (refine) r2vMeetAtSplitCorners(main, picture);
  // Runs two sides on to the corner hole filling merged with a hatch line; adds, drops nothing.
  if (refine) r2vMeetAtBareCorners(main, picture);
  // Puts an arc fitted to a fillet's pixels in place of its bend, the sides ending where it
  // touches them. After the sharp corners, which took the bends that are no fillets.
  if (refine) r2vRoundFilletedCorners(main, picture);
  // Runs free line and arc ends on over their last pixels and across a short cut, and joins two
  // pieces of one line cut at a crossing into one. After the corners, whose ends are no longer
  // free.
  if (refine) r2vReachFreeLineEnds(main, picture, scanned, param->resolution);
  // Moves line ends over white paper back onto ink, reopens an arc the joining closed across a
  // gap, joins two lines a scan's single cut broke apart. Last on the records, so that every end
  // the passes before moved is held to the ink.
  if (refine) r2vKeepLinesOnInk(main, picture, scanned, o.gapLimit);
  R2vReportProgress(99);
  if (!refine) {
    const int handedOut = R2vCadOutputScan(main, o.callback);
    R2vReportProgress(100);
    return handedOut;
  }
  // From here on the passes work on the primitives in output order; kind 0 is not handed out.
  std::vector<R2vPrimitive> primitives = r2vCollectCadPrimitives(main);
  // Moves a line's end and an arc's end that meet tangentially onto the tangent point, and
  // hands out a flat arc as the line of its chord; adds and drops nothing. First: the passes
  // after it read where strokes meet, and a line run on into the arc it is tangent to meets it
  // away from the tangent point.
  r2vMeetArcsAtTangents(primitives);
  // Runs a line on from the rim of the dot beyond its end to the dot's centre; adds and drops
  // nothing. Before the filled shapes, so that the dot is found as a shape at the line's end.
  r2vRunLinesIntoEndDots(primitives, picture);
  // Puts a short thick stem recognition traced leaning onto the axis of its ink, and adds a line
  // for one recognition took into the junction and kept no record of. Before the filled shapes,
  // so that the stem's own ink is no shape on the line it leaves.
  r2vFitStemsToTheirInk(primitives, picture);
  // Per filled shape on a line: writes it whole (adds filled triangles, runs the line on through
  // it, drops recognition's triangles and the stubby lines inside), or, where the pixels will be
  // erased, leaves it whole (takes the line out of it, drops those triangles and lines); adds a
  // line for a short bar leaving a line. Before the stroke passes, which then read each line as
  // one stroke beside the shapes.
  r2vWriteOrLeaveFilledShapesWhole(primitives, picture, scanned, o.converted);
  // Writes a line that changes from its stroke onto a close neighbour as one line per stroke,
  // or cuts it back to its own. Before the chords and bows, which read a line as one stroke.
  r2vSplitLinesAtStrokeChanges(primitives, picture);
  // Puts arcs or pieces on a curved stroke in place of lines written as its chords, but for
  // pieces another line or arc stands for already.
  r2vMoveChordsOntoTheirStrokes(primitives, scanned);
  // Splits a bowed line into pieces that follow its ink and moves outer ends onto the ink's
  // centre. After the stroke changes and chords, so that each line it bends is one stroke.
  r2vFollowBowedLines(primitives, picture);
  // Adds lines joining two thick strokes' ends across the crossings recognition left untraced.
  // After the lines are in place, so that only ends that stay are joined.
  r2vBridgeThickStrokesAtCrossings(primitives, scanned);
  // Cuts ends back into the picture and drops what misses it or is under half a pixel long.
  // After every pass that runs ends on (to dots, tips, corners, bridges), before the passes that
  // judge what erasing takes.
  R2vKeepPrimitivesDrawable(primitives, picture);
  // Drops what lies mostly in a photograph (a halftone area): no line art.
  r2vDeclineHalftoneStrokes(primitives, scanned);
  // Where the pixels will be erased, drops the strokes over a letter or a large filled shape the
  // erasing keeps whole, then those over letters whose ink the erasing would not take. They judge
  // the entities as they will be handed out, so they come after every pass that moves them.
  if (o.converted == R2vConverted::kErased) {
    r2vDropStrokesOfShapesLeftWhole(primitives, scanned);
    r2vDropStrokesErasingKeeps(primitives, scanned);
  }
  // Runs a thick line on to where its stroke's full width ends, where no primitive handed out
  // lies over the new end: after the drops, so that a stroke they withheld does not stop it.
  r2vRunThickLinesToTheirInkEnds(primitives, scanned);
  // Opens a circle whose ring runs along a line's stroke (a bowl closed on its stem) into the arc
  // off the line; adds and drops nothing. Before the strokes written once, which then read the
  // bowl and its stem as two strokes meeting.
  r2vOpenRingsAlongStems(primitives);
  // Drops a line or arc lying inside another's body, the shorter prong of a fork that is one
  // stroke, an arc along a line's stroke and a stub lying on strokes that hold its ink, and cuts
  // back (or drops) a line running from an end along another's stroke. Last, since every pass
  // before may put a second primitive over one stroke (pieces, bridges, run-ons).
  r2vWriteStrokesOnce(primitives, scanned);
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
               int gridFlag, int lineStyles, int gapLimit, R2vPasses passes,
               R2vConverted converted) {
  if (picture == nullptr) return kR2vNothing;
  const CadOptions o{orthoTolerance, orthoUseWidth,   gridTolerance, gridUseWidth,
                     composedSegments, promoteAlignments, callback,   rectify,
                     junctionCleanup, gridFlag,       lineStyles,    gapLimit, passes, converted};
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
                     junctionCleanup, gridFlag,       lineStyles,    gapLimit, R2vPasses::kAll,
                     R2vConverted::kErased};
  return RunCad(nullptr, list, resolution, o);
}
