// Runs the definition bytes of one SHX shape (pen moves, strokes, arcs, subshapes) and burns its
// strokes into the image through the stroke primitives. Text, SHAPE entities, tolerance symbols
// and complex line types all draw their characters here. A shape's vectors are scaled, then
// widened, slanted, mirrored and turned by the text matrix and placed at the base point; arcs keep
// their radius whatever the matrix does to the vectors.
#pragma once

#include <cstdint>

#include "raster/picture/geometry/geo_records.h"
#include "rasterize/shx_font.h"
#include "rasterize/transform_chain.h"

// Where the pen is and where the command at hand takes it, in shape units times the scale,
// relative to the base point and before the matrix.
struct ShxPen {
  double currentX = 0;
  double currentY = 0;
  double nextX = 0;
  double nextY = 0;
};

// Where and how a text is set.
struct TextPlacement {
  double insertionX = 0;
  double insertionY = 0;
  double alignmentX = 0;
  double alignmentY = 0;
  double rotation = 0;  // radians
  double widthFactor = 1;
  double height = 1;
  double obliqueAngle = 0;  // radians
  std::int32_t backward = 0;
  std::int32_t upsideDown = 0;
  std::int32_t horizontalJustification = 0;
  std::int32_t verticalJustification = 0;
};

// Row-vector 2x2 matrices {m00, m01, m10, m11}: (x, y) x M = (x m00 + y m10, x m01 + y m11).
void Matrix2Multiply(const double a[4], const double b[4], double result[4]);
// Width factor, then oblique shear, backward and upside-down mirrors, then the rotation.
void TextMatrix(double m[4], const TextPlacement& placement);

// The pen's stroke from its current to its next point, through the matrix and placed at the
// base, drawn in drawing units with the pen width and the chain.
int DrawMatrixSegment(const ShxPen& pen, const double m[4], const double base[2], double w,
                      const TransformChain* chain);

// Runs the definition (the bytes after the shape's name; its end acts as the end code). The pen
// record and the scale carry over from the caller and back. 0 when the shape ended normally, 2
// when it failed (stack misuse shown as a message; a missing subshape, a zero scale divisor,
// subshapes nested deeper than 16 or more than 4096 of them, or a failing stroke end it too).
int DrawShxShape(ShxFont* font, ShxShape definition, const double base[2], const double m[4], ShxPen& pen,
                 double& scale, double rotation, int vertical, const TransformChain* chain, double w);

// The calls that receive the shapes' strokes in drawing units: segments, arcs (counter-clockwise
// from start to end) and whole circles. By default the stroke primitives that burn them.
struct ShxStrokeDrawers {
  int (*segment)(const geoPoint& p1, const geoPoint& p2, double w, const TransformChain* chain);
  int (*arc)(ArcRecord& arc, double w, const TransformChain* chain);
  int (*circle)(ArcRecord& circle, double w, const TransformChain* chain);
};
// Installs other drawers (none: the stroke primitives again); answers the ones installed before.
const ShxStrokeDrawers* SetShxStrokeDrawers(const ShxStrokeDrawers* drawers);
