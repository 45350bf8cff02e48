// The sizes that the erasing of a conversion and the recognition before it judge a drawing's ink
// by, stated in inches of the drawing and read at the picture's resolution, so that the same
// sheet scanned at 200 or at 600 dpi keeps and erases the same strokes and shapes. Erasing and
// recognition read them from one DrawingMeasures made once from the picture they work on: a
// filled shape is then one thing to both, and recognition hands out only what erasing takes.
#pragma once

#include <algorithm>
#include <cmath>

#include "raster/picture/tpicture.h"

// The resolution the measures are read at. Below it a drawing's pens are three pixels or fewer
// and a pixel of a scanner's ragged edge is as wide as the differences the rules tell apart, so
// the measures stay at their pixels there (and for a picture that records no resolution).
inline constexpr double kMeasuresFinestFixed = 300.0;
// A resolution above this is taken as this, so that no measure outgrows the rules' arithmetic.
inline constexpr double kMeasuresHighest = 9600.0;

// A filled core is ink whose nearest white paper lies this far away or farther (chessboard
// distance): a band of ink over 2/75 in (0.68 mm) across, wider than the thickest pen of a
// drawing as scanned, as a note head, an arrowhead, a marker or a title block's fill is.
inline constexpr double kFilledCoreDepthInches = 1.0 / 75;
// A filled shape more than this across (a beam, a clef, a brace, a thick border) is long enough
// to hold strokes side by side; a note head, an arrowhead or a marker is smaller.
inline constexpr double kLargestShapeInches = 16.0 / 75;

inline double MeasuringResolution(const TPicture* picture) {
  const double dpi = picture != nullptr ? double(picture->rowDpi) : 0.0;
  if (!std::isfinite(dpi) || dpi < kMeasuresFinestFixed) return kMeasuresFinestFixed;
  return std::min(dpi, kMeasuresHighest);
}

// The pixels of the picture that `inches` of the drawing span, at MeasuringResolution.
inline int MeasuredPixels(const TPicture* picture, double inches) {
  return int(std::lround(inches * MeasuringResolution(picture)));
}

struct DrawingMeasures {
  // The depth (chessboard distance to white paper, pixels) of a filled shape's core.
  int filledDepth;
  // Shapes more than this many pixels across are long enough to hold strokes side by side.
  int largestShape;
};

inline DrawingMeasures DrawingMeasuresOf(const TPicture* picture) {
  return {MeasuredPixels(picture, kFilledCoreDepthInches), MeasuredPixels(picture, kLargestShapeInches)};
}

// The pixels across of the thinnest pen whose stroke holds a filled core along its middle (a
// square of ink reaching filledDepth - 1 each way): a thick stroke, which erasing takes whole.
inline int ThickPen(const DrawingMeasures& m) { return 2 * m.filledDepth - 1; }

// The rows beyond a filled shape's core that its squares of ink and the shapes it may be taken
// with reach: a window about a core this much wider holds all that erasing reads of it.
inline int FilledShapeMargin(const DrawingMeasures& m) { return m.largestShape + m.filledDepth + 2; }
