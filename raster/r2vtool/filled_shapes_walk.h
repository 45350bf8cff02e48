// What the files of the filled-shapes pass share (filled_shapes.cpp runs it; see
// filled_shapes.h for what it does): the named constants more than one of them reads, the plane
// geometry on pixel centres, the primitives' places, and the walk along the lines with its
// state. Everything here lives in namespace filled_shapes and serves that pass alone.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <utility>
#include <vector>

#include "raster/picture/tpicture.h"
#include "raster/r2vtool/filled_shapes.h"
#include "raster/r2vtool/ink_at.h"
#include "raster/r2vtool/line_ends.h"
#include "raster/r2vtool/pixel_set.h"
#include "raster/r2vtool/r2v_point.h"
#include "raster/r2vtool/r2v_unit.h"
#include "raster/rastedit/drawing_measures.h"

namespace filled_shapes {


// Beyond the pen's half width a line's pixels may stray this far (rounding, ragged edges):
// ink farther out is no part of the line's stroke.
constexpr double kStray = 1;

// What a line taken out of a shape keeps off it beyond its half pen: the pixel about every
// written stroke that the erasing takes with it, and the rim of the shape beyond the last point
// where it spreads wider than the pen.
constexpr double kClearance = 2.5;

// How far across a line its ink is followed, pixels.
constexpr int kReach = 48;

// Ink of another primitive met this many pixels running ends the look across a line there.
constexpr int kOtherRun = 3;
constexpr double kCell = 64;

// The most pixels a mark on a line may have: twice the square of the largest shape erasing
// decides alone (DrawingMeasures), so that a mark found here is one the erasing takes or leaves
// whole, at every resolution alike. A larger area is no mark.
inline std::size_t LargestMark(const DrawingMeasures& m) {
  return 2 * std::size_t(m.largestShape) * std::size_t(m.largestShape);
}

// The largest round marker of a drawing (a leader's dot, a marker on a wire or a plotted curve):
// 1/8 in across.
constexpr double kLargestMarkerInches = 0.125;

// How far a shape's pixel centre may lie off its filled polygon: the erasing takes a pixel
// about every written stroke.
constexpr double kOffPolygon = 1;

// A line no longer than this many pens is a stroke a thick filled shape was traced into.
constexpr double kStubby = 2.5;

// The fewest pixels off the stroke that make a shape, and the least share of its hull that a
// filled shape fills (a diode's triangle and bar fill two thirds of theirs).
constexpr std::size_t kFewestOff = 6;
constexpr double kFilled = 0.55;

// A small shape (an arrowhead hardly wider than its shaft's stroke): the fewest pixels off the
// stroke it has, the fewest samples in a row where it spreads beyond the stroke on one side,
// how far from the line's end it lies (in stroke reaches), and how many times longer than wide
// it may be (a longer one is a stroke).
constexpr std::size_t kFewestSmall = 3;
constexpr int kLeaning = 2;
constexpr double kEndReach = 4;
constexpr double kSlender = 4;

// A plain line of a pen this wide or wider, inches of the drawing (4 px at 300 dpi), is a thick
// stroke whose ends are brought onto its ink's round ends, and too thick for a wave's crest;
// within how many pens beyond its end that ink must end.
constexpr double kRoundEndPenInches = 4.0 / 300;
constexpr double kCapReach = 2;

// Primitives' words are 32-bit 1/1024 px, so squares stay far from overflow and the plain root
// serves (the pass measures many distances).
inline double Length(double dx, double dy) { return std::sqrt(dx * dx + dy * dy); }

inline double DistanceToSegment(R2vPoint q, R2vPoint a, R2vPoint b) {
  const double dx = b.x - a.x, dy = b.y - a.y, l2 = dx * dx + dy * dy;
  const double t = l2 == 0 ? 0 : std::clamp(((q.x - a.x) * dx + (q.y - a.y) * dy) / l2, 0.0, 1.0);
  return Length(q.x - (a.x + t * dx), q.y - (a.y + t * dy));
}

inline double Cross(R2vPoint o, R2vPoint a, R2vPoint b) {
  return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

// Whether q lies in the triangle or on its rim.
inline bool InTriangle(R2vPoint q, const R2vPoint t[3]) {
  const double s1 = Cross(t[0], t[1], q), s2 = Cross(t[1], t[2], q), s3 = Cross(t[2], t[0], q);
  return (s1 >= 0 && s2 >= 0 && s3 >= 0) || (s1 <= 0 && s2 <= 0 && s3 <= 0);
}

// The least and greatest x and y of the points (left above right for no points).
struct PointsBox {
  double left = 1e9, top = 1e9, right = -1e9, bottom = -1e9;
};

inline PointsBox BoxAbout(const std::vector<R2vPoint>& points) {
  PointsBox b;
  for (const R2vPoint& p : points) {
    b.left = std::min(b.left, p.x), b.right = std::max(b.right, p.x);
    b.top = std::min(b.top, p.y), b.bottom = std::max(b.bottom, p.y);
  }
  return b;
}

// Fitting polygons to shapes (filled_shapes_polygons.cpp).
std::vector<R2vPoint> Hull(const std::vector<R2vPoint>& points);
bool InsidePolygon(const std::vector<R2vPoint>& polygon, R2vPoint q, double reach = kOffPolygon);
std::pair<double, double> AreaAndRim(const std::vector<R2vPoint>& polygon);
bool Filled(const std::vector<R2vPoint>& hull, std::size_t pixels);
bool HolesInside(TPicture* picture, const std::vector<R2vPoint>& polygon);
bool ThinStrokesOverGaps(TPicture* picture, const std::vector<R2vPoint>& pixels,
                         const std::vector<R2vPoint>& polygon);
struct Covered {
  std::size_t pixels = 0, ink = 0;
};
Covered CoveredBy(const TPicture* picture, const std::vector<R2vPoint>& polygon);
std::vector<R2vPoint> FitPolygon(const std::vector<R2vPoint>& hull, std::size_t pixels,
                              const std::vector<R2vPoint>& off, double largestMarker);
std::vector<R2vPoint> FitMarkerBody(const TPicture* picture, const std::vector<R2vPoint>& pixels,
                                    const std::vector<R2vPoint>& off, double largestMarker,
                                    double pen);
bool Slender(const std::vector<R2vPoint>& polygon);
bool StripAlong(const std::vector<R2vPoint>& polygon, R2vPoint u);
bool SmallShapeOnLine(const std::vector<R2vPoint>& polygon, R2vPoint a, R2vPoint u, double length,
                      double half, bool givesWay);

// A primitive's pen in pixels, at least one.
inline double Width(const R2vPrimitive& p, int word) { return std::max(p.data[word] / kR2vUnit, 1.0); }

// The word holding the pen of a line, an arc or a circle.
inline int PenWord(const R2vPrimitive& p) { return (p.kind & 15) == 1 ? 4 : (p.kind & 15) == 2 ? 7 : 3; }

inline R2vPoint Corner(const R2vPrimitive& p, int i) {
  return {p.data[2 * i] / kR2vUnit, p.data[2 * i + 1] / kR2vUnit};
}

// Pixel centres stand on whole coordinates.
inline bool BlackAt(TPicture* picture, R2vPoint q) { return r2vInkAt(picture, q.x, q.y); }

// What a primitive takes (filled_shapes_finding.cpp).
bool Accounts(const R2vPrimitive& p, R2vPoint q);

// What a line's stroke takes, as Accounts answers for the line, with its ends and reach worked
// out from its words once: the same sums in the same order, and the root taken only where the
// square of the distance lies too near the square of the reach to tell. Its direction, length
// and the first pixel beyond its stroke, for Walk::SpreadsAcross.
struct LineStroke {
  R2vPoint a{}, b{};
  double reach = 0;
  bool plain = false;  // a line with no line style
  R2vPoint u{};
  double length = 0, beyond = 0;

  LineStroke() = default;
  explicit LineStroke(const R2vPrimitive& p)
      : a{p.data[0] / kR2vUnit, p.data[1] / kR2vUnit},
        b{p.data[2] / kR2vUnit, p.data[3] / kR2vUnit},
        reach(Width(p, 4) / 2 + kStray),
        plain((p.kind & 16) == 0),
        length(Length(b.x - a.x, b.y - a.y)),
        beyond(std::floor(Width(p, 4) / 2 + kStray) + 1) {
    if (length >= 1) u = {(b.x - a.x) / length, (b.y - a.y) / length};
  }

  bool Takes(R2vPoint q) const {
    const double dx = b.x - a.x, dy = b.y - a.y, l2 = dx * dx + dy * dy;
    const double t =
        l2 == 0 ? 0 : std::clamp(((q.x - a.x) * dx + (q.y - a.y) * dy) / l2, 0.0, 1.0);
    const double ex = q.x - (a.x + t * dx), ey = q.y - (a.y + t * dy);
    const double square = ex * ex + ey * ey, reachSquare = reach * reach;
    // The root is rounded correctly: a square this far either side of the reach's tells alike.
    if (square < reachSquare * (1 - kRootMargin)) return true;
    if (square > reachSquare * (1 + kRootMargin)) return false;
    return std::sqrt(square) <= reach;
  }

 private:
  static constexpr double kRootMargin = 1e-9;
};

// The primitives' places: every primitive in the cells its box covers, and that box grown by a
// pixel, so that a pixel outside it is surely none the primitive takes (rounding included).
struct Places {
  struct Box {
    double left, top, right, bottom;
  };
  std::vector<Box> boxes;

  // The cells over the picture itself, and a map for the few primitives reaching beyond it:
  // every pixel the walks look at asks for its cell.
  void Cover(std::uint32_t pictureColumns, std::uint32_t pictureRows) {
    columns = std::floor(pictureColumns / kCell) + 1;
    rows = std::floor(pictureRows / kCell) + 1;
    grid.assign(std::size_t(columns) * std::size_t(rows), {});
  }

  // The primitives in the cell holding (x, y).
  const std::vector<int>& At(double x, double y) const {
    const double cx = r2vFloor(x / kCell), cy = r2vFloor(y / kCell);
    if (cx >= 0 && cy >= 0 && cx < columns && cy < rows)
      return grid[std::size_t(cy) * std::size_t(columns) + std::size_t(cx)];
    static const std::vector<int> kNone;
    const auto cell = outside.find(r2vCellKey(x, y, kCell, 0, 0));
    return cell == outside.end() ? kNone : cell->second;
  }

  // Whether q may lie within what the primitive takes: the cheap test before Accounts.
  bool Near(int index, R2vPoint q) const {
    const Box& b = boxes[std::size_t(index)];
    return q.x >= b.left && q.x <= b.right && q.y >= b.top && q.y <= b.bottom;
  }

  // `again` when the primitive was added before and has moved: it keeps the cells it had.
  void Add(const std::vector<R2vPrimitive>& primitives, int index, bool again = false) {
    const R2vPrimitive& p = primitives[std::size_t(index)];
    const std::int32_t* d = p.data;
    double left = 0, top = 0, right = 0, bottom = 0;
    switch (p.kind & 15) {
      case 1: {
        const double r = Width(p, 4) / 2 + kStray;
        left = std::min(d[0], d[2]) / kR2vUnit - r, right = std::max(d[0], d[2]) / kR2vUnit + r;
        top = std::min(d[1], d[3]) / kR2vUnit - r, bottom = std::max(d[1], d[3]) / kR2vUnit + r;
        break;
      }
      case 2:
      case 3: {
        const double r = d[2] / kR2vUnit + Width(p, (p.kind & 15) == 2 ? 7 : 3) / 2 + kStray;
        left = d[0] / kR2vUnit - r, right = d[0] / kR2vUnit + r;
        top = d[1] / kR2vUnit - r, bottom = d[1] / kR2vUnit + r;
        break;
      }
      case 4:
        left = std::min({d[0], d[2], d[4]}) / kR2vUnit - kStray;
        right = std::max({d[0], d[2], d[4]}) / kR2vUnit + kStray;
        top = std::min({d[1], d[3], d[5]}) / kR2vUnit - kStray;
        bottom = std::max({d[1], d[3], d[5]}) / kR2vUnit + kStray;
        break;
      default:
        return;
    }
    // A primitive beyond any picture of ours accounts for none of its pixels.
    if (!(right - left < 1e6 && bottom - top < 1e6)) return;
    if (boxes.size() <= std::size_t(index)) boxes.resize(std::size_t(index) + 1);
    boxes[std::size_t(index)] = {left - 1, top - 1, right + 1, bottom + 1};
    for (double y = std::floor(top / kCell); y <= std::floor(bottom / kCell); ++y) {
      for (double x = std::floor(left / kCell); x <= std::floor(right / kCell); ++x) {
        std::vector<int>& cell =
            x >= 0 && y >= 0 && x < columns && y < rows
                ? grid[std::size_t(y) * std::size_t(columns) + std::size_t(x)]
                : outside[r2vCellKey(x * kCell, y * kCell, kCell, 0, 0)];
        if (!again || std::find(cell.begin(), cell.end(), index) == cell.end())
          cell.push_back(index);
      }
    }
  }

 private:
  double columns = 0, rows = 0;
  std::vector<std::vector<int>> grid;
  std::unordered_map<std::int64_t, std::vector<int>> outside;
};

// Stretches along a line, from and to in pixels along it.
using Ranges = std::vector<std::pair<double, double>>;
struct Stretches {
  Ranges firm;   // filled shapes: written whole or left whole
  Ranges small;  // small shapes at the line's end: written whole when they fit a polygon
  // The firm stretches the line may give way to whole; the others may only cut it.
  Ranges swallowing;
};

class OthersBySquare;

struct Walk {
  std::vector<R2vPrimitive>& primitives;
  TPicture* picture;
  TPicture* scanned;  // the picture before its edges were smoothed, or null
  Places places;
  std::vector<int> dropped;  // triangles over a shape, left whole or written anew
  std::vector<char> fitted;  // 1 for the filled triangles written here, 0 for all else
  // 1 for the lines lying wholly inside filled shapes and for stubby lines (no longer than
  // kStubby pens, the strokes a thick filled shape is traced into): they take no pixels from a
  // shape, and give way to it.
  std::vector<char> swallowed;
  // 1 for the heavy lines lying wholly inside stretches that hold no shape of their own ink (see
  // HoldsShapeBeyondStroke): they may be cut about a shape, but are never taken out whole.
  std::vector<char> keptWhole;
  // Pixels of kRoundEndPenInches at the picture's resolution.
  double roundEndPen = 0;
  // Whether a shape left whole goes without what recognition traced over it (its triangles, the
  // lines inside it, the stretch of a line through it): only where the converted pixels are
  // erased, which would cut it otherwise.
  bool leavesWhole = true;
  // LargestMark of the picture.
  std::size_t largestMark = 0;
  // Pixels of kLargestMarkerInches at the picture's resolution.
  double largestMarker = 0;

  bool Black(R2vPoint q) const { return BlackAt(picture, q); }

  // What Unaccounted finds across a line on one side.
  struct Side {
    int beyond = 0, wider = 0, others = 0;
  };

  using Seen = R2vPixelSet;
  static std::int64_t Key(R2vPoint q) { return (std::int64_t(q.y) << 32) + std::int64_t(q.x); }

  // A line as the walk along it sees it: from a to b along u, with n across it to the left, one
  // sample a pixel along it.
  struct LineAlong {
    int self;
    bool decide;
    R2vPoint a, b, u, n;
    double length, half;
    int samples;

    R2vPoint At(int i) const {
      const double t = std::min(double(i), length);
      return {a.x + u.x * t, a.y + u.y * t};
    }
    // Whether samples from to to come within kEndReach stroke reaches of either end.
    bool AtEnd(int from, int to) const {
      const double reach = kEndReach * (half + kStray);
      return from <= reach || to >= samples - 1 - reach;
    }
    // Whether sample i lies within one of the ranges, or as far again beside it and four stroke
    // reaches more.
    bool Close(const Ranges& ranges, int i) const {
      for (const auto& [from, to] : ranges) {
        const double margin = to - from + 4 * (half + kStray);
        if (i >= from - margin && i <= to + margin) return true;
      }
      return false;
    }
  };

  // By sample, where a small shape spreads beyond the stroke on one side only: near the line's
  // end (an arrowhead) or away from the ends (a dot on a wire).
  static constexpr char kAtEnd = 1, kMidLine = 2;

  // What the walk finds across the line at one sample along it.
  struct Sample {
    Side left, right;
    std::vector<int> met;      // recognition's filled triangles met across the line
    std::vector<R2vPoint> wider;  // ink beyond the stroke that no other primitive takes: seeds
    signed char widerAt = -1;  // finding: whether Wider holds here, -1 until asked
    char wide = 0;             // deciding: whether the ink spreads beyond the pen on a side
    char leaning = 0;          // kAtEnd, kMidLine or 0
    char oneSide = 0;          // 1 within a run of ink beyond the stroke on one side only
    const Side& On(double side) const { return side > 0 ? left : right; }
  };

  // A stretch of samples about a shape on the line.
  struct Stretch {
    int from, to;
    bool firm;
    bool dot;       // a small shape away from the line's ends
    bool lopsided;  // a filled shape on one side of the line only
  };

  // A side of a crest: its end at the crest, its far end, the unit direction from the crest along
  // it and how far off its axis the crest's corners may lie (its pen and a ragged edge).
  struct CrestSide {
    R2vPoint end, far, away;
    double reach;
    // Whether the point lies beyond the end, outwards.
    bool RunsOnTo(R2vPoint p) const { return (end.x - p.x) * away.x + (end.y - p.y) * away.y > 0; }
    // The end run on along the axis to the corner farthest out within reach of it (the end
    // itself where none lies beyond).
    R2vPoint RunOn(const std::vector<R2vPoint>& corners) const {
      double most = 0;
      for (const R2vPoint& c : corners) {
        const double along = (end.x - c.x) * away.x + (end.y - c.y) * away.y;
        const double across = (c.x - end.x) * away.y - (c.y - end.y) * away.x;
        if (std::fabs(across) <= reach) most = std::max(most, along);
      }
      return {end.x - away.x * most, end.y - away.y * most};
    }
  };

  // Finding the shapes along the lines (filled_shapes_finding.cpp).
  int Other(R2vPoint q, int self) const;
  Side Unaccounted(R2vPoint c, R2vPoint n, double half, OthersBySquare& others,
                   std::vector<int>& triangles,
                   std::vector<R2vPoint>& found, bool decide) const;
  std::vector<R2vPoint> LoneInk(const std::vector<R2vPoint>& seeds, Seen& seen) const;
  int TakenBy(int kind, R2vPoint q) const;
  bool TakenByAny(R2vPoint q) const;
  bool TouchesOther(const std::vector<R2vPoint>& pixels, int self) const;
  // The strokes meeting a shape and their two widest pens (WidestPensMeeting).
  struct PensMeeting {
    double widest = 0, next = 0;
    std::vector<int> strokes;
  };
  PensMeeting WidestPensMeeting(const std::vector<R2vPoint>& pixels, int self) const;
  bool ClosesInOnLine(const std::vector<int>& strokes, const LineAlong& line) const;
  bool SpreadsAcross(const LineStroke& line, R2vPoint q) const;
  std::vector<R2vPoint> Region(int self, R2vPoint a, R2vPoint u, double half, int from, int to,
                               R2vPoint seed, const std::vector<Sample>& samples, Seen& seen) const;
  bool Wider(R2vPoint c, R2vPoint n, double half) const;
  bool OnHeavyStroke(R2vPoint q, int self, R2vPoint u) const;
  bool HoldsShapeBeyondStroke(const LineAlong& line, const Stretch& stretch, bool linesAcross) const;
  bool TracedFromShape(int self) const;
  bool OfHeavyStrokes(const std::vector<R2vPoint>& off, int self, R2vPoint u, double half) const;
  bool HoldsCoreOffHeavyStrokes(const std::vector<R2vPoint>& pixels, int self, R2vPoint u,
                                double half) const;
  bool MeetsHeavyRing(const LineAlong& line, int from, int to) const;
  bool CoreBeyondEveryStroke(const std::vector<R2vPoint>& pixels, double half) const;
  std::vector<Sample> LookAcross(const LineAlong& line, const Stretches& near) const;
  static bool Both(const Sample& at);
  bool Either(const LineAlong& line, Sample& at, int i) const;
  bool WiderOn(const LineAlong& line, const Sample& at, int i, double side) const;
  void MarkLeaning(const LineAlong& line, std::vector<Sample>& samples) const;
  static void MarkOneSide(const LineAlong& line, std::vector<Sample>& samples);
  template <typename Shaped>
  void Gather(const LineAlong& line, std::vector<Sample>& samples,
              std::vector<Stretch>& stretches, Shaped shaped, bool firm, bool dot,
              bool lopsided = false) const;
  std::vector<Stretch> FindStretches(const LineAlong& line, const Stretches& near,
                                     std::vector<Sample>& samples) const;
  static std::vector<R2vPoint> Seeds(const std::vector<Sample>& samples, int from, int to);
  Stretches ShapesAlong(int self, bool decide, const Stretches& near = {});

  // The rules: a shape written whole, left whole or left to the other passes
  // (filled_shapes_rules.cpp).
  void DropSwallowed(const std::vector<R2vPoint>& outline);
  void WriteFan(const std::vector<R2vPoint>& corners);
  void DropMadeTriangles(const std::vector<R2vPoint>& pixels);
  bool EndAtRoundHead(int self, const std::vector<R2vPoint>& corners, R2vPoint a, R2vPoint u,
                      double length);
  void RunOnToTip(int self, const std::vector<R2vPoint>& corners, R2vPoint a, R2vPoint u,
                  double length, double half);
  bool BesideAnotherStroke(R2vPoint a, R2vPoint u, double half, int from, int to) const;
  bool DeeperThanPen(const std::vector<R2vPoint>& polygon, double pen) const;
  bool JoinedToFilledCore(const std::vector<R2vPoint>& pixels) const;
  bool JudgedInPens(const LineAlong& line) const;
  void RunOnOverOwnInk(const std::vector<R2vPoint>& off, const LineAlong& line);
  void TakeOut(const LineAlong& line, const Stretch& stretch, const std::vector<Sample>& samples,
               Stretches& out);
  bool RunSidesOnToCrest(const LineAlong& line, int from, const std::vector<R2vPoint>& corners);
  bool Covered(const std::vector<R2vPoint>& corners, const CrestSide& a, const CrestSide& b,
               const std::pair<R2vPoint, R2vPoint>& tips) const;
  bool OnInk(R2vPoint a, R2vPoint b) const;
  void MoveEnd(int k, int end, R2vPoint to);
  bool WriteBar(const std::vector<R2vPoint>& off, R2vPoint a, R2vPoint u, double length,
                double half);

  // Shapes fitted to their ink apart from the lines (filled_shapes_refit.cpp).
  std::vector<R2vPoint> PolygonOf(const std::vector<R2vPoint>& pixels) const;
  void WriteFitted(const std::vector<R2vPoint>& pixels, const std::vector<R2vPoint>& corners);
  void RefitMadeTriangles(Seen& seen);
  std::vector<R2vPoint> PieceWithin(R2vPoint seed, double across, Seen& seen) const;
  std::vector<int> AllWithin(const std::vector<R2vPoint>& piece, double length,
                             double& widest) const;
  void WriteStrokePiecesAsLines();
  bool StubbyLine(std::size_t i) const;
  bool MeetsAnotherStubbyLine(std::size_t self) const;
  void FitDeepPiecesBesideTriangles();
  void FitShapesOfStubbyLines(Seen& seen);

  // Thick lines run on to their ink's round ends (filled_shapes_round_ends.cpp).
  double CapReach(int self, R2vPoint e, R2vPoint u, double half) const;
  void RunThickEndsOnToInk();

  // The rounds (filled_shapes.cpp).
  void WakeLinesBeside(const std::vector<int>& gone, std::vector<char>& walking) const;

  // Whether primitive i may be what Other answers for the walk along `self`: a live primitive
  // other than self, no line a shape swallowed, and no triangle of recognition's (those written
  // here count).
  bool CanBeOther(int i, int self) const {
    const R2vPrimitive& p = primitives[std::size_t(i)];
    const bool made = std::size_t(i) >= fitted.size() || fitted[std::size_t(i)] == 0;
    if (std::size_t(i) < swallowed.size() && swallowed[std::size_t(i)] != 0) return false;
    return i != self && p.kind != 0 && !((p.kind & 15) == 4 && made);
  }
};

// The lines' pieces and the triangles as they are written (filled_shapes_output.cpp).
std::vector<R2vPrimitive> Pieces(const R2vPrimitive& line,
                                 std::vector<std::pair<double, double>> out);
bool CornersOnInk(R2vPrimitive& triangle, TPicture* picture);
void Track(std::vector<int>& origin, std::size_t count);
void JoinThroughWrittenShapes(std::vector<R2vPrimitive>& primitives,
                              const std::vector<int>& origin);
void JoinCutLinesWhole(std::vector<R2vPrimitive>& primitives, const std::vector<int>& origin,
                       const std::vector<R2vPrimitive>& uncut);

}  // namespace filled_shapes
