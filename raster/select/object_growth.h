// Connected object growth: moves one connected object of a bilevel picture (the source) into a
// second picture of the same size (the target). Every pixel of the object is painted with the
// opposite colour in the source and set black in the target, whichever colour was followed.
// Objects are 8-connected and cut at the window's edges.
#pragma once

#include <cstdint>

#include "raster/picture/tpicture.h"
#include "raster/select/pixel_window.h"

struct SeedPoint {
  std::int32_t column;
  std::int32_t row;
};

// Points processed in list order.
struct SeedList {
  std::int32_t count;
  SeedPoint* points;
};

// Grows, for each seed inside the window on a pixel of the colour (1 black, 0 white), the object
// through it. Answers 1 when every seed was handled (also when none met the colour), 0 when
// memory ran out; the source is then as it was.
int SelectObjectTPicture(TPicture* source, TPicture* target, PixelWindow window,
                         std::int32_t colour, const SeedList* seeds);

// A run raster of the raster-to-vector code that a growth fills besides its target, reached
// through the raster's own operations. A run taken in row r is recorded in row r - rowOffset;
// writing back puts every recorded run black into the picture at its row + rowOffset.
struct RunRecorder {
  void* raster;
  std::int32_t rowOffset;
  // Sets columns column .. column + length - 1 of the row; 0 when the raster refuses the run.
  int (*addRun)(void* raster, std::int32_t column, std::int32_t row, std::int32_t length);
  // 0 when a row of the picture refused the runs.
  int (*writeBack)(TPicture* picture, void* raster, std::int32_t rowOffset);
};

// SelectObjectTPicture that also records every run it takes in the recorder's raster and, once
// every seed was handled, writes the raster back into the source, so that with colour 1 the
// source ends as it began while the target holds the object. A null recorder records nothing.
// A refused run or write back fails the growth like running out of memory: the answer is 0, the
// source is restored and the raster is not written back (it holds what was recorded).
int SelectObjectRecordingRuns(TPicture* source, TPicture* target, PixelWindow window,
                              std::int32_t colour, const SeedList* seeds,
                              const RunRecorder* recorder);

// Selects every object of the colour that the polyline (its vertices in order) crosses inside
// the window; the pixels under the polyline that do not have the colour are not selected. The
// target's previous content is discarded. Answers 1 when the target then holds a black pixel.
int SelectObjectPolyLinesTPicture(TPicture* source, TPicture* target, PixelWindow window,
                                  std::int32_t colour, const SeedList* polyline);
