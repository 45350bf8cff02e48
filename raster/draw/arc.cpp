#include "raster/draw/arc.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "raster/draw/circle_walker.h"
#include "raster/draw/span_writers.h"
#include "raster/picture/rast_error.h"

namespace {

constexpr double kTwoPi = 6.283185307179586;
constexpr double kQuarterPi = 0.7853981633974483;

struct Point {
  std::int64_t x, y;
};

// Octant types: where the arc's ends lie in an octant.
enum OctantType {
  kUnused = 0,
  kFromStart = 1,  // starts in the octant and runs to its end
  kWhole = 2,
  kToEnd = 3,   // enters at the octant's start and ends inside it
  kInside = 4,  // both ends inside, the piece between them
  kAround = 5,  // both ends inside, the arc running round the rest of the circle
};

// A walk along one radial end edge of the arc, answering the column at which the edge enters
// each row in turn.
struct EdgeLineWalker {
  std::int64_t x = 0, y = 0, rowError = 0, columnError = 0, dx = 0, dy = 0, stepX = 0, stepY = 0;
  std::int64_t startX = 0;

  void Start(std::int64_t x0, std::int64_t y0, std::int64_t x1, std::int64_t y1) {
    x = startX = x0;
    y = y0;
    rowError = columnError = 0;
    dx = std::llabs(x1 - x0);
    dy = std::llabs(y1 - y0);
    stepX = x1 > x0 ? 1 : x1 < x0 ? -1 : 0;
    stepY = y1 > y0 ? 1 : y1 < y0 ? -1 : 0;
  }
  std::int64_t Query(CircleWalker& outer) {
    if (dy == 0) {
      const std::int64_t column = outer.x;
      outer.RowStep();
      return column;
    }
    if (dx == 0) return std::llabs(startX);
    const std::int64_t column = x;
    if (dx < dy) {
      rowError += dx;
      if (rowError >= dy) {
        rowError -= dy;
        x += stepX;
      }
    } else {
      while (columnError < dx) {
        columnError += dy;
        x += stepX;
      }
      columnError -= dx;
    }
    return column;
  }
};

// The state of one arc drawing: the two circles, the two end edges and the current octant's
// reflection into the frame in which it is walked.
class ArcDrawer {
 public:
  ArcDrawer(TPicture* picture, std::int32_t colour, std::int64_t cx, std::int64_t cy,
            std::int64_t ri, std::int64_t ro)
      : picture_(picture),
        colour_(colour),
        cx_(cx),
        cy_(cy),
        ri_(ri),
        ro_(ro),
        inner_(MakeCircleWalker(ri)),
        outer_(MakeCircleWalker(ro)) {}

  int Octant(int octant, int type, Point innerA, Point outerA, Point innerB, Point outerB);

 private:
  int Shallow(int type, Point iA, Point oA, Point iB, Point oB);
  int Steep(int type, Point iA, Point oA, Point iB, Point oB);
  // A frame span: frame row y, frame columns p .. q, through the octant's reflection.
  int Span(std::int64_t y, std::int64_t p, std::int64_t q) const {
    const std::int64_t row = mirrorY_ ? cy_ - y : cy_ + y;
    if (mirrorX_) return PutClippedSpan(picture_, row, cx_ - q, cx_ - p, colour_);
    return PutClippedSpan(picture_, row, cx_ + p, cx_ + q, colour_);
  }

  TPicture* picture_;
  std::int32_t colour_;
  std::int64_t cx_, cy_, ri_, ro_;
  CircleWalker inner_, outer_;
  EdgeLineWalker leftEdge_, rightEdge_;
  bool mirrorX_ = false, mirrorY_ = false;
};

int ArcDrawer::Octant(int octant, int type, Point innerA, Point outerA, Point innerB,
                      Point outerB) {
  mirrorX_ = octant >= 2 && octant <= 5;
  mirrorY_ = octant >= 4;
  // Octants 2, 3, 6 and 7 are walked mirrored once, which turns their ends round.
  const bool exchanged = octant == 2 || octant == 3 || octant == 6 || octant == 7;
  auto frame = [&](Point p) { return Point{mirrorX_ ? -p.x : p.x, mirrorY_ ? -p.y : p.y}; };
  Point iA = frame(innerA), oA = frame(outerA), iB = frame(innerB), oB = frame(outerB);
  if (exchanged) {
    std::swap(iA, iB);
    std::swap(oA, oB);
    if (type == kFromStart)
      type = kToEnd;
    else if (type == kToEnd)
      type = kFromStart;
  }
  const bool shallow = octant == 0 || octant == 3 || octant == 4 || octant == 7;
  return shallow ? Shallow(type, iA, oA, iB, oB) : Steep(type, iA, oA, iB, oB);
}

// An octant between the x axis and the diagonal, walked by rows upwards from the x axis.
int ArcDrawer::Shallow(int type, Point iA, Point oA, Point iB, Point oB) {
  if (type == kAround)
    return Shallow(kToEnd, iA, oA, iB, oB) && Shallow(kFromStart, iA, oA, iB, oB);
  const Point innerDiagonal{inner_.diagonal, inner_.diagonal};
  const Point outerDiagonal{outer_.diagonal, outer_.diagonal};
  if (type == kFromStart || type == kWhole) {
    iB = innerDiagonal;
    oB = outerDiagonal;
  }
  if (type == kToEnd || type == kWhole) {
    iA = Point{ri_, 0};
    oA = Point{ro_, 0};
  }
  inner_.RowStart();
  outer_.RowStart();
  while (inner_.y < iA.y) inner_.RowStep();
  while (outer_.y < oA.y) outer_.RowStep();
  rightEdge_.Start(inner_.x + 1, iA.y, oA.x, oA.y);
  bool leftEdgeStarted = false;
  for (std::int64_t y = iA.y; y <= oB.y; ++y) {
    std::int64_t p;
    if (y < iB.y) {
      p = inner_.x + 1;
      inner_.RowStep();
    } else {
      if (!leftEdgeStarted) {
        leftEdge_.Start(inner_.x + 1, iB.y, oB.x, oB.y);
        leftEdgeStarted = true;
      }
      p = leftEdge_.Query(outer_);
    }
    std::int64_t q;
    if (y < oA.y) {
      q = rightEdge_.Query(outer_);
    } else {
      q = outer_.x;
      outer_.RowStep();
    }
    if (!Span(y, p, q)) return 0;
  }
  return 1;
}

// An octant between the diagonal and the y axis, walked by rows downwards from the y axis.
int ArcDrawer::Steep(int type, Point iA, Point oA, Point iB, Point oB) {
  if (type == kAround) return Steep(kToEnd, iA, oA, iB, oB) && Steep(kFromStart, iA, oA, iB, oB);
  if (type == kFromStart || type == kWhole) {
    iB = Point{0, ri_};
    oB = Point{0, ro_};
  }
  if (type == kToEnd || type == kWhole) {
    iA = Point{inner_.diagonal, inner_.diagonal};
    oA = Point{outer_.diagonal, outer_.diagonal};
  }
  const std::int64_t cap = oA.x + 1;
  inner_.ColumnStart();
  outer_.ColumnStart();
  while (inner_.y > iB.y) inner_.ColumnStep();
  while (outer_.y > oB.y) outer_.ColumnStep();
  leftEdge_.Start(oB.x, oB.y, inner_.x + 1, iB.y);
  bool rightEdgeStarted = false;
  for (std::int64_t y = oB.y; y >= iA.y; --y) {
    std::int64_t p;
    if (y > iB.y) {
      p = leftEdge_.Query(outer_);
    } else {
      inner_.ColumnStep();
      p = inner_.x;
    }
    std::int64_t q;
    if (y > oA.y) {
      outer_.ColumnStep();
      q = std::min(outer_.x - 1, cap);
    } else {
      if (!rightEdgeStarted) {
        rightEdge_.Start(oA.x, oA.y, iA.x + 1, iA.y);
        rightEdgeStarted = true;
      }
      q = rightEdge_.Query(outer_);
    }
    if (!Span(y, p, q)) return 0;
  }
  return 1;
}

// Angles are expected in 0 .. 2 pi; anything else is folded into it first.
double FoldAngle(double angle) {
  if (angle >= 0.0 && angle <= kTwoPi) return angle;
  angle = std::fmod(angle, kTwoPi);
  return angle < 0.0 ? angle + kTwoPi : angle;
}

// The image angle (from +x towards +y) of an angle counter-clockwise on the screen.
double ImageAngle(double angle) { return angle == 0.0 ? 0.0 : kTwoPi - angle; }

Point EndPoint(std::int64_t radius, double angle) {
  return Point{std::int64_t(double(radius) * std::cos(angle)),
               std::int64_t(double(radius) * std::sin(angle))};
}

}  // namespace

int DrawArcTPicture(TPicture* picture, std::int32_t cx, std::int32_t cy, std::int32_t radius,
                    std::int32_t width, double startAngle, double endAngle, std::int32_t colour) {
  if (TPictureRecords(picture)) return RastFail(3, "DrawFilledCircleTPicture");
  if (radius < 0 || width < 1 || std::isnan(startAngle) || std::isnan(endAngle)) return 1;
  std::int64_t ri = std::int64_t(radius) - width / 2 - 1;
  const std::int64_t ro = ri + width;
  ri = std::max<std::int64_t>(ri, 0);

  double a = ImageAngle(FoldAngle(endAngle));
  double b = ImageAngle(FoldAngle(startAngle));
  int first = int(a / kQuarterPi);
  int last = int(b / kQuarterPi);
  if (first == 8) {
    first = 0;
    a = 0.0;
  }
  if (last == 8) {
    last = 0;
    b = 0.0;
  }
  if (a == b) return 1;

  const Point innerA = EndPoint(ri, a), outerA = EndPoint(ro, a);
  const Point innerB = EndPoint(ri, b), outerB = EndPoint(ro, b);

  int types[8] = {};
  if (first == last && b >= a) {
    types[first] = kInside;
  } else {
    types[first] = kFromStart;
    types[last] = first == last ? kAround : kToEnd;
    for (int k = (first + 1) % 8; k != last; k = (k + 1) % 8) types[k] = kWhole;
  }

  const std::int64_t ri45 = MakeCircleWalker(ri).diagonal, ro45 = MakeCircleWalker(ro).diagonal;
  const std::int64_t x = cx, y = cy;
  // Each octant's box: columns x0 .. x1, rows y0 .. y1.
  const std::int64_t boxes[8][4] = {
      {x + ri45, y, x + ro, y + ro45}, {x, y + ri45, x + ro45, y + ro},
      {x - ro45, y + ri45, x, y + ro}, {x - ro, y, x + ri45, y + ro45},
      {x - ro, y - ro45, x + ri45, y}, {x - ro45, y - ro, x, y + ri45},
      {x, y - ro, x + ro45, y + ri45}, {x + ri45, y - ro45, x + ro, y},
  };
  ArcDrawer drawer(picture, colour, cx, cy, ri, ro);
  for (int k = 0; k < 8; ++k) {
    if (types[k] == kUnused) continue;
    const std::int64_t* box = boxes[k];
    if (PlaceBox(picture, box[0], box[1], box[2], box[3]) == BoxPlacement::Outside) continue;
    if (!drawer.Octant(k, types[k], innerA, outerA, innerB, outerB)) return 0;
  }
  return 1;
}
