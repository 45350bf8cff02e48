// Halftone areas of a page: a dithered or screened photograph, printed as dots and holes a pixel or
// three across at a pitch of a few pixels. Recognition finds "strokes" there too (streaks of dots
// that happen to line up, the ragged rim of a dark patch), but they are no line art: a line along
// such a streak has white dots on both sides of it and no stroke of its own for erasing to take,
// so it would stand in the drawing over ink that stays. Such entities are not written; the
// photograph stays whole in the image.
//
// The texture tells a halftone from line art: in a halftone, the pieces of ink and of paper (black
// pieces joined at corners too, white ones side by side only) are mostly tiny, within 0.01 inch (3
// x 3 pixels up to 300 dpi), and crowd together; in line art, even dense hatching, waves or small
// type, paper and strokes run on, and tiny pieces are scattered specks, counters of small letters,
// dots of i and the odd pocket between ragged strokes. A cell of the page (2/25 inch square) lies
// in a halftone area when the square of 5 x 5 cells about it holds more than one tiny piece per 60
// pixels (above 300 dpi, per 1/1500 square inch, a piece of one pixel there being a ragged edge's,
// no printed dot); a cell mostly of ink joined to such cells is the photograph's dark tone, which
// holds few tiny pieces, and lies in the area too.
// Hatching of a one-pixel pen two pixels apart, scanned ragged, is a line screen rather than line
// art: along the rows or columns its bridges leave pockets of paper as dense as a halftone's dots,
// and some of it reads as halftone.
#pragma once

#include <cstdint>
#include <vector>

#include "raster/picture/tpicture.h"
#include "raster/r2vtool/filled_shapes.h"
#include "raster/r2vtool/r2v_callbacks.h"

// Which cells of the picture lie in a halftone area.
struct HalftoneAreas {
  std::int32_t cell = 1, columns = 0, rows = 0;
  std::vector<char> halftone;  // row by row
  bool At(double x, double y) const;
};

// The halftone areas of `picture` (only read); none when it cannot be measured.
HalftoneAreas r2vFindHalftoneAreas(TPicture* picture);

// Drops the primitives (records in 1/1024 px) that lie mostly in a halftone area of `picture`:
// lines, arcs and circles whose centre-line runs more than half its length there, filled
// triangles whose middle lies there.
void r2vDeclineHalftoneStrokes(std::vector<R2vPrimitive>& primitives, TPicture* picture);

// For a run that hands its primitives out as it finds them (the map run): while the filter
// lives, the callback it answers hands on to `callback` only the primitives that do not lie mostly
// in a halftone area of `picture` (lines in 1/1024 px, polylines {pen, count, points} in pixels),
// and answers 0 (nothing written) for the others. One filter at a time.
class HalftoneFilter {
 public:
  HalftoneFilter(TPicture* picture, R2vEntityCallback callback);
  ~HalftoneFilter();
  HalftoneFilter(const HalftoneFilter&) = delete;
  HalftoneFilter& operator=(const HalftoneFilter&) = delete;
  R2vEntityCallback Callback() const;

 private:
  static int Pass(int kind, void* data);
  HalftoneAreas areas_;
  R2vEntityCallback callback_;
};
