// Thin straight lines of a picture, found in one sweep over its row runs: runs that continue one
// another from row to row are followed as tracks, long runs along lines that lie near the rows
// and short runs along lines that stand near the columns, and every track's pixels are fitted by
// least squares. A track that is long, straight and no thicker than a pen is a line; its angle
// comes from all its pixels, far below a pixel over its length. The work follows the runs, not
// the objects the lines belong to.
#pragma once

#include <cstdint>

#include "raster/picture/tpicture.h"

struct LineTrackLimits {
  std::int32_t minimumLength;  // along the line's axis, pixels
  std::int32_t widestPen;      // across the line, pixels; also the widest crossing bridged
  double maximumAngle;         // from the axis, radians
};

// A line found: its angle (radians; a positive angle makes rows fall to the right, and a
// column turned the same way has the same angle), its extent along its axis, its axis, its
// centre, and whether it reaches the picture's border at an end.
struct LineTrack {
  double angle;
  std::int32_t length;
  bool horizontal;
  double centreX, centreY;
  bool reachesBorder;
};

using LineTrackSink = void (*)(const LineTrack& line, void* context);

// Sweeps the box (inclusive, clipped to the picture) and hands every line to the sink. Answers
// 1, or 0 when memory ran out (lines may have been handed over before).
int FindLineTracks(TPicture* picture, std::int32_t firstColumn, std::int32_t firstRow,
                   std::int32_t lastColumn, std::int32_t lastRow, const LineTrackLimits& limits,
                   LineTrackSink sink, void* context);
