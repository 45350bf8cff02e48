// The walking machinery of segment selection: a tracer stands on one run (a cross-section of a
// black stroke) and advances one row at a time. An upright tracer reads the source's rows; a
// transposed one reads a transposed copy of a span x span square of the source (its local
// window), so that it walks along columns, and slides that window when it reaches its edge.
//
// Runs are {first column, end column exclusive}. A run [s, e) touches [s0, e0) when e >= s0 and
// s <= e0 (they overlap or meet at a corner).
#pragma once

#include <cstdint>

#include "raster/picture/tpicture.h"
#include "raster/select/pixel_window.h"

struct SegmentTracer;
struct RunListPair;

// What one segment selection shares among its tracers; everything here is released by
// ReleaseSegmentCall.
struct SegmentCall {
  TPicture* source;
  TPicture* target;
  // The target's transpose, written by transposed tracers.
  TPicture* transposedTarget;
  // Exploration marks, upright and transposed; never cleared during a call.
  TPicture* scratch;
  TPicture* transposedScratch;
  // Inside the source.
  PixelWindow window;
  std::int32_t span;
  SegmentTracer* tracers;
  RunListPair* freePairs;
  // Columns each run list of a pair can hold.
  std::uint32_t listColumns;
  // One row of the target, for the selection test and for copying local windows.
  std::int32_t* rowRuns;
  // Set by the first allocation or write that fails; the selection then answers 0.
  bool failed;
};

struct SegmentTracer {
  SegmentTracer* poolNext;
  SegmentCall* call;
  TPicture* picture;
  TPicture* target;
  // Upright: the call window; transposed: 0, 0, span, span.
  std::int32_t left, top, right, bottom;
  // Transposed: the source column of local row 0 and the source row of local column 0.
  std::int32_t originColumn, originRow;
  std::int32_t first, end, row;
  // After an orientation switch, the row at the other end of the run being crossed.
  std::int32_t farRow;
  std::int32_t width;
  std::int32_t previousFirst, previousEnd, previousWidth;
  RunListPair* lists;
  std::int32_t* current;
  std::int32_t* previous;
  // Index into current of the next run to consider.
  std::int32_t cursor;
  std::int32_t step;
  std::int32_t event;
  bool transposed;
  bool ownsPicture;
  // On rows restrictionFirstRow .. restrictionLastRow only the columns restrictionFirstColumn ..
  // restrictionLastColumn are read; restrictionFirstRow -1 means no restriction.
  std::int32_t restrictionFirstColumn, restrictionLastColumn;
  std::int32_t restrictionFirstRow, restrictionLastRow;
  bool inUse;
};

// Sets up the call's pictures and lists; false when memory runs out (the call must still be
// released).
bool InitSegmentCall(SegmentCall* call, TPicture* source, TPicture* target, PixelWindow window,
                     std::int32_t span);
void ReleaseSegmentCall(SegmentCall* call);

// A zeroed tracer of the call that is in use and has a run-list pair; null when memory runs out.
SegmentTracer* NewTracer(SegmentCall* call);
// An independent copy sharing no lists and owning no picture; null when memory runs out.
SegmentTracer* CopyTracer(const SegmentTracer* tracer);
void ReleaseTracer(SegmentTracer* tracer);

bool RunsTouch(std::int32_t first, std::int32_t end, std::int32_t first0, std::int32_t end0);

// The tracer's row range: upright top .. bottom - 1 of the call window, transposed 0 .. span - 1.
bool TracerRowInRange(const SegmentTracer* tracer, std::int32_t row);
// Reads a row into list under the interval rules (around the current run, or the local window,
// cut by the restriction), without sliding.
void ReadTracerRowInto(SegmentTracer* tracer, std::int32_t row, std::int32_t* list);
// Moves the cursor onto the leftmost run of the current list touching the current run.
void SetTracerCursor(SegmentTracer* tracer);

int ReadTracerRow(SegmentTracer* tracer);
int TakeTracerRun(SegmentTracer* tracer);
int StartTracerRow(SegmentTracer* tracer);
int MakeTracerWindow(SegmentTracer* tracer, std::int32_t originColumn, std::int32_t originRow);
int SlideTracerWindow(SegmentTracer* tracer, bool runOnCurrentRow);
int PutTracerRun(SegmentTracer* tracer);
int TestTracerRun(SegmentTracer* tracer);
