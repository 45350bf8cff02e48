// Short thick bars meeting a line: a stem wider than the line and a few pens long that leaves
// it at a slant has the ink of a filled shape on one side of the line, but it is a stroke.
#pragma once

#include <optional>
#include <vector>

#include "raster/picture/tpicture.h"
#include "raster/r2vtool/filled_shapes.h"
#include "raster/r2vtool/r2v_point.h"

// The thinnest bar, pixels (a 4 px pen's): thinner ink left beside a line is a letter's flag
// merging into its stem, a strand of a dense thin wave or the ragged edge of a close stroke.
inline constexpr double kR2vThinnestBar = 3.5;

// A stroke leaving a line: from `from`, on the line's axis where the stroke's axis meets it, to
// `to`, its far end less half its pen; `width` its pen in pixels.
struct R2vBar {
  R2vPoint from, to;
  double width;
};

// The bar as a plain line primitive: from its foot to its far end, its pen its width.
R2vPrimitive r2vLineOfBar(const R2vBar& bar);

// The bar that the ink `off` of `picture` (pixel centres on whole coordinates, beyond the
// stroke of the line from a along the unit direction u, `length` long, half its pen `half` and a
// stray pixel) is, if it is one: the ink lies on one side of the line only (bar its round end
// poking through the line's stroke, within its half pen and a pixel of its axis), in one piece,
// leaves it at 25 degrees or more, is of one width along its length (it fills the pen swept from
// the line to its round far end, bar a pixel in ten, and nothing of it lies outside; where no
// direction fills the whole pen, as on a ragged edge, the pen's core a ragged pixel inside its
// rim), is `thinnest` wide or wider, reaches at least two pens from the line's axis,
// meets the line on its ink between its ends, lies beside it a pen or more inside its ends and
// stands free (white paper along its sides and beyond its end). A head, a dot, a note head or a
// marker touching a line is wider in its middle or no longer than wide; a head's barb, a letter's
// flag or a wedge between strokes lies at a line's end or has other ink against its side.
// `thinnest` is the least pen in pixels a bar has (kR2vThinnestBar unless the caller knows more).
std::optional<R2vBar> r2vBarOffLine(const TPicture* picture, const std::vector<R2vPoint>& off,
                                    R2vPoint a, R2vPoint u, double length, double half,
                                    double thinnest = kR2vThinnestBar);

// The same choice made the plain way, for checking: every direction measured on every pixel of
// the ink and its pen counted, the ink looked up in a sorted list, the best taken in the order
// the directions are tried.
std::optional<R2vBar> r2vBarOffLineCountingEvery(const TPicture* picture,
                                                 const std::vector<R2vPoint>& off, R2vPoint a,
                                                 R2vPoint u, double length, double half,
                                                 double thinnest = kR2vThinnestBar);
