// The primitives as the pass takes them in and hands them out: collected from the output scan,
// a line's pieces outside the shapes, filled triangles' corners on the ink, the pieces of a
// line joined again through shapes written whole.
#include "raster/r2vtool/filled_shapes_walk.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "raster/r2vtool/r2v_runs.h"

namespace {

std::vector<R2vPrimitive>* collecting = nullptr;

int Collect(int kind, void* data) {
  R2vPrimitive p{kind, {}};
  static constexpr int kWords[] = {0, 5, 8, 4, 6};
  const int basic = kind & 15;
  if (basic >= 1 && basic <= 4 && data != nullptr)
    std::copy_n(static_cast<const std::int32_t*>(data), kWords[basic], p.data);
  collecting->push_back(p);
  return 1;
}

}  // namespace

std::vector<R2vPrimitive> r2vCollectCadPrimitives(VrDatabaseHandle* handle) {
  std::vector<R2vPrimitive> primitives;
  collecting = &primitives;
  R2vCadOutputScan(handle, Collect);
  collecting = nullptr;
  return primitives;
}

int r2vHandOutPrimitives(std::vector<R2vPrimitive>& primitives, R2vEntityCallback callback) {
  int handedOut = 0;
  for (R2vPrimitive& p : primitives) {
    if (p.kind == 0) continue;
    if (callback != nullptr) callback(p.kind, p.data);
    ++handedOut;
  }
  return handedOut;
}

namespace filled_shapes {

namespace {

// Whether q lies in one of the filled triangles.
bool InSolid(const std::vector<R2vPrimitive>& primitives, R2vPoint q) {
  for (const R2vPrimitive& p : primitives) {
    if ((p.kind & 15) != 4) continue;
    const R2vPoint t[3] = {Corner(p, 0), Corner(p, 1), Corner(p, 2)};
    if (InTriangle(q, t)) return true;
  }
  return false;
}

}  // namespace

// The line's pieces outside the stretches (pixels along it). A piece no longer than the room a
// line keeps off a shape at both its ends is a stub of the shape (a tip beyond the shape's
// widest part) and goes with it.
std::vector<R2vPrimitive> Pieces(const R2vPrimitive& line,
                                 std::vector<std::pair<double, double>> out) {
  const R2vPoint a{line.data[0] / kUnit, line.data[1] / kUnit};
  const R2vPoint b{line.data[2] / kUnit, line.data[3] / kUnit};
  const double length = std::hypot(b.x - a.x, b.y - a.y);
  const double shortest = std::max(Width(line, 4), 2.0) + 2 * kClearance;
  std::sort(out.begin(), out.end());
  std::vector<R2vPrimitive> pieces;
  double from = 0;
  auto keep = [&](double to) {
    if (to - from < shortest) return;
    R2vPrimitive p = line;
    p.data[0] = std::int32_t(std::lround((a.x + (b.x - a.x) * from / length) * kUnit));
    p.data[1] = std::int32_t(std::lround((a.y + (b.y - a.y) * from / length) * kUnit));
    p.data[2] = std::int32_t(std::lround((a.x + (b.x - a.x) * to / length) * kUnit));
    p.data[3] = std::int32_t(std::lround((a.y + (b.y - a.y) * to / length) * kUnit));
    pieces.push_back(p);
  };
  for (const auto& [start, end] : out) {
    if (start > from) keep(start);
    from = std::max(from, end);
  }
  if (from < length) keep(length);
  return pieces;
}

// The triangle's corners moved towards its middle onto the nearest black pixel; false when no
// black pixel lies on the way.
bool CornersOnInk(R2vPrimitive& triangle, TPicture* picture) {
  const R2vPoint c[3] = {Corner(triangle, 0), Corner(triangle, 1), Corner(triangle, 2)};
  const R2vPoint g{(c[0].x + c[1].x + c[2].x) / 3, (c[0].y + c[1].y + c[2].y) / 3};
  for (int i = 0; i < 3; ++i) {
    const double span = std::hypot(g.x - c[i].x, g.y - c[i].y);
    if (!(span < 1e6)) return false;
    bool found = false;
    for (double t = 0; t <= span && !found; t += 0.25) {
      const R2vPoint q{c[i].x + (g.x - c[i].x) * t / std::max(span, 1e-9),
                    c[i].y + (g.y - c[i].y) * t / std::max(span, 1e-9)};
      if (!BlackAt(picture, q)) continue;
      triangle.data[2 * i] = std::int32_t(std::lround(q.x * kUnit));
      triangle.data[2 * i + 1] = std::int32_t(std::lround(q.y * kUnit));
      found = true;
    }
    if (!found) return false;
  }
  return true;
}

// Each primitive up to `count` that came since the last one tracked stands for itself.
void Track(std::vector<int>& origin, std::size_t count) {
  for (std::size_t n = origin.size(); n < count; ++n) origin.push_back(int(n));
}

// A line taken out of a shape that the pass then wrote whole after all (another line through
// it fitted the shape with that line's stroke taken out first) runs on through it again, as it
// does through any shape written whole: its pieces on either side join where the filled
// triangles cover its axis across the gap between them, up to the room it kept off the shape
// at either end. `origin` names, for each primitive, the line a piece was cut from.
void JoinThroughWrittenShapes(std::vector<R2vPrimitive>& primitives,
                              const std::vector<int>& origin) {
  std::vector<std::vector<int>> pieces(primitives.size());
  for (std::size_t i = 0; i < origin.size(); ++i) {
    if ((primitives[i].kind & 15) == 1 && origin[i] != int(i)) {
      pieces[std::size_t(origin[i])].push_back(int(i));
    }
  }
  for (std::size_t line = 0; line < pieces.size(); ++line) {
    if (pieces[line].empty() || (primitives[line].kind & 15) != 1) continue;
    std::vector<int> all{int(line)};
    all.insert(all.end(), pieces[line].begin(), pieces[line].end());
    const R2vPrimitive& first = primitives[line];
    const R2vPoint a = Corner(first, 0), b = Corner(first, 1);
    const double length = std::hypot(b.x - a.x, b.y - a.y);
    if (!(length > 0 && length < 1e6)) continue;
    const R2vPoint u{(b.x - a.x) / length, (b.y - a.y) / length};
    auto along = [&](R2vPoint q) { return (q.x - a.x) * u.x + (q.y - a.y) * u.y; };
    std::sort(all.begin(), all.end(), [&](int p, int q) {
      return along(Corner(primitives[std::size_t(p)], 0)) <
             along(Corner(primitives[std::size_t(q)], 0));
    });
    const double room = Width(first, 4) / 2 + kClearance + kStray;
    int kept = all.front();
    for (std::size_t k = 1; k < all.size(); ++k) {
      R2vPrimitive& p = primitives[std::size_t(kept)];
      const R2vPrimitive& q = primitives[std::size_t(all[k])];
      const double from = along(Corner(p, 1)), to = along(Corner(q, 0));
      // The stretch of the gap the triangles cover, sampled every half pixel from its middle.
      const double middle = (from + to) / 2;
      auto at = [&](double t) { return R2vPoint{a.x + u.x * t, a.y + u.y * t}; };
      double low = middle, high = middle;
      if (InSolid(primitives, at(middle))) {
        while (low - 0.5 > from && InSolid(primitives, at(low - 0.5))) low -= 0.5;
        while (high + 0.5 < to && InSolid(primitives, at(high + 0.5))) high += 0.5;
      }
      if (low == middle || low - from > room || to - high > room) {
        kept = all[k];
        continue;
      }
      p.data[2] = q.data[2];
      p.data[3] = q.data[3];
      primitives[std::size_t(all[k])].kind = 0;
    }
  }
}

// Where the converted pixels stay, every line cut here (`uncut` holds it as it was before its
// first cut, kind 0 for one never cut) runs whole again: from the first to the last point its
// pieces or the line before the cut reach along it, in the place of the line in the output. A
// line taken out of a shape left whole would only show a gap over ink that stays.
void JoinCutLinesWhole(std::vector<R2vPrimitive>& primitives, const std::vector<int>& origin,
                       const std::vector<R2vPrimitive>& uncut) {
  for (std::size_t line = 0; line < uncut.size(); ++line) {
    const R2vPrimitive& before = uncut[line];
    if ((before.kind & 15) != 1) continue;
    const R2vPoint a = Corner(before, 0), b = Corner(before, 1);
    const double length = std::hypot(b.x - a.x, b.y - a.y);
    if (!(length > 0 && length < 1e6)) continue;
    const R2vPoint u{(b.x - a.x) / length, (b.y - a.y) / length};
    auto along = [&](R2vPoint q) { return (q.x - a.x) * u.x + (q.y - a.y) * u.y; };
    double first = 0, last = length;
    for (std::size_t i = 0; i < origin.size(); ++i) {
      if (std::size_t(origin[i]) != line || (primitives[i].kind & 15) != 1) continue;
      for (int end = 0; end < 2; ++end) {
        const double t = along(Corner(primitives[i], end));
        first = std::min(first, t), last = std::max(last, t);
      }
      primitives[i].kind = 0;
    }
    R2vPrimitive& whole = primitives[line];
    whole = before;
    whole.data[0] = std::int32_t(std::lround((a.x + u.x * first) * kUnit));
    whole.data[1] = std::int32_t(std::lround((a.y + u.y * first) * kUnit));
    whole.data[2] = std::int32_t(std::lround((a.x + u.x * last) * kUnit));
    whole.data[3] = std::int32_t(std::lround((a.y + u.y * last) * kUnit));
  }
}

}  // namespace filled_shapes
