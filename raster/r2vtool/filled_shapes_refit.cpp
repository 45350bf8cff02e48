// Shapes fitted to their ink apart from the walks along lines: those traced into stubby lines
// or filled triangles alone, and the pieces of a shape beside filled triangles.
#include "raster/r2vtool/filled_shapes_walk.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "raster/r2vtool/large_filled_shapes.h"

namespace filled_shapes {

// The polygon that the ink fills, or empty.
std::vector<R2vPoint> Walk::PolygonOf(const std::vector<R2vPoint>& pixels) const {
  if (pixels.empty()) return {};
  const std::vector<R2vPoint> hull = Hull(pixels);
  if (!Filled(hull, pixels.size())) return {};
  return FitPolygon(hull, pixels.size(), pixels, largestMarker);
}

// Writes the ink as filled triangles fanned over the polygon it fills (`corners`), in place of
// recognition's triangles and the stubby lines within.
void Walk::WriteFitted(const std::vector<R2vPoint>& pixels, const std::vector<R2vPoint>& corners) {
  dropped.clear();
  DropMadeTriangles(pixels);
  DropSwallowed(corners);
  for (const int k : dropped) primitives[std::size_t(k)].kind = 0;
  WriteFan(corners);
}

// The filled triangles of recognition left standing are fitted anew to the ink they stand for
// (the black pixels about them that no other primitive takes): recognition's corners may lie
// off the ink, and drawn in to it they would leave the shape's rim in the picture. Where that
// ink fits no filled polygon they stay as they are.
void Walk::RefitMadeTriangles(Seen& seen) {
  const std::size_t count = primitives.size();
  for (std::size_t i = 0; i < count; ++i) {
    const R2vPrimitive& p = primitives[i];
    if ((p.kind & 15) != 4 || (i < fitted.size() && fitted[i] != 0)) continue;
    const R2vPoint c[3] = {Corner(p, 0), Corner(p, 1), Corner(p, 2)};
    const double left = std::min({c[0].x, c[1].x, c[2].x});
    const double right = std::max({c[0].x, c[1].x, c[2].x});
    const double top = std::min({c[0].y, c[1].y, c[2].y});
    const double bottom = std::max({c[0].y, c[1].y, c[2].y});
    if (!(right - left < kReach && bottom - top < kReach)) continue;
    std::vector<R2vPoint> seeds;
    for (double y = std::ceil(top); y <= bottom; ++y) {
      for (double x = std::ceil(left); x <= right; ++x) {
        if (InTriangle({x, y}, c)) seeds.push_back({x, y});
      }
    }
    const std::vector<R2vPoint> pixels = LoneInk(seeds, seen);
    const std::vector<R2vPoint> corners = PolygonOf(pixels);
    if (!corners.empty()) WriteFitted(pixels, corners);
  }
}

// Whether the primitive is a plain line no longer than kStubby pens, or one inside a shape.
bool Walk::StubbyLine(std::size_t i) const {
  return i < swallowed.size() && swallowed[i] != 0 && (primitives[i].kind & 15) == 1 &&
         (primitives[i].kind & 16) == 0;
}

// Whether another stubby line ends within a pen of one of the stubby line's ends.
bool Walk::MeetsAnotherStubbyLine(std::size_t self) const {
  const std::int32_t* d = primitives[self].data;
  const double reach = Width(primitives[self], 4);
  for (int e = 0; e < 2; ++e) {
    const R2vPoint p{d[2 * e] / kR2vUnit, d[2 * e + 1] / kR2vUnit};
    for (const int k : places.At(p.x, p.y)) {
      if (std::size_t(k) == self || !StubbyLine(std::size_t(k))) continue;
      for (int f = 0; f < 2; ++f) {
        const R2vPoint q = Corner(primitives[std::size_t(k)], f);
        if (std::hypot(q.x - p.x, q.y - p.y) <= reach) return true;
      }
    }
  }
  return false;
}

// A filled shape that filled triangles stand for in part may keep a piece no primitive takes
// that holds a filled core (ink filledDepth from white paper) (the half of a note head beyond the ledger line
// its triangles were fitted along): erasing can neither leave that piece without cutting the
// shape nor take it without losing ink that nothing written stands for. Such a piece of the
// shape beside a filled triangle is written as filled triangles of its own, where it fills a
// polygon, long and narrow or not: a strip of a block between two groups of its triangles is
// as much the shape's as a head's half is.
void Walk::FitDeepPiecesBesideTriangles() {
  Seen seen;
  std::vector<R2vPoint> stack, pixels;
  const std::size_t count = primitives.size();
  for (std::size_t i = 0; i < count; ++i) {
    if ((primitives[i].kind & 15) != 4) continue;
    const R2vPoint c[3] = {Corner(primitives[i], 0), Corner(primitives[i], 1), Corner(primitives[i], 2)};
    const double reach = kStray + 1;
    const double left = std::floor(std::min({c[0].x, c[1].x, c[2].x}) - reach);
    const double right = std::ceil(std::max({c[0].x, c[1].x, c[2].x}) + reach);
    const double top = std::floor(std::min({c[0].y, c[1].y, c[2].y}) - reach);
    const double bottom = std::ceil(std::max({c[0].y, c[1].y, c[2].y}) + reach);
    if (!(right - left < kReach && bottom - top < kReach)) continue;
    for (double y = top; y <= bottom; ++y) {
      for (double x = left; x <= right; ++x) {
        const R2vPoint q{x, y};
        if (seen.Contains(Key(q)) || !Black(q) || TakenByAny(q) ||
            !r2vInFilledShape(picture, int(q.x), int(q.y)) ||
            std::min({DistanceToSegment(q, c[0], c[1]), DistanceToSegment(q, c[1], c[2]),
                      DistanceToSegment(q, c[2], c[0])}) > reach)
          continue;
        seen.Insert(Key(q));
        stack.assign(1, q);
        pixels.clear();
        bool deep = false;
        while (!stack.empty() && pixels.size() <= largestMark) {
          const R2vPoint r = stack.back();
          stack.pop_back();
          pixels.push_back(r);
          deep = deep || r2vInFilledCore(picture, int(r.x), int(r.y));
          for (const R2vPoint step : {R2vPoint{1, 0}, R2vPoint{-1, 0}, R2vPoint{0, 1}, R2vPoint{0, -1}}) {
            const R2vPoint n{r.x + step.x, r.y + step.y};
            if (seen.Contains(Key(n)) || !Black(n) || TakenByAny(n) ||
                !r2vInFilledShape(picture, int(n.x), int(n.y)))
              continue;
            seen.Insert(Key(n));
            stack.push_back(n);
          }
        }
        // A piece grown past largestMark (its walk cut short) is no part of a mark.
        if (!deep || !stack.empty()) continue;
        // A line run into the shape parts its ink: the piece is fitted with the ink of the
        // strokes within it, and its polygon lies over them.
        const std::vector<R2vPoint> hull = Hull(pixels);
        const std::size_t ink = CoveredBy(picture, hull).ink;
        if (!Filled(hull, ink)) continue;
        const std::vector<R2vPoint> corners = FitPolygon(hull, ink, pixels, largestMarker);
        if (corners.empty() || ThinStrokesOverGaps(picture, pixels, corners))
          continue;
        WriteFan(corners);
      }
    }
  }
}

// A small filled shape on its own that recognition traced into several stubby lines alone (a
// marker triangle into two thick strokes along its sides, no filled triangle among them)
// keeps the ink their strokes miss (its corners) when they are written: it is written whole
// instead, where it fills a polygon.
void Walk::FitShapesOfStubbyLines(Seen& seen) {
  const std::size_t count = std::min(primitives.size(), swallowed.size());
  for (std::size_t i = 0; i < count; ++i) {
    const R2vPrimitive& line = primitives[i];
    if (!StubbyLine(i) || !MeetsAnotherStubbyLine(i)) continue;
    const R2vPoint a{line.data[0] / kR2vUnit, line.data[1] / kR2vUnit};
    const R2vPoint b{line.data[2] / kR2vUnit, line.data[3] / kR2vUnit};
    const double length = std::hypot(b.x - a.x, b.y - a.y);
    if (!(length < kReach)) continue;
    std::vector<R2vPoint> seeds;
    for (double t = 0; t <= length; ++t) {
      const double f = length > 0 ? t / length : 0;
      seeds.push_back(
          {r2vRoundHalfAway(a.x + (b.x - a.x) * f), r2vRoundHalfAway(a.y + (b.y - a.y) * f)});
    }
    const std::vector<R2vPoint> pixels = LoneInk(seeds, seen);
    if (pixels.empty() || TouchesOther(pixels, -1)) continue;
    std::vector<int> lines;
    std::size_t missed = 0;
    bool triangle = false;
    for (const R2vPoint& q : pixels) {
      const int taker = TakenBy(1, q);
      if (taker < 0) ++missed;
      if (taker >= 0 && std::find(lines.begin(), lines.end(), taker) == lines.end())
        lines.push_back(taker);
      triangle = triangle || TakenBy(4, q) >= 0;
    }
    // One stubby line is a short thick stroke (a dash, a dot) that a line stands for.
    if (triangle || lines.size() < 2 || missed < kFewestSmall) continue;
    // A strip is a stroke (two touching strokes) that recognition left in pieces at its ends.
    const std::vector<R2vPoint> corners = PolygonOf(pixels);
    if (!corners.empty() && !Slender(corners)) WriteFitted(pixels, corners);
  }
}

}  // namespace filled_shapes
