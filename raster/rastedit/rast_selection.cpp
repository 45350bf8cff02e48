#include "raster/rastedit/rast_selection.h"

#include <algorithm>
#include <cmath>

#include "raster/draw/arc_geometry.h"
#include "raster/select/figure_selection.h"
#include "raster/select/object_growth.h"
#include "raster/select/segment_selection.h"
#include "raster/select/window_components.h"
#include "raster/rastedit/rast_angles.h"
#include "raster/picture/rast_error.h"
#include "raster/rastedit/rast_points_buffer.h"
#include "raster/rastedit/rast_rounding.h"

namespace {

PixelWindow Window(const geoBox* box) {
  return {RastTruncate(box->xmin), RastTruncate(box->ymin), RastTruncate(box->xmax),
          RastTruncate(box->ymax)};
}

std::int32_t Colour(const GraphicsContext* context) { return std::int32_t(context->color); }

// The vertices truncated into the shared points buffer as (x, y) pairs, ended by (-1, -1); the
// count of seeds, or -1 after a failure was reported under name.
std::int32_t SeedsFromVertices(const geoPolyline* points, const char* name) {
  if (points->count > 0 && points->vertices == nullptr) {
    RastFail(6, name);
    return -1;
  }
  std::int32_t n = std::max(points->count, 0);
  if (!getRastPointsBuffer(n)) return -1;
  for (std::int32_t i = 0; i < n; ++i) {
    RastPointsBuffer[2 * i] = RastTruncate(points->vertices[i].x);
    RastPointsBuffer[2 * i + 1] = RastTruncate(points->vertices[i].y);
  }
  RastPointsBuffer[2 * n] = RastPointsBuffer[2 * n + 1] = -1;
  return n;
}

// The seed list reads the buffer's pairs as seed points.
static_assert(sizeof(SeedPoint) == 2 * sizeof(std::int32_t));

using SeedSelection = int (*)(TPicture* source, TPicture* target, PixelWindow window,
                              std::int32_t colour, const SeedList* seeds);

int SelectFromVertices(TPicture* source, TPicture* target, const geoPolyline* points,
                       const geoBox* window, const GraphicsContext* context,
                       SeedSelection selection, const char* name) {
  if (source == nullptr || target == nullptr) return RastFail(7, name);
  if (points == nullptr || window == nullptr) return RastFail(6, name);
  if (context == nullptr) return RastFail(5, name);
  std::int32_t n = SeedsFromVertices(points, name);
  if (n < 0) return 0;
  SeedList seeds{n, reinterpret_cast<SeedPoint*>(RastPointsBuffer)};
  return selection(source, target, Window(window), Colour(context), &seeds);
}

// The figure selections' common checks: images, then the figure and both outputs, then the end
// type (when the call has one) and the flag.
int CheckFigureCall(TPicture* source, TPicture* target, const void* figure, const void* fitted,
                    const double* width, int type, int flag, const char* name) {
  if (source == nullptr || target == nullptr) return RastFail(7, name);
  if (figure == nullptr || fitted == nullptr || width == nullptr) return RastFail(6, name);
  if (type < 0 || type > 2) return RastFail(8, name);
  if (flag != 0 && flag != 1) return RastFail(8, name);
  return 1;
}

}  // namespace

int rastSelectObject(TPicture* source, TPicture* target, const geoPoint* seed,
                     const geoBox* window, const GraphicsContext* context) {
  constexpr const char* kName = "rastSelectObject";
  if (source == nullptr || target == nullptr) return RastFail(7, kName);
  if (seed == nullptr || window == nullptr) return RastFail(6, kName);
  if (context == nullptr) return RastFail(5, kName);
  SeedPoint point{RastTruncate(seed->x), RastTruncate(seed->y)};
  SeedList seeds{1, &point};
  return SelectObjectTPicture(source, target, Window(window), Colour(context), &seeds);
}

int rastSelectSegment(TPicture* source, TPicture* target, const geoPoint* seed,
                      const geoBox* window) {
  constexpr const char* kName = "rastSelectSegment";
  if (source == nullptr || target == nullptr) return RastFail(7, kName);
  if (seed == nullptr || window == nullptr) return RastFail(6, kName);
  return SelectSegmentTPicture(source, target, Window(window), RastTruncate(seed->x),
                               RastTruncate(seed->y));
}

int rastSelectObjectPoints(TPicture* source, TPicture* target, const geoPolyline* points,
                           const geoBox* window, const GraphicsContext* context) {
  return SelectFromVertices(source, target, points, window, context, SelectObjectTPicture,
                            "rastSelectObjectPoints");
}

int rastSelectObjectPolyLines(TPicture* source, TPicture* target, const geoPolyline* polyline,
                              const geoBox* window, const GraphicsContext* context) {
  return SelectFromVertices(source, target, polyline, window, context,
                            SelectObjectPolyLinesTPicture, "rastSelectObjectPolyLines");
}

int rastSelectWindowObjects(TPicture* source, TPicture* target, const geoBox* window, int color,
                            double minimum, double maximum, int outsideFlag) {
  constexpr const char* kName = "rastSelectWindowObjects";
  if (source == nullptr || target == nullptr) return RastFail(7, kName);
  if (window == nullptr) return RastFail(6, kName);
  return SelectWindowObjectsTPicture(source, target, Window(window), color, RastTruncate(minimum),
                                     RastTruncate(maximum), outsideFlag);
}

int rastSelectSpeckles(TPicture* source, TPicture* target, const geoBox* window,
                       const GraphicsContext* context, double size) {
  constexpr const char* kName = "rastSelectSpeckles";
  if (source == nullptr || target == nullptr) return RastFail(7, kName);
  if (window == nullptr) return RastFail(6, kName);
  if (context == nullptr) return RastFail(5, kName);
  return SelectSpecklesTPicture(source, target, Window(window), Colour(context),
                                RastTruncate(size));
}

int rastSelectLine(TPicture* source, TPicture* target, const geoLine* line, int type, int flag,
                   int widthTolerance, geoLine* fitted, double* width) {
  if (!CheckFigureCall(source, target, line, fitted, width, type, flag, "rastSelectLine")) return 0;
  std::int32_t x1 = RastTruncate(line->x1), y1 = RastTruncate(line->y1);
  std::int32_t x2 = RastTruncate(line->x2), y2 = RastTruncate(line->y2);
  if (x1 == x2 && y1 == y2) return 0;
  std::int32_t ox1, oy1, ox2, oy2;
  std::int16_t measured;
  if (!SelectLineTPicture(source, target, x1, y1, x2, y2, SelectionEndType(type), flag,
                          widthTolerance, &ox1, &oy1, &ox2, &oy2, &measured))
    return 0;
  *fitted = geoLine{double(ox1), double(oy1), double(ox2), double(oy2)};
  *width = double(measured);
  return 1;
}

int rastSelectCircle(TPicture* source, TPicture* target, const geoCircle* circle, int flag,
                     int widthTolerance, geoCircle* fitted, double* width) {
  constexpr const char* kName = "rastSelectCircle";
  if (!CheckFigureCall(source, target, circle, fitted, width, 0, flag, kName)) return 0;
  if (!(circle->radius > 1)) return RastFail(2, kName);
  std::int32_t radius = RastHalfAway(circle->radius);
  if (radius == 0) return 0;
  std::int32_t cx, cy;
  std::int16_t fittedRadius, measured;
  if (!SelectCircleTPicture(source, target, RastHalfAway(circle->cx), RastHalfAway(circle->cy),
                            radius, flag, widthTolerance, &cx, &cy, &fittedRadius, &measured))
    return 0;
  *fitted = geoCircle{double(cx), double(cy), double(fittedRadius)};
  *width = double(measured);
  return 1;
}

namespace {

// The angle of (x, y) about the centre, counter-clockwise on the screen (rows grow downwards).
double ScreenAngle(std::int32_t x, std::int32_t y, std::int32_t cx, std::int32_t cy) {
  double a = std::atan2(double(cy) - double(y), double(x) - double(cx));
  return a < 0 ? a + kRastTwoPi : a;
}

}  // namespace

int rastSelectArc(TPicture* source, TPicture* target, const geoArc* arc, int type, int flag,
                  int widthTolerance, geoArc* fitted, double* width) {
  if (!CheckFigureCall(source, target, arc, fitted, width, type, flag, "rastSelectArc")) return 0;
  ArcRecord record{arc->cx, arc->cy, arc->radius, arc->startAngle, arc->endAngle};
  std::int32_t sx, sy, mx, my, ex, ey;
  if (!ArcEndAndMidPoints(&record, &sx, &sy, &mx, &my, &ex, &ey)) return 0;
  if ((sx == mx && sy == my) || (mx == ex && my == ey) || (sx == ex && sy == ey)) return 0;
  std::int32_t fsx, fsy, fmx, fmy, fex, fey;
  std::int16_t measured;
  if (!SelectArcTPicture(source, target, sx, sy, mx, my, ex, ey, SelectionEndType(type), flag,
                         widthTolerance, &fsx, &fsy, &fmx, &fmy, &fex, &fey, &measured))
    return 0;
  std::int32_t cx, cy, radius;
  CircleFromThreePoints(fsx, fsy, fmx, fmy, fex, fey, &cx, &cy, &radius);
  *fitted = geoArc{};
  fitted->cx = double(cx);
  fitted->cy = double(cy);
  fitted->radius = double(radius);
  fitted->startAngle = ScreenAngle(fsx, fsy, cx, cy);
  fitted->endAngle = ScreenAngle(fex, fey, cx, cy);
  *width = double(measured);
  return 1;
}
