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

// The thick pen: a stroke this wide or wider (0.6 mm, a drawing's widest pen as scanned) holds
// a filled core along its middle and erasing takes it whole, as it takes a note head, an
// arrowhead, a marker or a title block's fill.
inline constexpr double kThickPenInches = 7.0 / 300;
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
  // The thick pen's pixels across.
  double thickPen;
  // The depth (chessboard distance to white paper, pixels) of a filled shape's core: its pixels
  // are the centres of whole squares of ink (2 filledDepth - 1 pixels a side) no wider than the
  // thick pen, so that a thick pen's stroke holds them.
  int filledDepth;
  // Shapes more than this many pixels across are long enough to hold strokes side by side.
  int largestShape;
};

inline DrawingMeasures DrawingMeasuresOf(const TPicture* picture) {
  // To a millionth of a pixel, so that the inches' rounding never takes a pixel off: 7 at 300 dpi.
  const double thickPen = std::round(kThickPenInches * MeasuringResolution(picture) * 1e6) / 1e6;
  return {thickPen, int(std::floor((thickPen + 1) / 2)), MeasuredPixels(picture, kLargestShapeInches)};
}

// The rows beyond a filled shape's core that its squares of ink and the shapes it may be taken
// with reach: a window about a core this much wider holds all that erasing reads of it.
inline int FilledShapeMargin(const DrawingMeasures& m) { return m.largestShape + m.filledDepth + 2; }
