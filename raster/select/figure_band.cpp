#include "raster/select/figure_band.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "raster/draw/arc_geometry.h"

namespace {

constexpr float kTwoPi = 6.2831855f;
constexpr float kHalfPi = 1.5707964f;
constexpr float kThreeHalvesPi = 4.712389f;

// Quadrants of a point about a centre, in the order the chain table lists them.
enum Quadrant { kUpperLeft, kLowerLeft, kUpperRight, kLowerRight };

Quadrant QuadrantOf(std::int64_t x, std::int64_t y, std::int64_t cx, std::int64_t cy) {
  if (y < cy) return x < cx ? kUpperLeft : kUpperRight;
  return x < cx ? kLowerLeft : kLowerRight;
}

bool IsLeft(Quadrant q) { return q == kUpperLeft || q == kLowerLeft; }

// Two points of one quadrant, the arc running counter-clockwise from the first to the second:
// true when the arc stays in the quadrant, false when it goes round the whole circle.
bool StaysInQuadrant(Quadrant q, std::int64_t x1, std::int64_t y1, std::int64_t x2,
                     std::int64_t y2) {
  switch (q) {
    case kUpperLeft:
      return x1 >= x2 && y1 <= y2;
    case kLowerLeft:
      return x1 <= x2 && y1 <= y2;
    case kUpperRight:
      return x1 >= x2 && y1 >= y2;
    case kLowerRight:
      return x1 <= x2 && y1 >= y2;
  }
  return false;
}

// Angle of a point about the centre in single precision, growing clockwise on the screen.
float AngleOf(std::int32_t x, std::int32_t y, std::int32_t cx, std::int32_t cy) {
  if (x == cx) return y < cy ? kThreeHalvesPi : kHalfPi;
  float angle = std::atan2(float(std::int64_t(y) - cy), float(std::int64_t(x) - cx));
  if (angle < 0) angle += kTwoPi;
  return angle;
}

std::int32_t PointOnCircle(std::int32_t centre, std::int32_t r, double offset) {
  return std::int32_t(double(centre) + double(r) * offset);
}

std::int32_t RoundAway(double value) { return std::int32_t(std::round(value)); }

std::int16_t ClampRow(std::int64_t row) {
  return std::int16_t(std::clamp<std::int64_t>(row, std::numeric_limits<std::int16_t>::min(),
                                               std::numeric_limits<std::int16_t>::max()));
}

void PutVertex(std::int32_t vertices[], std::int32_t index, std::int64_t x, std::int64_t y) {
  vertices[2 * index] = std::int32_t(y);
  vertices[2 * index + 1] = std::int32_t(x);
}

BandBox ClipToPicture(const TPicture* picture, std::int64_t firstColumn, std::int64_t firstRow,
                      std::int64_t lastColumn, std::int64_t lastRow) {
  return BandBox{
      std::int32_t(std::max<std::int64_t>(firstColumn, 0)),
      std::int32_t(std::max<std::int64_t>(firstRow, 0)),
      std::int32_t(std::min<std::int64_t>(lastColumn, std::int64_t(picture->columns) - 1)),
      std::int32_t(std::min<std::int64_t>(lastRow, std::int64_t(picture->rows) - 1))};
}

// The corner chain of the arc band: from the outer end point Eo clockwise around the square
// L..R x T..B over every corner the outer arc passes, to the outer start point So. Each vertex
// picks its column and its row from these values.
enum ChainValue : std::uint8_t { kEoX, kEoY, kSoX, kSoY, kL, kR, kT, kB };

struct CornerChain {
  std::uint8_t count;
  ChainValue points[5][2];
};

// [quadrant of So][quadrant of Eo], for arcs that leave the start quadrant or go round.
constexpr CornerChain kLongChains[4][4] = {
    // So upper-left
    {{5, {{kEoX, kT}, {kR, kT}, {kR, kB}, {kL, kB}, {kL, kSoY}}},
     {2, {{kL, kEoY}, {kL, kSoY}}},
     {4, {{kR, kEoY}, {kR, kB}, {kL, kB}, {kL, kSoY}}},
     {3, {{kEoX, kB}, {kL, kB}, {kL, kSoY}}}},
    // So lower-left
    {{4, {{kEoX, kT}, {kR, kT}, {kR, kB}, {kSoX, kB}}},
     {5, {{kL, kEoY}, {kL, kT}, {kR, kT}, {kR, kB}, {kSoX, kB}}},
     {3, {{kR, kEoY}, {kR, kB}, {kSoX, kB}}},
     {2, {{kEoX, kB}, {kSoX, kB}}}},
    // So upper-right
    {{2, {{kEoX, kT}, {kSoX, kT}}},
     {3, {{kL, kEoY}, {kL, kT}, {kSoX, kT}}},
     {5, {{kR, kEoY}, {kR, kB}, {kL, kB}, {kL, kT}, {kSoX, kT}}},
     {4, {{kEoX, kB}, {kL, kB}, {kL, kT}, {kSoX, kT}}}},
    // So lower-right
    {{3, {{kEoX, kT}, {kR, kT}, {kR, kSoY}}},
     {4, {{kL, kEoY}, {kL, kT}, {kR, kT}, {kR, kSoY}}},
     {2, {{kR, kEoY}, {kR, kSoY}}},
     {5, {{kEoX, kB}, {kL, kB}, {kL, kT}, {kR, kT}, {kR, kSoY}}}},
};

// Arcs that stay in one quadrant: one corner between the two end points.
constexpr ChainValue kShortChains[4][2] = {{kEoX, kSoY}, {kSoX, kEoY}, {kSoX, kEoY}, {kEoX, kSoY}};

}  // namespace

int LineBandPolygon(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2,
                    std::int32_t margin, BandBox* box, std::int32_t* count,
                    std::int32_t vertices[2 * kLineBandVertexRoom], std::int32_t* shallow) {
  if (x1 == x2 && y1 == y2) return 0;
  const std::int64_t dx = std::int64_t(x2) - x1;
  const std::int64_t dy = std::int64_t(y2) - y1;
  const std::int64_t m = margin;
  const auto len = std::int64_t(std::sqrt(double(dx * dx + dy * dy)));
  *shallow = std::llabs(dx) > std::llabs(dy) ? 1 : 0;
  if (*shallow) {
    // A is the left end; vertical sides m columns beyond the ends, l rows either side.
    const bool firstIsLeft = x1 < x2;
    const std::int64_t xa = firstIsLeft ? x1 : x2, ya = firstIsLeft ? y1 : y2;
    const std::int64_t xb = firstIsLeft ? x2 : x1, yb = firstIsLeft ? y2 : y1;
    const std::int64_t d = xb - xa, s = yb - ya;
    const std::int64_t h = m * s / d, l = m * len / d;
    PutVertex(vertices, 0, xa - m, ya - h + l);
    PutVertex(vertices, 1, xa - m, ya - h - l);
    PutVertex(vertices, 2, xb + m, yb + h - l);
    PutVertex(vertices, 3, xb + m, yb + h + l);
    box->firstColumn = std::int32_t(xa - m);
    box->lastColumn = std::int32_t(xb + m);
    box->firstRow = std::int32_t(ya < yb ? ya - h - l : yb + h - l);
    box->lastRow = std::int32_t(ya < yb ? yb + h + l : ya - h + l);
  } else {
    // A is the upper end; horizontal sides m rows beyond the ends, l columns either side.
    const bool firstIsUpper = y1 < y2;
    const std::int64_t xa = firstIsUpper ? x1 : x2, ya = firstIsUpper ? y1 : y2;
    const std::int64_t xb = firstIsUpper ? x2 : x1, yb = firstIsUpper ? y2 : y1;
    const std::int64_t d = yb - ya, s = xb - xa;
    const std::int64_t h = m * s / d, l = m * len / d;
    PutVertex(vertices, 0, xa - h - l, ya - m);
    PutVertex(vertices, 1, xa - h + l, ya - m);
    PutVertex(vertices, 2, xb + h + l, yb + m);
    PutVertex(vertices, 3, xb + h - l, yb + m);
    box->firstRow = std::int32_t(ya - m);
    box->lastRow = std::int32_t(yb + m);
    box->firstColumn = std::int32_t(xa < xb ? xa - h - l : xb + h - l);
    box->lastColumn = std::int32_t(xa < xb ? xb + h + l : xa - h + l);
  }
  *count = 4;
  return 1;
}

int ExtendArcEnds(std::int32_t cx, std::int32_t cy, std::int32_t sx, std::int32_t sy,
                  std::int32_t ex, std::int32_t ey, std::int32_t* outSx, std::int32_t* outSy,
                  std::int32_t* outEx, std::int32_t* outEy, std::int32_t margin, std::int32_t r) {
  if (r <= 0) return 0;
  const float startAngle = AngleOf(sx, sy, cx, cy);
  const float endAngle = AngleOf(ex, ey, cx, cy);
  const float g = float(margin) / float(r);
  const float sweep =
      startAngle > endAngle ? startAngle - endAngle : startAngle - endAngle + kTwoPi;
  if (sweep + 2 * g >= kTwoPi) return 0;
  const double widenedStart = startAngle + g;
  const double widenedEnd = endAngle - g;
  *outSx = PointOnCircle(cx, r, std::cos(widenedStart));
  *outSy = PointOnCircle(cy, r, std::sin(widenedStart));
  *outEx = PointOnCircle(cx, r, std::cos(widenedEnd));
  *outEy = PointOnCircle(cy, r, std::sin(widenedEnd));
  return 1;
}

void ScaleArcPoints(std::int32_t cx, std::int32_t cy, std::int32_t p1x, std::int32_t p1y,
                    std::int32_t p2x, std::int32_t p2y, std::int32_t* q1x, std::int32_t* q1y,
                    std::int32_t* q2x, std::int32_t* q2y, std::int32_t divisor,
                    std::int32_t multiplier) {
  const auto scale = [&](std::int32_t c, std::int32_t p) {
    return std::int32_t(c + (std::int64_t(p) - c) * multiplier / divisor);
  };
  *q1x = scale(cx, p1x);
  *q1y = scale(cy, p1y);
  *q2x = scale(cx, p2x);
  *q2y = scale(cy, p2y);
}

void ArcBandPolygon(const TPicture* picture, std::int32_t cx, std::int32_t cy, std::int32_t sx,
                    std::int32_t sy, std::int32_t ex, std::int32_t ey, BandBox* box,
                    std::int32_t* count, std::int32_t margin, std::int32_t r,
                    std::int32_t vertices[2 * kArcBandVertexRoom]) {
  const std::int64_t reach = std::int64_t(r) + margin;
  const std::int64_t left = cx - reach, right = cx + reach;
  const std::int64_t top = cy - reach, bottom = cy + reach;
  std::int32_t wsx = 0, wsy = 0, wex = 0, wey = 0;
  if (!ExtendArcEnds(cx, cy, sx, sy, ex, ey, &wsx, &wsy, &wex, &wey, margin, r)) {
    *box = ClipToPicture(picture, left, top, right, bottom);
    PutVertex(vertices, 0, box->firstColumn, box->firstRow);
    PutVertex(vertices, 1, box->lastColumn, box->firstRow);
    PutVertex(vertices, 2, box->lastColumn, box->lastRow);
    PutVertex(vertices, 3, box->firstColumn, box->lastRow);
    *count = 4;
    return;
  }
  std::int32_t six = cx, siy = cy, eix = cx, eiy = cy;
  std::int32_t innerMinX = cx, innerMinY = cy, innerMaxX = cx, innerMaxY = cy;
  if (r > margin) {
    ScaleArcPoints(cx, cy, wsx, wsy, wex, wey, &six, &siy, &eix, &eiy, r, r - margin);
    ArcBoundingBox(six, siy, eix, eiy, cx, cy, &innerMinX, &innerMinY, &innerMaxX, &innerMaxY,
                   r - margin);
  }
  std::int32_t sox = 0, soy = 0, eox = 0, eoy = 0;
  ScaleArcPoints(cx, cy, wsx, wsy, wex, wey, &sox, &soy, &eox, &eoy, r, std::int32_t(reach));
  std::int32_t outerMinX = 0, outerMinY = 0, outerMaxX = 0, outerMaxY = 0;
  ArcBoundingBox(sox, soy, eox, eoy, cx, cy, &outerMinX, &outerMinY, &outerMaxX, &outerMaxY,
                 std::int32_t(reach));
  *box = ClipToPicture(picture, std::min(innerMinX, outerMinX), std::min(innerMinY, outerMinY),
                       std::max(innerMaxX, outerMaxX), std::max(innerMaxY, outerMaxY));

  const std::int64_t values[] = {eox, eoy, sox, soy, left, right, top, bottom};
  const Quadrant startQuadrant = QuadrantOf(sox, soy, cx, cy);
  const Quadrant endQuadrant = QuadrantOf(eox, eoy, cx, cy);
  std::int32_t n = 0;
  if (startQuadrant == endQuadrant && StaysInQuadrant(startQuadrant, sox, soy, eox, eoy)) {
    const ChainValue* corner = kShortChains[startQuadrant];
    PutVertex(vertices, n++, values[corner[0]], values[corner[1]]);
  } else {
    const CornerChain& chain = kLongChains[startQuadrant][endQuadrant];
    for (int i = 0; i < chain.count; ++i) {
      PutVertex(vertices, n++, values[chain.points[i][0]], values[chain.points[i][1]]);
    }
  }
  PutVertex(vertices, n++, sox, soy);
  PutVertex(vertices, n++, six, siy);
  PutVertex(vertices, n++, eix, eiy);
  PutVertex(vertices, n++, eox, eoy);
  *count = n;
}

int IsClockwiseArc(std::int32_t sx, std::int32_t sy, std::int32_t ex, std::int32_t ey,
                   std::int32_t mx, std::int32_t my) {
  const std::int64_t first = (std::int64_t(ey) - sy) * (std::int64_t(mx) - sx);
  const std::int64_t second = (std::int64_t(ex) - sx) * (std::int64_t(my) - sy);
  const float v = float(first) - float(second);
  return v > 0 ? 1 : 0;
}

int ProjectPointOnCircle(std::int32_t px, std::int32_t py, std::int32_t cx, std::int32_t cy,
                         std::int32_t r, std::int32_t* qx, std::int32_t* qy) {
  const double dx = double(px) - cx;
  const double dy = double(py) - cy;
  const double h = std::sqrt(dx * dx + dy * dy);
  if (h == 0) return 0;
  const double ox = dx * r / h;
  const double oy = dy * r / h;
  const std::int32_t plusX = RoundAway(cx + ox), plusY = RoundAway(cy + oy);
  const std::int32_t minusX = RoundAway(cx - ox), minusY = RoundAway(cy - oy);
  const auto squaredDistance = [&](std::int32_t x, std::int32_t y) {
    const double ddx = double(x) - px, ddy = double(y) - py;
    return ddx * ddx + ddy * ddy;
  };
  if (squaredDistance(minusX, minusY) <= squaredDistance(plusX, plusY)) {
    *qx = minusX;
    *qy = minusY;
  } else {
    *qx = plusX;
    *qy = plusY;
  }
  return 1;
}

void ArcRowRanges(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2,
                  std::int32_t cx, std::int32_t cy, RowRange* left1, RowRange* left2,
                  RowRange* right1, RowRange* right2, std::int16_t r) {
  const std::int16_t top = ClampRow(std::max<std::int64_t>(std::int64_t(cy) - r, 0));
  const std::int16_t bottom = ClampRow(std::min<std::int64_t>(std::int64_t(cy) + r, 32767));
  *left1 = *left2 = *right1 = *right2 = kEmptyRowRange;
  if (x1 == x2 && y1 == y2) {
    *left1 = *right1 = RowRange{top, bottom};
    return;
  }
  const Quadrant q1 = QuadrantOf(x1, y1, cx, cy);
  const Quadrant q2 = QuadrantOf(x2, y2, cx, cy);
  const bool goesRound = q1 == q2 && !StaysInQuadrant(q1, x1, y1, x2, y2);
  if (IsLeft(q1) && IsLeft(q2)) {
    // Down the left half; from the lower to the upper quadrant it goes round the right half.
    if (goesRound || (q1 == kLowerLeft && q2 == kUpperLeft)) {
      *left1 = RowRange{top, y2};
      *left2 = RowRange{y1, bottom};
      *right1 = RowRange{top, bottom};
    } else {
      *left1 = RowRange{y1, y2};
    }
  } else if (IsLeft(q1)) {
    *left1 = RowRange{y1, bottom};
    *right1 = RowRange{y2, bottom};
  } else if (IsLeft(q2)) {
    *left1 = RowRange{top, y2};
    *right1 = RowRange{top, y1};
  } else if (goesRound || (q1 == kUpperRight && q2 == kLowerRight)) {
    // Up the right half; from the upper to the lower quadrant it goes round the left half.
    *left1 = RowRange{top, bottom};
    *right1 = RowRange{top, y1};
    *right2 = RowRange{y2, bottom};
  } else {
    *right1 = RowRange{y2, y1};
  }
}
