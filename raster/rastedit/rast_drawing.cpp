#include "raster/rastedit/rast_drawing.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "raster/draw/arc.h"
#include "raster/draw/arc_geometry.h"
#include "raster/draw/circles.h"
#include "raster/draw/fat_line.h"
#include "raster/draw/polygon_fill.h"
#include "raster/draw/rectangle_fill.h"
#include "raster/draw/thin_line.h"
#include "raster/picture/row_access.h"
#include "raster/rastedit/rast_angles.h"
#include "raster/picture/rast_error.h"
#include "raster/rastedit/rast_points_buffer.h"
#include "raster/rastedit/rast_rounding.h"
#include "raster/rastedit/rast_ring_reach.h"
#include "raster/rastedit/rast_segment_reach.h"

namespace {

// The context's width as drawn: 0 and 1 are 1, and no figure is wider than the image's smaller
// side (a negative width, stored unsigned, is therefore that side).
std::uint32_t EffectiveWidth(TPicture* image, const GraphicsContext* context) {
  std::uint32_t width = std::max(context->lineWidth, 1u);
  std::uint32_t side = std::min(image->rows, image->columns);
  return width < side ? width : side;
}

// The end caps follow the context's own width, not the held one.
std::int32_t CapRadius(const GraphicsContext* context) {
  return RastHalfAway(double(context->lineWidth) / 2 - 1);
}

std::int32_t Colour(const GraphicsContext* context) { return std::int32_t(context->color); }

// A radius beyond which a disc about (x, y) covers the whole picture: the distance to its
// farthest corner and a margin. Caps are not held to the image like widths are, and the circle
// walk's cost grows with the radius, so a cap of a huge width is drawn with this radius instead:
// the same pixels.
std::int32_t CoveringRadius(TPicture* image, std::int32_t x, std::int32_t y) {
  double dx = std::max(std::fabs(double(x)), std::fabs(double(x) - double(image->columns)));
  double dy = std::max(std::fabs(double(y)), std::fabs(double(y) - double(image->rows)));
  return RastTruncate(std::ceil(std::sqrt(dx * dx + dy * dy)) + 2);
}

struct IntPoint {
  std::int32_t x, y;
};

// Thin figures truncate their coordinates, fat ones round them.
IntPoint Convert(double x, double y, bool fat) {
  if (fat) return {RastHalfAway(x), RastHalfAway(y)};
  return {RastTruncate(x), RastTruncate(y)};
}

bool VerticesMissing(const geoPolyline* polyline) {
  return polyline->count > 0 && polyline->vertices == nullptr;
}

// Missing figure 6, missing context 5, after the image (7).
int CheckFigure(TPicture* image, const void* figure, const GraphicsContext* context,
                const char* name) {
  if (image == nullptr) return RastFail(7, name);
  if (figure == nullptr) return RastFail(6, name);
  if (context == nullptr) return RastFail(5, name);
  return 1;
}

int FatSegment(TPicture* image, IntPoint a, IntPoint b, std::uint32_t width,
               const GraphicsContext* context) {
  return DrawFatLineTPicture(image, a.x, a.y, b.x, b.y, std::int32_t(width), Colour(context));
}

int ThinSegment(TPicture* image, IntPoint a, IntPoint b, const GraphicsContext* context) {
  return DrawThinLineTPicture(image, a.x, a.y, b.x, b.y, Colour(context));
}

// How far outside the picture a segment's pen and caps may lie and still reach into it.
double PenReach(const GraphicsContext* context) {
  return std::min(double(context->lineWidth), 1073741824.0) + 2;
}

// Whether a ring goes on to be drawn: one that misses the picture is done with (answer 1), one
// too large to draw is refused (answer 0, code 9).
bool RingToDraw(TPicture* image, const geoCircle& ring, const GraphicsContext* context, bool filled,
                const char* name, int* answer) {
  switch (RastRingReach(image, ring.cx, ring.cy, ring.radius, PenReach(context), filled)) {
    case RingReach::kMissesPicture: *answer = 1; return false;
    case RingReach::kTooLarge: *answer = RastFail(9, name); return false;
    case RingReach::kDrawn: return true;
  }
  return true;
}

}  // namespace

int DrawRoundEnds(TPicture* image, std::int32_t x, std::int32_t y, const GraphicsContext* context) {
  if (image == nullptr) return RastFail(7, "DrawRoundEnds");
  if (context == nullptr) return RastFail(5, "DrawRoundEnds");
  std::int32_t radius = CapRadius(context);
  if (radius < 2) return 1;
  return DrawFilledCircleTPicture(image, x, y, std::min(radius, CoveringRadius(image, x, y)),
                                  Colour(context));
}

int rastPoint(TPicture* image, const geoPoint* point, const GraphicsContext* context) {
  if (!CheckFigure(image, point, context, "rastPoint")) return 0;
  std::int32_t radius = std::int32_t(EffectiveWidth(image, context) / 2);
  std::int32_t x = RastTruncate(point->x);
  std::int32_t y = RastTruncate(point->y);
  if (radius >= 1) return DrawFilledCircleTPicture(image, x, y, radius, Colour(context));
  if (x < 0 || y < 0 || std::uint32_t(x) >= image->columns || std::uint32_t(y) >= image->rows)
    return 1;
  // The one-pixel write would bypass the undo journal, so it refuses like every other primitive.
  if (TPictureRecords(image)) return RastFail(3, "rastPoint");
  return PutSliceTPicture(image, std::uint32_t(y), std::uint32_t(x), x, Colour(context));
}

int rastLine(TPicture* image, const geoLine* line, const GraphicsContext* context) {
  if (!CheckFigure(image, line, context, "rastLine")) return 0;
  geoLine cut = *line;
  if (!RastCutSegmentToReach(image, PenReach(context), &cut)) return 1;
  std::uint32_t width = EffectiveWidth(image, context);
  bool fat = width >= 2;
  IntPoint a = Convert(cut.x1, cut.y1, fat);
  IntPoint b = Convert(cut.x2, cut.y2, fat);
  if (a.x == b.x && a.y == b.y) {
    geoPoint dot{double(a.x), double(a.y)};
    return rastPoint(image, &dot, context);
  }
  if (!fat) return ThinSegment(image, a, b, context);
  return DrawRoundEnds(image, a.x, a.y, context) && FatSegment(image, a, b, width, context) &&
         DrawRoundEnds(image, b.x, b.y, context);
}

int rastDrawPline(TPicture* image, const geoPolyline* polyline, const GraphicsContext* context) {
  if (!CheckFigure(image, polyline, context, "rastDrawPline")) return 0;
  if (VerticesMissing(polyline)) return RastFail(6, "rastDrawPline");
  std::int32_t n = polyline->count;
  if (n < 1) return 1;
  const geoPoint* v = polyline->vertices;
  if (n == 1) return rastPoint(image, &v[0], context);
  std::uint32_t width = EffectiveWidth(image, context);
  bool fat = width >= 2;
  auto vertex = [&](std::int32_t i) { return Convert(v[i].x, v[i].y, fat); };
  const double reach = PenReach(context);
  auto segment = [&](std::int32_t i, std::int32_t j) {
    geoLine cut{v[i].x, v[i].y, v[j].x, v[j].y};
    if (!RastCutSegmentToReach(image, reach, &cut)) return 1;
    IntPoint a = Convert(cut.x1, cut.y1, fat), b = Convert(cut.x2, cut.y2, fat);
    return fat ? FatSegment(image, a, b, width, context) : ThinSegment(image, a, b, context);
  };
  for (std::int32_t i = 0; i + 1 < n; ++i) {
    IntPoint a = vertex(i);
    if (fat && !DrawRoundEnds(image, a.x, a.y, context)) return 0;
    if (!segment(i, i + 1)) return 0;
  }
  IntPoint first = vertex(0), last = vertex(n - 1);
  if (!DrawRoundEnds(image, last.x, last.y, context)) return 0;
  if (polyline->flags == 1 && (first.x != last.x || first.y != last.y) && !segment(0, n - 1))
    return 0;
  return 1;
}

int rastDrawPolygon(TPicture* image, geoPolyline* polygon, const GraphicsContext* context) {
  if (!CheckFigure(image, polygon, context, "rastDrawPolygon")) return 0;
  polygon->flags = 1;
  return rastDrawPline(image, polygon, context);
}

int rastDrawMline(TPicture* image, const geoPolyline* polyline, const GraphicsContext* context) {
  if (!CheckFigure(image, polyline, context, "rastDrawMline")) return 0;
  if (VerticesMissing(polyline)) return RastFail(6, "rastDrawMline");
  const geoPoint* v = polyline->vertices;
  for (std::int32_t i = 0; i + 1 < polyline->count; i += 2) {
    geoLine segment{v[i].x, v[i].y, v[i + 1].x, v[i + 1].y};
    if (!rastLine(image, &segment, context)) return 0;
  }
  return 1;
}

int rastDrawArc(TPicture* image, const geoArc* arc, const GraphicsContext* context) {
  if (!CheckFigure(image, arc, context, "rastDrawArc")) return 0;
  double start = arc->startAngle, end = arc->endAngle;
  if (!RastNormaliseAngle(&start) || !RastNormaliseAngle(&end)) return RastFail(8, "rastDrawArc");
  int answer = 0;
  if (!RingToDraw(image, {arc->cx, arc->cy, arc->radius}, context, false, "rastDrawArc", &answer))
    return answer;
  ArcRecord record{arc->cx, arc->cy, arc->radius, arc->startAngle, arc->endAngle};
  std::int32_t sx, sy, mx, my, ex, ey;
  if (!ArcEndAndMidPoints(&record, &sx, &sy, &mx, &my, &ex, &ey)) return 0;
  std::uint32_t width = EffectiveWidth(image, context);
  return DrawRoundEnds(image, sx, sy, context) &&
         DrawArcTPicture(image, RastHalfAway(arc->cx), RastHalfAway(arc->cy),
                         RastHalfAway(arc->radius), std::int32_t(width), start, end,
                         Colour(context)) &&
         DrawRoundEnds(image, ex, ey, context);
}

int rastDrawCircle(TPicture* image, const geoCircle* circle, const GraphicsContext* context) {
  if (!CheckFigure(image, circle, context, "rastDrawCircle")) return 0;
  int answer = 0;
  if (!RingToDraw(image, *circle, context, false, "rastDrawCircle", &answer)) return answer;
  std::uint32_t width = EffectiveWidth(image, context);
  if (width < 2)
    return DrawCircleOutlineTPicture(image, RastTruncate(circle->cx), RastTruncate(circle->cy),
                                     RastTruncate(circle->radius), Colour(context));
  return DrawCircleTPicture(image, RastHalfAway(circle->cx), RastHalfAway(circle->cy),
                            RastHalfAway(circle->radius), std::int32_t(width), Colour(context));
}

int rastDrawFilledCircle(TPicture* image, const geoCircle* circle, const GraphicsContext* context) {
  if (!CheckFigure(image, circle, context, "rastDrawFilledCircle")) return 0;
  int answer = 0;
  if (!RingToDraw(image, *circle, context, true, "rastDrawFilledCircle", &answer)) return answer;
  return DrawFilledCircleTPicture(image, RastHalfAway(circle->cx), RastHalfAway(circle->cy),
                                  RastHalfAway(circle->radius), Colour(context));
}

namespace {

// 8 under name when the box reaches beyond the image's last column or row.
int CheckBoxInside(TPicture* image, const geoBox* box, const char* name) {
  if (box->xmin < 0 || box->ymin < 0 || box->xmax > double(image->columns) - 1 ||
      box->ymax > double(image->rows) - 1)
    return RastFail(8, name);
  return 1;
}

}  // namespace

int rastDrawRectangle(TPicture* image, const geoBox* extents, const GraphicsContext* context) {
  if (!CheckFigure(image, extents, context, "rastDrawRectangle")) return 0;
  if (!CheckBoxInside(image, extents, "rastDrawRectangle")) return 0;
  const geoBox& e = *extents;
  const geoLine sides[4] = {{e.xmin, e.ymin, e.xmax, e.ymin},
                            {e.xmax, e.ymin, e.xmax, e.ymax},
                            {e.xmax, e.ymax, e.xmin, e.ymax},
                            {e.xmin, e.ymax, e.xmin, e.ymin}};
  for (const geoLine& side : sides)
    if (!rastLine(image, &side, context)) return 0;
  return 1;
}

int rastDrawFilledRectangle(TPicture* image, const geoBox* box, const GraphicsContext* context) {
  if (!CheckFigure(image, box, context, "rastDrawFilledRectangle")) return 0;
  if (!CheckBoxInside(image, box, "rastDrawFilledRectangle")) return 0;
  return FillRectangleTPicture(image, std::uint32_t(box->xmin), std::uint32_t(box->ymin),
                               std::uint32_t(box->xmax), std::uint32_t(box->ymax),
                               Colour(context));
}

namespace {

// Drops every pair equal to the one before it, comparing neighbours only; answers the count left.
template <typename T>
std::int32_t DropRepeatedPairs(T* pairs, std::int32_t count) {
  if (count < 1) return 0;
  std::int32_t kept = 1;
  for (std::int32_t i = 1; i < count; ++i) {
    if (pairs[2 * i] == pairs[2 * (kept - 1)] && pairs[2 * i + 1] == pairs[2 * (kept - 1) + 1])
      continue;
    pairs[2 * kept] = pairs[2 * i];
    pairs[2 * kept + 1] = pairs[2 * i + 1];
    ++kept;
  }
  return kept;
}

// The polygon's (y, x) pairs, cut to the picture's reach when a vertex lies beyond the integer
// coordinates; false when nothing of it is left to fill.
bool PolygonPairsInReach(const TPicture* image, const geoPolyline* polygon,
                         std::vector<double>* pairs) {
  const std::int32_t n = std::max(polygon->count, 0);
  pairs->resize(std::size_t(n) * 2);
  for (std::int32_t i = 0; i < n; ++i) {
    (*pairs)[2 * std::size_t(i)] = polygon->vertices[i].y;
    (*pairs)[2 * std::size_t(i) + 1] = polygon->vertices[i].x;
  }
  return RastCutPolygonToReach(image, 2, pairs);
}

}  // namespace

int rastDrawFilledPolygon(TPicture* image, const geoPolyline* polygon,
                          const GraphicsContext* context) {
  constexpr const char* kName = "rastDrawFilledPolygon";
  if (!CheckFigure(image, polygon, context, kName)) return 0;
  if (VerticesMissing(polygon)) return RastFail(6, kName);
  std::vector<double> pairs;
  if (!PolygonPairsInReach(image, polygon, &pairs)) return 1;
  const auto n = std::int32_t(pairs.size() / 2);
  if (!getRastPointsBuffer(n)) return 0;
  // The fill takes (row, column) pairs.
  for (std::int32_t i = 0; i < 2 * n; ++i) RastPointsBuffer[i] = RastTruncate(pairs[std::size_t(i)]);
  std::int32_t kept = DropRepeatedPairs(RastPointsBuffer, n);
  if (kept <= 3) return RastFail(12, kName);
  return FillPolygonTPicture(image, RastPointsBuffer, std::uint32_t(kept), Colour(context));
}

int rastDrawDblFilledPolygon(TPicture* image, const geoPolyline* polygon,
                             const GraphicsContext* context) {
  // Reports under the name of the integer form, as callers know both by that name.
  constexpr const char* kName = "rastDrawFilledPolygon";
  if (!CheckFigure(image, polygon, context, kName)) return 0;
  if (VerticesMissing(polygon)) return RastFail(6, kName);
  // The fill wants (y, x) pairs; they are made in a copy so that the caller's vertices stay.
  std::vector<double> pairs;
  if (!PolygonPairsInReach(image, polygon, &pairs)) return 1;
  std::int32_t kept = DropRepeatedPairs(pairs.data(), std::int32_t(pairs.size() / 2));
  return kept > 3 ? dblFillPolygonTPicture(image, pairs.data(), std::uint32_t(kept), Colour(context))
                  : RastFail(12, kName);
}

namespace {

int NotOfferedFigure(TPicture* image, const void* figure, const GraphicsContext* context,
                     const char* name) {
  if (image == nullptr) return RastFail(7, name);
  if (figure == nullptr) return RastFail(6, name);
  return RastFail(context != nullptr ? 10 : 5, name);
}

}  // namespace

int rastDrawEllipse(TPicture* image, const geoEllipse* ellipse, const GraphicsContext* context) {
  return NotOfferedFigure(image, ellipse, context, "rastDrawEllipse");
}

int rastDrawFilledEllipse(TPicture* image, const geoEllipse* ellipse,
                          const GraphicsContext* context) {
  return NotOfferedFigure(image, ellipse, context, "rastDrawFilledEllipse");
}

int rastDrawEllipticalArc(TPicture* image, const geoEllipseArc* arc,
                          const GraphicsContext* context) {
  return NotOfferedFigure(image, arc, context, "rastDrawEllipticalArc");
}

int rastApplyPattern(TPicture* image, const GraphicsContext* pattern) {
  if (image == nullptr) return RastFail(7, "rastApplyPattern");
  if (pattern == nullptr) return RastFail(5, "rastApplyPattern");
  return RastFail(10, "rastApplyPattern");
}

int rastApplyImage(TPicture* image, TPicture* second, const GraphicsContext* context) {
  if (image == nullptr || second == nullptr) return RastFail(7, "rastApplyImage");
  if (context == nullptr) return RastFail(5, "rastApplyImage");
  return RastFail(10, "rastApplyImage");
}
