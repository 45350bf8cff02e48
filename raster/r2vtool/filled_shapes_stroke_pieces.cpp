// Short strokes standing alone (the dashes of a stitch line) written as the strokes they are.
// Recognition traces such a dash as a short line, or as stubby lines and triangles, and the
// rules for shapes at a line's end find its ragged ends or the whole dash filled: a dash is no
// filled shape but a stroke of a thin pen, judged by its own length and width in its pens at
// the resolution the drawing's measures are read at and finer.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <numbers>
#include <optional>
#include <vector>

#include "raster/r2vtool/filled_shapes_walk.h"
#include "raster/r2vtool/large_filled_shapes.h"

namespace filled_shapes {

namespace {

// A stroke runs along at least this many times its width across (a dot or a square marker is as
// long as it is wide).
constexpr double kStrokeLength = 1.5;

// Along a stroke its deepest ink runs over at least this share of its length beyond its round
// ends; a filled triangle or a dot is deepest at one spot.
constexpr double kEvenShare = 0.5;

// Ragged edges take a pixel off a stroke's pen on each side in places and add one in others:
// along a stroke its ink reaches within this much of its deepest (chessboard depth).
constexpr int kRaggedDepth = 2;

// The measures of a piece of ink along its main axis.
struct PieceAxis {
  R2vPoint centre{0, 0}, u{1, 0};
  double least = 0, most = 0;  // the pixels' centres along u from the centre
  double At(R2vPoint q) const { return (q.x - centre.x) * u.x + (q.y - centre.y) * u.y; }
  double Across(R2vPoint q) const { return (q.y - centre.y) * u.x - (q.x - centre.x) * u.y; }
  double length() const { return most - least + 1; }
};

PieceAxis AxisOf(const std::vector<R2vPoint>& pixels) {
  PieceAxis axis;
  for (const R2vPoint& q : pixels) axis.centre.x += q.x, axis.centre.y += q.y;
  const double n = double(pixels.size());
  axis.centre.x /= n, axis.centre.y /= n;
  double xx = 0, yy = 0, xy = 0;
  for (const R2vPoint& q : pixels) {
    const double dx = q.x - axis.centre.x, dy = q.y - axis.centre.y;
    xx += dx * dx, yy += dy * dy, xy += dx * dy;
  }
  const double angle = std::atan2(2 * xy, xx - yy) / 2;
  axis.u = {std::cos(angle), std::sin(angle)};
  axis.least = 1e9, axis.most = -1e9;
  for (const R2vPoint& q : pixels) {
    axis.least = std::min(axis.least, axis.At(q)), axis.most = std::max(axis.most, axis.At(q));
  }
  return axis;
}

// The chessboard distance of the pixel to white paper.
int DepthOf(const TPicture* picture, R2vPoint q) {
  int depth = 1;
  while (r2vInFilledCore(picture, int(q.x), int(q.y), depth + 1)) ++depth;
  return depth;
}

// The pen of the stroke the piece is, when it is one of a pen thinner than `thickPen`: longer
// than wide across its axis by kStrokeLength, no wider than that pen and its ragged pixels, its
// deepest ink running along it. The pen of a stroke whose deepest ink lies d from white paper is
// 2 d - 1 pixels (the square of ink at its middle); the square stands in a slanting stroke's pen
// by up to its diagonal, so that every pixel of a straight stroke lies within d sqrt 2 and
// kRaggedDepth pixels of its axis (a letter or a figure spreads far wider than its pen).
std::optional<double> StrokePen(const TPicture* picture, const std::vector<R2vPoint>& piece,
                                const PieceAxis& axis, double thickPen) {
  std::vector<int> depths;
  for (const R2vPoint& q : piece) depths.push_back(DepthOf(picture, q));
  const int deepest = *std::max_element(depths.begin(), depths.end());
  const double pen = 2.0 * deepest - 1;
  if (!(pen < thickPen)) return std::nullopt;
  const double reach = deepest * std::numbers::sqrt2 + kRaggedDepth;
  double left = 0, right = 0;
  for (const R2vPoint& q : piece) {
    left = std::min(left, axis.Across(q)), right = std::max(right, axis.Across(q));
  }
  // Across the axis, less a ragged pixel each side.
  const double across = right - left + 1 - 2 * kStray;
  if (std::max(-left, right) > reach || axis.length() < kStrokeLength * across) return std::nullopt;
  double ridgeFrom = 1e9, ridgeTo = -1e9;
  for (std::size_t k = 0; k < piece.size(); ++k) {
    const double t = axis.At(piece[k]);
    if (depths[k] < deepest - kRaggedDepth) continue;
    ridgeFrom = std::min(ridgeFrom, t), ridgeTo = std::max(ridgeTo, t);
  }
  if (ridgeTo - ridgeFrom + 1 < kEvenShare * (axis.length() - pen)) return std::nullopt;
  return pen;
}

}  // namespace

// The ink joined 8-wise to `seed`, or nothing when it spans more than `across` pixels either way
// or joins ink met before (no short piece standing alone). What it visits is `seen` after, so
// that each piece is looked at once and a large one is given up within `across` of a seed.
std::vector<R2vPoint> Walk::PieceWithin(R2vPoint seed, double across, Seen& seen) const {
  std::vector<R2vPoint> piece, stack{seed};
  Seen mine;
  mine.Insert(Key(seed));
  PointsBox box;
  bool alone = true;
  while (!stack.empty() && alone) {
    const R2vPoint q = stack.back();
    stack.pop_back();
    piece.push_back(q);
    box.left = std::min(box.left, q.x), box.right = std::max(box.right, q.x);
    box.top = std::min(box.top, q.y), box.bottom = std::max(box.bottom, q.y);
    alone = box.right - box.left + 1 <= across && box.bottom - box.top + 1 <= across;
    for (int dy = -1; dy <= 1 && alone; ++dy) {
      for (int dx = -1; dx <= 1 && alone; ++dx) {
        const R2vPoint r{q.x + dx, q.y + dy};
        if (!Black(r) || mine.Contains(Key(r))) continue;
        alone = !seen.Contains(Key(r));
        mine.Insert(Key(r));
        stack.push_back(r);
      }
    }
  }
  for (const R2vPoint& q : piece) seen.Insert(Key(q));
  if (!alone) piece.clear();
  return piece;
}

// The primitives written over the piece, where all of them lie within it (none runs out of it or
// across it, none has a line style); else nothing. `widest` grows to the widest line's pen.
std::vector<int> Walk::AllWithin(const std::vector<R2vPoint>& piece, double length,
                                 double& widest) const {
  const PointsBox box = BoxAbout(piece);
  auto inside = [&](R2vPoint p) {
    const R2vPoint q{std::round(p.x), std::round(p.y)};
    if (q.x < box.left - kStray || q.x > box.right + kStray || q.y < box.top - kStray ||
        q.y > box.bottom + kStray)
      return false;
    return std::any_of(piece.begin(), piece.end(), [&](R2vPoint r) {
      return std::fabs(r.x - q.x) <= kStray && std::fabs(r.y - q.y) <= kStray;
    });
  };
  std::vector<int> within;
  for (double y = std::floor(box.top / kCell); y <= std::floor(box.bottom / kCell); ++y) {
    for (double x = std::floor(box.left / kCell); x <= std::floor(box.right / kCell); ++x) {
      for (const int k : places.At(x * kCell, y * kCell)) {
        const R2vPrimitive& p = primitives[std::size_t(k)];
        const int kind = p.kind & 15;
        if (kind == 0 || std::find(within.begin(), within.end(), k) != within.end()) continue;
        // A triangle's corners, a line's or an arc's ends, a circle's centre.
        std::vector<R2vPoint> points;
        if (kind == 2) {
          points = {{p.data[3] / kR2vUnit, p.data[4] / kR2vUnit},
                    {p.data[5] / kR2vUnit, p.data[6] / kR2vUnit}};
        } else {
          for (int e = 0; e < (kind == 4 ? 3 : kind == 1 ? 2 : 1); ++e)
            points.push_back(Corner(p, e));
        }
        const auto in = std::count_if(points.begin(), points.end(), inside);
        if (in == 0 && kind == 1) {
          // A line running across the piece, its ends beyond it.
          const R2vPoint a = points[0], b = points[1];
          const double run = std::hypot(b.x - a.x, b.y - a.y);
          for (double t = 0; t <= run; t += 1) {
            const double f = run > 0 ? t / run : 0;
            if (inside({a.x + (b.x - a.x) * f, a.y + (b.y - a.y) * f})) return {};
          }
        }
        if (in == 0) continue;
        // A circle within the piece is a ragged blob or hole of the stroke's.
        const bool small = kind != 3 || 2 * p.data[2] / kR2vUnit <= length;
        if (std::size_t(in) < points.size() || !small || (p.kind & 16) != 0) return {};
        if (kind == 1) widest = std::max(widest, Width(p, 4));
        within.push_back(k);
      }
    }
  }
  return within;
}

// A piece of ink standing alone, no longer than the largest marker, that holds a filled
// triangle and is a stroke of a thin pen (StrokePen), not a triangle, is written as one line along
// it in its pen, in place of the triangles and lines within it.
void Walk::WriteStrokePiecesAsLines() {
  // Below the resolution the measures are read at, a pen is three pixels or fewer and a ragged
  // pixel is as wide as what tells a stroke from a letter or a dot.
  if (!(double(picture->rowDpi) >= kMeasuresFinestFixed)) return;
  const double thickPen = DrawingMeasuresOf(picture).thickPen;
  // The lines joined through shapes since the walks take their places anew.
  places = Places{};
  places.Cover(picture->columns, picture->rows);
  for (int k = 0; k < int(primitives.size()); ++k) places.Add(primitives, k);
  Seen seen;
  const std::size_t count = primitives.size();
  for (std::size_t i = 0; i < count; ++i) {
    const R2vPrimitive& solid = primitives[i];
    if ((solid.kind & 15) != 4) continue;
    const R2vPoint c[3] = {Corner(solid, 0), Corner(solid, 1), Corner(solid, 2)};
    R2vPoint seed{std::round((c[0].x + c[1].x + c[2].x) / 3),
                  std::round((c[0].y + c[1].y + c[2].y) / 3)};
    for (int k = 0; k < 3 && !Black(seed); ++k) seed = {std::round(c[k].x), std::round(c[k].y)};
    if (!Black(seed) || seen.Contains(Key(seed))) continue;
    const std::vector<R2vPoint> piece = PieceWithin(seed, largestMarker, seen);
    if (piece.empty()) continue;
    const PieceAxis axis = AxisOf(piece);
    const std::optional<double> pen = StrokePen(picture, piece, axis, thickPen);
    // Ink that fills a triangle is a filled triangle (a marker, an arrowhead), however long.
    if (!pen || PolygonOf(piece).size() == 3) continue;
    double widest = *pen;
    const std::vector<int> within = AllWithin(piece, axis.length(), widest);
    if (within.empty()) continue;
    // Swept from end to end, a pen of w reaches w / 2 beyond the line's ends.
    const double from = axis.least + widest / 2, to = std::max(axis.most - widest / 2, from);
    R2vPrimitive line{1, {}};
    line.data[0] = std::int32_t(std::lround((axis.centre.x + axis.u.x * from) * kR2vUnit));
    line.data[1] = std::int32_t(std::lround((axis.centre.y + axis.u.y * from) * kR2vUnit));
    line.data[2] = std::int32_t(std::lround((axis.centre.x + axis.u.x * to) * kR2vUnit));
    line.data[3] = std::int32_t(std::lround((axis.centre.y + axis.u.y * to) * kR2vUnit));
    line.data[4] = std::int32_t(std::lround(widest * kR2vUnit));
    for (const int k : within) primitives[std::size_t(k)].kind = 0;
    primitives[std::size_t(within.front())] = line;
  }
}

}  // namespace filled_shapes
