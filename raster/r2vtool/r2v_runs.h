// The raster-to-vector runs: a bilevel picture (or a list of grabbed objects) is recognised, the
// post-passes run in a fixed order with progress between them, and every finished primitive is
// handed to the caller's entity callback. Each run guards the recognition: an error logged by the
// library ends the run, frees its work and restores the error handlers it found.
//
// Answers, the engine's own since the engine passes them on: done, nothing recognised (also a CAD
// run that handed nothing out), internal error, out of memory.
#pragma once

#include <cstdint>
#include <vector>

#include "raster/cr2vlib/database_handle.h"
#include "raster/cr2vlib/object_grab.h"
#include "raster/picture/geometry/geo_records.h"
#include "raster/picture/tpicture.h"
#include "raster/rastedit/redit_answers.h"
#include "raster/r2vtool/r2v_callbacks.h"

struct R2vPrimitive;

// The answers of a run.
inline constexpr int kR2vDone = kReditDone;
inline constexpr int kR2vNothing = kReditNothingRecognised;
inline constexpr int kR2vError = kReditStepFailed;
inline constexpr int kR2vNoMemory = kReditOutOfMemory;
inline constexpr int kR2vAnswers[] = {kR2vDone, kR2vNothing, kR2vError, kR2vNoMemory};

// The passes a run makes after recognition. The conversion commands make them all; a comparison
// of a run with and without its refinement (tests, benchmarks) asks one call for less.
enum class R2vPasses {
  kAll,
  // The CAD run hands out the records as recognition made them: no hole filling, no
  // de-segmentation passes, no right-angle or junction clean-up, no alignment promotion or line
  // styles, no junction processing. The map run leaves out its three joining (de-segmentation)
  // drivers and keeps its hole filling and junction processing.
  kNoRefinement,
};

// What becomes of the converted pixels once a CAD run has handed its entities out: the
// conversion's erase option erases those its entities account for, else they all stay in the
// picture. Erasing takes the pixels under every entity and leaves a filled shape or a letter's ink
// whole where the entities do not draw it, so a run whose pixels will be erased withholds what
// the erasing would handle badly (a line's stretch through a filled shape left whole, the strokes
// of a letter the erasing keeps whole or would not take); a run whose pixels stay hands them out.
enum class R2vConverted { kErased, kKept };

// CAD conversion of a picture. The rectify record holds pairs of items {origin}, {angle,
// spacing}. Then the junction clean-up switch, the grid flag, the line-style switch, the gap limit
// (pixels), the passes after recognition and what becomes of the converted pixels.
int rastCadR2v(TPicture* picture, double orthoTolerance, int orthoUseWidth, double gridTolerance,
               int gridUseWidth, int composedSegments, int promoteAlignments,
               R2vEntityCallback callback, const geoPolyline* rectify, int junctionCleanup,
               int gridFlag, int lineStyles, int gapLimit, R2vPasses passes = R2vPasses::kAll,
               R2vConverted converted = R2vConverted::kErased);
// The same over a list of grabbed objects the caller prepared, at the given resolution (dpi).
int rastCadR2vObjects(VrGrabList* list, double orthoTolerance, int orthoUseWidth,
                      double gridTolerance, int gridUseWidth, int composedSegments,
                      int promoteAlignments, R2vEntityCallback callback,
                      const geoPolyline* rectify, int junctionCleanup, int gridFlag,
                      int lineStyles, int gapLimit, int resolution);
// Map (contour) conversion: lengths in inches, a table of at least 8 pen widths in inches.
int rastMapR2v(TPicture* picture, double maxLineWidth, const double* widthTable, double smoothing,
               int composeSegments, int layerFill, int textString, double textOption,
               char units, R2vEntityCallback callback, R2vPasses passes = R2vPasses::kAll);

// The snapping step that ends the CAD run: alignment promotion (or owner reduction), extended
// integers, direction and grid snapping, junctions and the composed records.
VrDatabaseHandle* r2vSnapPass(VrDatabaseHandle* handle, double orthoTolerance, int orthoUseWidth,
                              double gridTolerance, int gridUseWidth, int composedSegments,
                              int promoteAlignments, int junctionFlag, const geoPolyline* rectify,
                              int gridFlag, int lineStyles);

// The map run's width classes in place: distinct ascending, then -1.
void SortMapLineWidths(std::int32_t widths[8]);
// The width classes of a map run from the eight pen widths in pixels: each raised to 2, sorted.
void MapWidthClassesFromPixels(const int pixels[8], std::int32_t classes[8]);

// The picture a map run converts. Junction processing moves line ends to where fitted lines meet,
// which for nearly parallel lines can lie far beyond the drawing: the map output keeps every
// point within (0, 0) .. (columns, rows), a point beyond it cut back along its own segment so
// that no line turns.
struct R2vMapBounds {
  double columns;
  double rows;
};

// Hands a map polyline record (kind 9) to the callback as one kind-5 primitive, its members
// walked from the polyline's start junction; the member links are freed afterwards.
void EmitMapPolyline(VrRecord* polyline, R2vEntityCallback callback, const R2vMapBounds& bounds);

// The output scans: every primitive of the database to the callback; answers how many were
// handed out.
int R2vCadOutputScan(VrDatabaseHandle* handle, R2vEntityCallback callback);
// The passes that move a CAD run's line ends (runs on to ink, through shapes, to corners) may
// carry one beyond the picture, where there is no ink, or onto the other: every line, arc and
// triangle handed out keeps within the picture's pixel centres, a line end cut back along its
// line, an arc end along its circle and a triangle corner held to the edge; a line shorter than
// half a pixel, or a line or an arc that misses the picture, goes out as nothing and its pixels
// stay.
void R2vKeepPrimitivesDrawable(std::vector<R2vPrimitive>& primitives, TPicture* picture);
// Lines (then progress 98), curves (99) and polylines (100) of a map database.
void R2vMapOutput(VrDatabaseHandle* handle, R2vEntityCallback callback,
                  const R2vMapBounds& bounds);

// Puts the CAD and map runs into the engine's backend table.
void r2vInstallEngineBackends();
