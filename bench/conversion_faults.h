// The faults a user meets in a converted page, measured against the page and what erasing the
// conversion left of it: entities lying on white paper, entities whose own ink stays in the
// image (the geometry is then in the drawing twice), filled shapes cut (part taken, part left),
// and entities a drawing refuses or that lie off their stroke.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

#include "tests/r2vtool/fidelity_figures.h"
#include "tests/r2vtool/written_twice.h"

namespace conversion_faults {

// A bench's arguments: words a group's title must hold to run it (every group when none), and
// "-v", which lists what each figure counts.
struct GroupChoice {
  bool list = false;
  std::vector<std::string> words;
  GroupChoice(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
      if (std::strcmp(argv[i], "-v") == 0) list = true; else words.emplace_back(argv[i]);
    }
  }
  bool operator()(const char* title) const {
    return words.empty() || std::any_of(words.begin(), words.end(), [&](const std::string& w) {
             return std::strstr(title, w.c_str()) != nullptr;
           });
  }
};

using fidelity::Entity;

// The shortest line the conversion writes, pixels: a shorter one goes out as nothing.
constexpr double kShortestLine = 0.5;

// Whether the entity would be refused or lies off its stroke: a line shorter than
// kShortestLine, a circle or an arc of radius 0 or under half its pen, or an arc with an end more
// than a pixel off its circle.
inline bool Degenerate(const Entity& e) {
  const std::vector<double>& v = e.v;
  switch (e.kind) {
    case 1:
      return !(std::hypot(v[2] - v[0], v[3] - v[1]) >= kShortestLine);
    case 2: {
      const double r = v[2];
      return !(r > 0) || r < v[7] / 2 || std::fabs(std::hypot(v[3] - v[0], v[4] - v[1]) - r) > 1 ||
             std::fabs(std::hypot(v[5] - v[0], v[6] - v[1]) - r) > 1;
    }
    case 3:
      return !(v[2] > 0) || v[2] < v[3] / 2;
    default:
      return false;
  }
}

using written_twice::Along;
using written_twice::CentreLine;
using written_twice::CentreLineOf;
using written_twice::TwicePair;
using written_twice::WrittenTwice;

inline bool BlackAt(const BitPicture& p, int x, int y) {
  return x >= 0 && y >= 0 && x < int(p.columns) && y < int(p.rows) && p.at(x, y);
}

// Length of the entity (pixels), of its stretches whose own ink stays in the image (more than
// half of the page's black pixels within its pen across the centre-line there still black after
// erasing), and of its stretches over white paper (no black pixel within half its pen and a
// pixel of the centre-line; line-styled lines run over their gaps by design and count none).
struct Stretches {
  double length = 0, staying = 0, white = 0;
};

// With `leftWhole` (see ShapesLeftWhole), ink kept inside a filled shape left whole that is deeper
// than the entity's half pen and a pixel counts as taken: it is the shape's.
inline Stretches StretchesOf(const Entity& e, const BitPicture& page, const BitPicture& erased,
                             const std::vector<std::uint16_t>* leftWhole = nullptr) {
  const CentreLine c = CentreLineOf(e);
  Stretches s;
  s.length = c.length;
  if (c.samples.empty()) return s;
  const double piece = c.length / double(c.samples.size());
  const double reach = std::max(c.pen, 1.0) / 2, whiteReach = c.pen / 2 + 1;
  const bool styled = (e.flags & 16) != 0;
  for (const Along& a : c.samples) {
    int ink = 0, kept = 0, lastX = -1, lastY = -1;
    for (double d = -reach; d <= reach; d += 0.25) {
      const int px = int(std::floor(a.x - d * a.uy)), py = int(std::floor(a.y + d * a.ux));
      if ((px == lastX && py == lastY) || !BlackAt(page, px, py)) continue;
      lastX = px, lastY = py;
      ++ink;
      kept += erased.at(std::uint32_t(px), std::uint32_t(py)) == 0 &&
              (leftWhole == nullptr ||
               (*leftWhole)[std::size_t(py) * page.columns + std::size_t(px)] <= c.pen / 2 + 1);
    }
    if (ink > 0 && 2 * kept > ink) s.staying += piece;
    if (styled) continue;
    bool inked = false;
    for (int y = int(std::floor(a.y - whiteReach)); !inked && y <= int(std::ceil(a.y + whiteReach)); ++y) {
      for (int x = int(std::floor(a.x - whiteReach)); !inked && x <= int(std::ceil(a.x + whiteReach));
           ++x) {
        inked = BlackAt(page, x, y) && std::hypot(x + 0.5 - a.x, y + 0.5 - a.y) <= whiteReach;
      }
    }
    if (!inked) s.white += piece;
  }
  return s;
}

// Filled shapes cut by the erasing. A filled shape's core is the page's ink deeper from white
// paper than half the widest pen a drawing's strokes are drawn with (kWidestPenInches, 0.6 mm):
// a stroke of any pen has none, a note head, an arrowhead or a filled block has one at every
// resolution. Below kFinestPenResolution that pen is a few pixels, as wide as a scanner's ragged
// edge, and the core stays kFewestCorePixels deep. The cores are joined 8-wise; a core is cut
// when erasing took between kCutShare and 1 - kCutShare of it.
constexpr double kWidestPenInches = 7.0 / 300;
constexpr double kFinestPenResolution = 300;
constexpr int kFewestCorePixels = 4;
constexpr double kCutShare = 0.1;

// The chessboard depth from white of a filled shape's core on a page of `dpi`.
inline int CoreDepth(double dpi) {
  const double pen = kWidestPenInches * std::max(dpi, kFinestPenResolution);
  return std::max(kFewestCorePixels, int(std::floor((std::round(pen * 1e6) / 1e6 + 1) / 2)));
}

struct CutShape {
  int left, top, right, bottom, pixels, taken;
};

// Chessboard distance of each of the page's black pixels to white paper (0 on white).
inline std::vector<std::uint16_t> Depths(const BitPicture& page) {
  const int w = int(page.columns), h = int(page.rows);
  std::vector<std::uint16_t> distance(std::size_t(w) * h, 0);
  auto at = [&](int x, int y) -> std::uint16_t& { return distance[std::size_t(y) * w + x]; };
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      if (!page.at(x, y)) continue;
      int d = 1 << 14;
      for (const auto& [dx, dy] : {std::pair{-1, 0}, {-1, -1}, {0, -1}, {1, -1}}) {
        const int nx = x + dx, ny = y + dy;
        d = std::min(d, nx < 0 || ny < 0 || nx >= w ? 0 : int(at(nx, ny)));
      }
      at(x, y) = std::uint16_t(d + 1);
    }
  }
  for (int y = h - 1; y >= 0; --y) {
    for (int x = w - 1; x >= 0; --x) {
      if (!page.at(x, y)) continue;
      int d = at(x, y);
      for (const auto& [dx, dy] : {std::pair{1, 0}, {1, 1}, {0, 1}, {-1, 1}}) {
        const int nx = x + dx, ny = y + dy;
        d = std::min(d, nx >= w || ny >= h || nx < 0 ? 1 : int(at(nx, ny)) + 1);
      }
      at(x, y) = std::uint16_t(d);
    }
  }
  return distance;
}

// The filled shapes' cores (joined 8-wise) with what erasing took of each, and their pixels.
struct Core {
  CutShape box;
  int depth = 0;  // the deepest of its pixels
  std::vector<std::pair<int, int>> pixels;
};

inline std::vector<Core> Cores(const BitPicture& page, const BitPicture& erased,
                               const std::vector<std::uint16_t>& distance, double dpi) {
  const int core = CoreDepth(dpi);
  const int w = int(page.columns), h = int(page.rows);
  auto at = [&](int x, int y) { return distance[std::size_t(y) * w + x]; };
  std::vector<char> seen(distance.size(), 0);
  std::vector<Core> cores;
  std::vector<std::pair<int, int>> stack;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      if (at(x, y) < core || seen[std::size_t(y) * w + x]) continue;
      Core c{{x, y, x, y, 0, 0}, 0, {}};
      stack.assign(1, {x, y});
      seen[std::size_t(y) * w + x] = 1;
      while (!stack.empty()) {
        const auto [px, py] = stack.back();
        stack.pop_back();
        c.pixels.emplace_back(px, py);
        c.depth = std::max(c.depth, int(at(px, py)));
        ++c.box.pixels;
        c.box.taken += erased.at(std::uint32_t(px), std::uint32_t(py));
        c.box.left = std::min(c.box.left, px), c.box.right = std::max(c.box.right, px);
        c.box.top = std::min(c.box.top, py), c.box.bottom = std::max(c.box.bottom, py);
        for (int dy = -1; dy <= 1; ++dy) {
          for (int dx = -1; dx <= 1; ++dx) {
            const int nx = px + dx, ny = py + dy;
            if (nx < 0 || ny < 0 || nx >= w || ny >= h || at(nx, ny) < core ||
                seen[std::size_t(ny) * w + nx])
              continue;
            seen[std::size_t(ny) * w + nx] = 1;
            stack.emplace_back(nx, ny);
          }
        }
      }
      cores.push_back(std::move(c));
    }
  }
  return cores;
}

inline bool Cut(const CutShape& c) {
  return c.taken >= kCutShare * c.pixels && c.taken <= (1 - kCutShare) * c.pixels;
}

inline std::vector<CutShape> CutShapes(const BitPicture& page, const BitPicture& erased,
                                       double dpi) {
  std::vector<CutShape> cut;
  for (const Core& c : Cores(page, erased, Depths(page), dpi)) {
    if (Cut(c.box)) cut.push_back(c.box);
  }
  return cut;
}

// Where a long line's ends lie against its ink: across the line at each pixel going in from an
// end, the middle of the line's own stroke under the centre-line (or the nearest within its pen
// and a pixel); the end's offset is the median of the first kEndStretch such middles, read within
// a quarter of the line's length. Only a run as wide as a stroke of the line's pen (no wider than
// the pen and kOwnWider) tells where the line's stroke runs: in the rule an end meets, a crossing
// or a head the run's middle is that shape's, so those pixels are passed over and the stroke is
// read just clear of them. A line fitted to its stroke has both ends within half a pixel of the
// ink's centre; one end drawn off it leaves a sliver of the stroke beside the line.
constexpr double kLongLine = 300;
constexpr double kEndStretch = 60;
constexpr double kEndOffLimit = 1;
constexpr double kOwnWider = 2;

inline bool InkMiddleAcross(const BitPicture& page, const Along& a, double halfPen, double& middle) {
  const double reach = halfPen + 3, step = 0.25;
  double best = 1e300;
  for (double d = -reach; d <= reach;) {
    auto black = [&](double t) {
      return BlackAt(page, int(std::floor(a.x - t * a.uy)), int(std::floor(a.y + t * a.ux)));
    };
    if (!black(d)) {
      d += step;
      continue;
    }
    const double first = d;
    while (d <= reach && black(d)) d += step;
    const double last = d - step;
    // A run the reach cuts goes on beyond it (a crossing stroke): its middle is not the line's.
    if (first <= -reach || d > reach || last - first > 2 * halfPen + kOwnWider) continue;
    const double off = first <= 0 && last >= 0 ? 0 : std::min(std::fabs(first), std::fabs(last));
    if (off <= halfPen + 1 && off < best) best = off, middle = (first + last) / 2;
  }
  return best < 1e300;
}

// The larger of the two ends' offsets of a line of at least kLongLine pixels (-1 for others).
inline double EndOffset(const Entity& e, const BitPicture& page) {
  if (e.kind != 1 || (e.flags & 16) != 0) return -1;
  const CentreLine c = CentreLineOf(e);
  if (c.length < kLongLine) return -1;
  const std::size_t n = c.samples.size(), within = n / 4;
  double worst = 0;
  for (const bool first : {true, false}) {
    std::vector<double> middles;
    for (std::size_t i = 0; i < within && middles.size() < std::size_t(kEndStretch); ++i) {
      double m = 0;
      if (InkMiddleAcross(page, c.samples[first ? i : n - 1 - i], c.pen / 2, m))
        middles.push_back(m);
    }
    if (middles.empty()) continue;
    std::nth_element(middles.begin(), middles.begin() + middles.size() / 2, middles.end());
    worst = std::max(worst, std::fabs(middles[middles.size() / 2]));
  }
  return worst;
}

// For each pixel of a filled shape that erasing left whole (the squares of ink about its core's
// pixels), the shape's depth; 0 elsewhere. A line through such a shape thinner than it is deep
// cannot take its ink there without cutting the shape.
inline std::vector<std::uint16_t> ShapesLeftWhole(const BitPicture& page, const BitPicture& erased,
                                                  double dpi) {
  const std::vector<std::uint16_t> distance = Depths(page);
  const int w = int(page.columns), h = int(page.rows);
  std::vector<std::uint16_t> left(distance.size(), 0);
  for (const Core& c : Cores(page, erased, distance, dpi)) {
    if (c.box.taken >= kCutShare * c.box.pixels) continue;
    for (const auto& [x, y] : c.pixels) {
      const int reach = distance[std::size_t(y) * w + x] - 1;
      // A deeper neighbour's square holds this pixel's.
      bool deeper = false;
      for (int dy = -1; dy <= 1 && !deeper; ++dy) {
        for (int dx = -1; dx <= 1 && !deeper; ++dx)
          deeper = distance[std::size_t(y + dy) * w + x + dx] > reach + 1;
      }
      if (deeper) continue;
      for (int ny = std::max(0, y - reach); ny <= std::min(h - 1, y + reach); ++ny) {
        for (int nx = std::max(0, x - reach); nx <= std::min(w - 1, x + reach); ++nx) {
          std::uint16_t& d = left[std::size_t(ny) * w + nx];
          d = std::max(d, std::uint16_t(c.depth));
        }
      }
    }
  }
  return left;
}

// Ink the erasing took that no entity stands for, the drawing's lost work: the page's black
// pixels erased farther than half the pen and kNearReach from every line, arc and circle and
// farther than kNearReach from every SOLID's triangle; with the largest patch of them (joined
// 8-wise).
constexpr double kNearReach = 1.5;

struct Unreplaced {
  long erased = 0, far = 0;
  CutShape worst{0, 0, 0, 0, 0, 0};  // its box and pixels (taken unused)
};

inline Unreplaced ErasedWithNoEntityNear(const BitPicture& page, const fidelity::Erasure& e) {
  fidelity::Figure reach = fidelity::FigureOf(e.conversion.entities);
  for (fidelity::Stroke& s : reach.strokes) s.width += 2 * kNearReach;
  for (fidelity::ArcStroke& a : reach.arcs) a.width += 2 * kNearReach;
  for (fidelity::Ring& r : reach.rings) r.width += 2 * kNearReach;
  for (const fidelity::Polygon& p : reach.polygons) {
    for (std::size_t i = 0, j = p.size() - 1; i < p.size(); j = i++)
      reach.strokes.push_back({p[j].first, p[j].second, p[i].first, p[i].second, 2 * kNearReach});
  }
  const int w = int(page.columns), h = int(page.rows);
  const BitPicture near = fidelity::Render(reach, w, h);
  std::vector<char> far(std::size_t(w) * h, 0);
  Unreplaced u;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      if (!page.at(x, y) || !e.erased.at(x, y)) continue;
      ++u.erased;
      if (near.at(x, y)) continue;
      ++u.far;
      far[std::size_t(y) * w + x] = 1;
    }
  }
  std::vector<std::pair<int, int>> stack;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      if (!far[std::size_t(y) * w + x]) continue;
      CutShape patch{x, y, x, y, 0, 0};
      far[std::size_t(y) * w + x] = 0;
      stack.assign(1, {x, y});
      while (!stack.empty()) {
        const auto [px, py] = stack.back();
        stack.pop_back();
        ++patch.pixels;
        patch.left = std::min(patch.left, px), patch.right = std::max(patch.right, px);
        patch.top = std::min(patch.top, py), patch.bottom = std::max(patch.bottom, py);
        for (int ny = std::max(0, py - 1); ny <= std::min(h - 1, py + 1); ++ny) {
          for (int nx = std::max(0, px - 1); nx <= std::min(w - 1, px + 1); ++nx) {
            if (!far[std::size_t(ny) * w + nx]) continue;
            far[std::size_t(ny) * w + nx] = 0;
            stack.emplace_back(nx, ny);
          }
        }
      }
      if (patch.pixels > u.worst.pixels) u.worst = patch;
    }
  }
  return u;
}

inline void PrintTwice(const std::vector<Entity>& entities, const TwicePair& p) {
  std::printf("    %s\n", written_twice::Describe(entities, p).c_str());
}

struct Faults {
  int entities = 0, degenerate = 0, cut = 0, shapes = 0, longLines = 0, endsOff = 0, solids = 0;
  int twice = 0;  // see WrittenTwice
  // throughShapes: length whose ink stays only inside filled shapes left whole (not in staying)
  double length = 0, staying = 0, white = 0, worstEnd = 0, throughShapes = 0;
  long inkErased = 0, erasedFar = 0;  // see ErasedWithNoEntityNear
  void add(const Faults& o) {
    entities += o.entities, degenerate += o.degenerate, cut += o.cut, shapes += o.shapes;
    length += o.length, staying += o.staying, white += o.white, throughShapes += o.throughShapes;
    longLines += o.longLines, endsOff += o.endsOff, worstEnd = std::max(worstEnd, o.worstEnd);
    solids += o.solids, inkErased += o.inkErased, erasedFar += o.erasedFar, twice += o.twice;
  }
};

// The faults of one converted and erased page (`e.erased` holds the pixels the erasing took); with `list`, each entity whose ink stays over
// more than `listOver` pixels, each degenerate entity, each cut shape and the largest patch of
// ink erased with no entity near is printed.
inline Faults Measure(const BitPicture& page, const fidelity::Erasure& e, bool list,
                      double listOver = 20) {
  Faults f;
  f.entities = int(e.conversion.entities.size());
  const std::vector<std::uint16_t> leftWhole = ShapesLeftWhole(page, e.erased, e.dpi);
  for (const Entity& en : e.conversion.entities) {
    f.solids += en.kind == 4;
    if (Degenerate(en)) {
      ++f.degenerate;
      if (list) {
        std::printf("    degenerate kind %d:", en.kind);
        for (const double v : en.v) std::printf(" %.2f", v);
        std::printf("\n");
      }
    }
    const double off = EndOffset(en, page);
    if (off >= 0) {
      ++f.longLines;
      f.worstEnd = std::max(f.worstEnd, off);
      f.endsOff += off > kEndOffLimit;
      if (list && off > kEndOffLimit)
        std::printf("    line (%.1f, %.1f) (%.1f, %.1f) pen %.1f: an end %.2f px off its ink centre\n",
                    en.v[0], en.v[1], en.v[2], en.v[3], en.v[4], off);
    }
    const Stretches s = StretchesOf(en, page, e.erased, &leftWhole);
    f.throughShapes += StretchesOf(en, page, e.erased).staying - s.staying;
    f.length += s.length;
    f.staying += s.staying;
    f.white += s.white;
    if (list && s.staying > listOver)
      std::printf("    %s: %.0f of %.0f px keep their ink\n", written_twice::Place(en).c_str(),
                  s.staying, s.length);
  }
  const std::vector<CutShape> cut = CutShapes(page, e.erased, e.dpi);
  f.cut = int(cut.size());
  if (list) {
    for (const CutShape& c : cut)
      std::printf("    shape cut at (%d, %d)-(%d, %d): %d of %d core pixels taken\n", c.left,
                  c.top, c.right, c.bottom, c.taken, c.pixels);
  }
  const std::vector<TwicePair> twice = WrittenTwice(e.conversion.entities);
  f.twice = int(twice.size());
  if (list) {
    for (const TwicePair& p : twice) PrintTwice(e.conversion.entities, p);
  }
  const Unreplaced u = ErasedWithNoEntityNear(page, e);
  f.inkErased = u.erased, f.erasedFar = u.far;
  if (list && u.worst.pixels > 0)
    std::printf("    ink erased with no entity near: worst patch %d px at (%d, %d)-(%d, %d)\n",
                u.worst.pixels, u.worst.left, u.worst.top, u.worst.right, u.worst.bottom);
  return f;
}

inline void Print(const char* title, const Faults& f) {
  const double staying = f.length > 0 ? 100 * f.staying / f.length : 0;
  const double white = f.length > 0 ? 100 * f.white / f.length : 0;
  std::printf("\n%s\n", title);
  std::printf("  entities written                          %6d\n", f.entities);
  std::printf("  entity length on white          %6.0f px of %6.0f  %5.2f %%\n", f.white,
              f.length, white);
  std::printf("  entity length whose ink stays   %6.0f px of %6.0f  %5.2f %%   goal < 1 %%  %s\n",
              f.staying, f.length, staying, staying < 1 ? "met" : "NOT MET");
  std::printf("  entity length through filled shapes left whole (their ink)  %6.0f px  %5.2f %%\n",
              f.throughShapes, f.length > 0 ? 100 * f.throughShapes / f.length : 0);
  std::printf("  filled shapes cut                         %6d           goal 0      %s\n", f.cut,
              f.cut == 0 ? "met" : "NOT MET");
  std::printf("  degenerate entities                       %6d           goal 0      %s\n",
              f.degenerate, f.degenerate == 0 ? "met" : "NOT MET");
  std::printf("  ink erased with no entity near  %6ld px of %6ld  %5.2f %%   goal 0      %s\n",
              f.erasedFar, f.inkErased,
              f.inkErased > 0 ? 100.0 * double(f.erasedFar) / double(f.inkErased) : 0,
              f.erasedFar == 0 ? "met" : "NOT MET");
  std::printf("  entities written twice over one stroke    %6d           goal 0      %s\n", f.twice,
              f.twice == 0 ? "met" : "NOT MET");
  if (f.longLines > 0)
    std::printf("  long lines (%.0f px or more) with an end over %.0f px off its ink centre  %d of %d"
                " (worst %.2f px)  goal 0  %s\n",
                kLongLine, kEndOffLimit, f.endsOff, f.longLines, f.worstEnd,
                f.endsOff == 0 ? "met" : "NOT MET");
}

}  // namespace conversion_faults
