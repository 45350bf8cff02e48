// Drawings made from exact geometry for the fidelity reports: figures (pen-swept segments and
// arcs, rings, filled discs and polygons) rendered analytically, the CAD run's primitives
// collected in the same continuous coordinates, those primitives drawn again with the same
// renderer, and the measures that compare the two.
//
// Coordinates: pixel (x, y) covers the unit square from (x, y) to (x + 1, y + 1); it is black
// when its centre (x + 0.5, y + 0.5) lies inside the figure. The run's coordinates count whole
// pixels, so half a pixel is added to every recognised position (not to lengths).
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <numbers>
#include <random>
#include <utility>
#include <vector>

#include "raster/picture/geometry/geo_records.h"
#include "raster/r2vtool/r2v_runs.h"
#include "raster/rastedit/conversion_footprint.h"
#include "raster/rastedit/rast_images.h"
#include "tests/support/picture_model.h"

namespace fidelity {

inline double DistanceToSegment(double px, double py, double x0, double y0, double x1,
                                double y1) {
  const double dx = x1 - x0, dy = y1 - y0, l2 = dx * dx + dy * dy;
  const double t = l2 == 0 ? 0 : std::clamp(((px - x0) * dx + (py - y0) * dy) / l2, 0.0, 1.0);
  return std::hypot(px - (x0 + t * dx), py - (y0 + t * dy));
}

// Direction of (x, y) seen from the centre, counter-clockwise with y pointing up, in [0, 2 pi).
inline double UpAngle(double cx, double cy, double x, double y) {
  const double a = std::atan2(cy - y, x - cx);
  return a < 0 ? a + 2 * std::numbers::pi : a;
}

struct Stroke {
  double x0, y0, x1, y1, width;
  double length() const { return std::hypot(x1 - x0, y1 - y0); }
};
// From angle a0 counter-clockwise (y up) to a1, radians; round ends of the pen.
struct ArcStroke {
  double cx, cy, radius, a0, a1, width;
  double sweep() const {
    const double s = std::fmod(a1 - a0, 2 * std::numbers::pi);
    return s <= 0 ? s + 2 * std::numbers::pi : s;
  }
  double endX(bool last) const { return cx + radius * std::cos(last ? a1 : a0); }
  double endY(bool last) const { return cy - radius * std::sin(last ? a1 : a0); }
};
struct Ring {
  double cx, cy, radius, width;
};
struct Disc {
  double cx, cy, radius;
};
using Polygon = std::vector<std::pair<double, double>>;

struct Figure {
  std::vector<Stroke> strokes;
  std::vector<ArcStroke> arcs;
  std::vector<Ring> rings;
  std::vector<Disc> discs;
  std::vector<Polygon> polygons;
  // The pen's width wanders by up to this many pixels from end to end (jitter / 2 either way)
  // along strokes, arcs and rings, each edge on its own; seed picks the wandering.
  double jitter = 0;
  unsigned seed = 1;
  int primitives() const {
    return int(strokes.size() + arcs.size() + rings.size() + discs.size() + polygons.size());
  }
};

// The figure drawn `scale` times as large (a sheet scanned at `scale` times the resolution): every
// position, length and pen scaled; the pen's wandering too.
inline Figure ScaledFigure(Figure f, double scale) {
  for (Stroke& s : f.strokes) s = {s.x0 * scale, s.y0 * scale, s.x1 * scale, s.y1 * scale, s.width * scale};
  for (ArcStroke& a : f.arcs) a.cx *= scale, a.cy *= scale, a.radius *= scale, a.width *= scale;
  for (Ring& r : f.rings) r.cx *= scale, r.cy *= scale, r.radius *= scale, r.width *= scale;
  for (Disc& d : f.discs) d.cx *= scale, d.cy *= scale, d.radius *= scale;
  for (Polygon& p : f.polygons) {
    for (auto& [x, y] : p) x *= scale, y *= scale;
  }
  f.jitter *= scale;
  return f;
}

// pad widens (or narrows) the pen's half width at this point.
inline bool InsideArc(const ArcStroke& a, double x, double y, double pad = 0) {
  const double half = a.width / 2 + pad;
  for (const bool last : {false, true}) {
    if (std::hypot(x - a.endX(last), y - a.endY(last)) <= half) return true;
  }
  if (std::fabs(std::hypot(x - a.cx, y - a.cy) - a.radius) > half) return false;
  double from = UpAngle(a.cx, a.cy, x, y) - a.a0;
  from = std::fmod(from, 2 * std::numbers::pi);
  if (from < 0) from += 2 * std::numbers::pi;
  return from <= a.sweep();
}

// Even-odd rule on the pixel centre.
inline bool InsidePolygon(const Polygon& p, double x, double y) {
  bool inside = false;
  for (std::size_t i = 0, j = p.size() - 1; i < p.size(); j = i++) {
    const auto [xi, yi] = p[i];
    const auto [xj, yj] = p[j];
    if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi) inside = !inside;
  }
  return inside;
}

// Paints the pixels of the box whose centres pass the test.
template <typename Inside>
void Paint(BitPicture& picture, double left, double top, double right, double bottom,
           Inside inside) {
  const int x0 = std::max(0, int(std::floor(left)) - 1);
  const int y0 = std::max(0, int(std::floor(top)) - 1);
  const int x1 = std::min(int(picture.columns) - 1, int(std::ceil(right)) + 1);
  const int y1 = std::min(int(picture.rows) - 1, int(std::ceil(bottom)) + 1);
  for (int y = y0; y <= y1; ++y) {
    for (int x = x0; x <= x1; ++x) {
      if (inside(x + 0.5, y + 0.5)) picture.set(x, y, 1);
    }
  }
}

// A smooth wandering in [-1, 1] over the page, with wavelengths of 9 to 31 pixels.
inline double Wander(unsigned seed, double x, double y) {
  const double p = seed * 2.399963, q = seed * 1.618034;
  return 0.5 * (std::sin(x * 0.27 + y * 0.05 + p) * std::cos(y * 0.21 - x * 0.03 + q) +
                std::sin(x * 0.11 - y * 0.19 + 2 * q));
}

// How much the half width of a pen grows at (x, y) under the figure's jitter; a pen never gets
// thinner than one pixel.
inline double JitterPad(const Figure& f, double width, double x, double y) {
  if (f.jitter == 0) return 0;
  return std::max(f.jitter / 4 * Wander(f.seed, x, y), 0.5 - width / 2);
}

inline void Draw(const Figure& f, BitPicture& picture) {
  const double reach = f.jitter / 4;
  for (const Stroke& s : f.strokes) {
    const double r = s.width / 2 + reach;
    Paint(picture, std::min(s.x0, s.x1) - r, std::min(s.y0, s.y1) - r, std::max(s.x0, s.x1) + r,
          std::max(s.y0, s.y1) + r, [&](double x, double y) {
            return DistanceToSegment(x, y, s.x0, s.y0, s.x1, s.y1) <=
                   s.width / 2 + JitterPad(f, s.width, x, y);
          });
  }
  for (const ArcStroke& a : f.arcs) {
    const double r = a.radius + a.width / 2 + reach;
    Paint(picture, a.cx - r, a.cy - r, a.cx + r, a.cy + r, [&](double x, double y) {
      return InsideArc(a, x, y, JitterPad(f, a.width, x, y));
    });
  }
  for (const Ring& g : f.rings) {
    const double r = g.radius + g.width / 2 + reach;
    Paint(picture, g.cx - r, g.cy - r, g.cx + r, g.cy + r, [&](double x, double y) {
      return std::fabs(std::hypot(x - g.cx, y - g.cy) - g.radius) <=
             g.width / 2 + JitterPad(f, g.width, x, y);
    });
  }
  for (const Disc& d : f.discs) {
    Paint(picture, d.cx - d.radius, d.cy - d.radius, d.cx + d.radius, d.cy + d.radius,
          [&](double x, double y) { return std::hypot(x - d.cx, y - d.cy) <= d.radius; });
  }
  for (const Polygon& p : f.polygons) {
    double l = 1e9, t = 1e9, r = -1e9, b = -1e9;
    for (const auto& [x, y] : p) {
      l = std::min(l, x), t = std::min(t, y), r = std::max(r, x), b = std::max(b, y);
    }
    Paint(picture, l, t, r, b, [&](double x, double y) { return InsidePolygon(p, x, y); });
  }
}

// A picture drawn as rows of text, '#' for black.
template <std::size_t N>
BitPicture FromRows(const char* const (&rows)[N]) {
  BitPicture page(N, std::strlen(rows[0]));
  for (std::size_t y = 0; y < N; ++y) {
    for (std::size_t x = 0; rows[y][x] != 0; ++x) page.set(x, y, rows[y][x] == '#');
  }
  return page;
}

inline BitPicture Render(const Figure& f, int columns, int rows) {
  BitPicture picture(rows, columns);
  Draw(f, picture);
  return picture;
}

// Scanner noise: about `specks` of every million white pixels turn black and `pinholes` of every
// million black pixels turn white, the same for the same seed.
inline void AddNoise(BitPicture& picture, int specks, int pinholes, unsigned seed) {
  std::uint32_t state = seed * 2654435761u + 1;
  for (int y = 0; y < int(picture.rows); ++y) {
    for (int x = 0; x < int(picture.columns); ++x) {
      state = state * 1664525u + 1013904223u;
      const int draw = int((state >> 8) % 1000000);
      if (picture.at(x, y) ? draw < pinholes : draw < specks) picture.set(x, y, !picture.at(x, y));
    }
  }
}

// Scanned edges: every pixel with a neighbour of the other colour flips with probability 0.15,
// and specks of 1 to 3 px are scattered over the white, about 100 per million pixels.
inline BitPicture RaggedEdges(const BitPicture& clean, unsigned seed) {
  std::mt19937 random(seed);
  std::bernoulli_distribution flip(0.15);
  BitPicture out = clean;
  const int w = int(clean.columns), h = int(clean.rows);
  for (int y = 1; y + 1 < h; ++y) {
    for (int x = 1; x + 1 < w; ++x) {
      const int c = clean.at(x, y);
      if ((clean.at(x - 1, y) != c || clean.at(x + 1, y) != c || clean.at(x, y - 1) != c ||
           clean.at(x, y + 1) != c) &&
          flip(random))
        out.set(x, y, !c);
    }
  }
  const long specks = long(double(w) * h * 100e-6);
  std::uniform_int_distribution<int> px(2, w - 4), py(2, h - 4), size(1, 3);
  for (long i = 0; i < specks; ++i) {
    const int x = px(random), y = py(random), n = size(random);
    out.set(x, y, 1);
    if (n >= 2) out.set(x + 1, y, 1);
    if (n >= 3) out.set(x, y + 1, 1);
  }
  return out;
}

// One primitive the run handed out, in the renderer's coordinates: kind 1 {x0, y0, x1, y1,
// width}, 2 {cx, cy, radius, start x, y, end x, y, width}, 3 {cx, cy, radius, width}, 4 the
// three corners. flags holds the kind's line-style (16) and hatch (256) marks.
struct Entity {
  int kind;
  int flags;
  std::vector<double> v;
};

inline std::vector<Entity>& Collected() {
  static std::vector<Entity> collected;
  return collected;
}

inline int CollectEntity(int kind, void* data) {
  const int basic = kind & 15;
  if (basic < 1 || basic > 4 || data == nullptr) return 1;
  const auto* w = static_cast<const std::int32_t*>(data);
  static constexpr int kWords[] = {0, 5, 8, 4, 6};
  Entity e{basic, kind & ~15, {}};
  for (int i = 0; i < kWords[basic]; ++i) {
    const bool length = (basic == 1 && i == 4) || (basic == 2 && (i == 2 || i == 7)) ||
                        (basic == 3 && i >= 2);
    e.v.push_back(w[i] / 1024.0 + (length ? 0.0 : 0.5));
  }
  Collected().push_back(std::move(e));
  return 1;
}

// Pairs of lines where one lies over the other for more than 5 px, both its ends within 2 px of
// the other's axis: the same stroke handed out twice.
inline int DuplicateLines(const std::vector<Entity>& entities) {
  int duplicates = 0;
  for (std::size_t i = 0; i < entities.size(); ++i) {
    const std::vector<double>& a = entities[i].v;
    if (entities[i].kind != 1) continue;
    const double dx = a[2] - a[0], dy = a[3] - a[1], length = std::hypot(dx, dy);
    if (length < 1) continue;
    for (std::size_t j = 0; j < entities.size(); ++j) {
      const std::vector<double>& b = entities[j].v;
      if (j == i || entities[j].kind != 1) continue;
      const double other = std::hypot(b[2] - b[0], b[3] - b[1]);
      // Each pair once: measured along the longer line, or the first of two equal ones.
      if (other > length || (other == length && j < i)) continue;
      if (std::max(std::abs(b[0] - a[0]), std::abs(b[1] - a[1])) > length + other + 4) continue;
      const auto off = [&](double x, double y) {
        return std::abs((x - a[0]) * dy - (y - a[1]) * dx) / length;
      };
      const auto along = [&](double x, double y) {
        return ((x - a[0]) * dx + (y - a[1]) * dy) / length;
      };
      if (off(b[0], b[1]) > 2 || off(b[2], b[3]) > 2) continue;
      const double t0 = along(b[0], b[1]), t1 = along(b[2], b[3]);
      duplicates += std::min(std::max(t0, t1), length) - std::max(std::min(t0, t1), 0.0) > 5;
    }
  }
  return duplicates;
}

// What the map run hands out: a line (two points) or a polyline, with its width in pixels.
struct MapPoint {
  double x, y;
};
struct MapPrimitive {
  double width;
  std::vector<MapPoint> points;
};

inline std::vector<MapPrimitive>& HandedMapPrimitives() {
  static std::vector<MapPrimitive> handed;
  return handed;
}

// The map run's receiver: lines (kind 1) and polylines (kind 5) into HandedMapPrimitives().
inline int CollectMapPrimitive(int kind, void* data) {
  const int basic = kind & 15;
  if (basic == 1) {
    const auto* w = static_cast<const std::int32_t*>(data);
    HandedMapPrimitives().push_back({w[4] / 1024.0,
                                     {{w[0] / 1024.0 + 0.5, w[1] / 1024.0 + 0.5},
                                      {w[2] / 1024.0 + 0.5, w[3] / 1024.0 + 0.5}}});
  } else if (basic == 5) {
    const auto* d = static_cast<const double*>(data);
    MapPrimitive p{d[0] / 1024.0, {}};
    for (int i = 0; i < static_cast<int>(d[1]); ++i)
      p.points.push_back({d[2 + 2 * i] + 0.5, d[3 + 2 * i] + 0.5});
    HandedMapPrimitives().push_back(std::move(p));
  }
  return 1;
}

// The road maps are drawn at 100 dpi; their pen widths in inches (3, 5, 7, 12 ... pixels), and
// the widest line the map run takes as a line (16 px).
constexpr double kMapDpi = 100;
inline constexpr double kMapWidthTable[8] = {0.03, 0.05, 0.07, 0.12, 0.16, 0.20, 0.25, 0.30};
constexpr double kMapMaxLineWidth = 0.16;

// The map run as the contour conversion starts it, over those widths, handing out to `receiver`;
// with kNoRefinement, without its joining passes.
inline int RunMapR2v(TPicture* picture, int (*receiver)(int, void*),
                     R2vPasses passes = R2vPasses::kAll) {
  return rastMapR2v(picture, kMapMaxLineWidth, kMapWidthTable, 2.0, 1, 1, 1, 0.0, 'I', receiver,
                    passes);
}

struct RunOptions {
  int junctionCleanup = 0;
  int promoteAlignments = 0;
  int lineStyles = 0;
  int gapLimit = 0;  // pixels the joining passes may bridge; 0 bridges nothing
  // Pairs {origin x, origin y}, {angle, spacing} of snap directions; with hatchGroups set, a pair
  // whose origin x is negative is a hatch direction.
  std::vector<geoPoint> rectify;
  int hatchGroups = 0;
  // kNoRefinement: the records as recognition made them, the baseline of the comparisons.
  R2vPasses passes = R2vPasses::kAll;
  // Whether the converted pixels will be erased (the conversion's erase option) or stay.
  R2vConverted converted = R2vConverted::kErased;
};

// The settings the conversion command passes when everything is converted with junction
// clean-up, line styles and alignments on, snapping off, and its default gap jump of 18 px.
inline RunOptions CommandSettings() {
  RunOptions o;
  o.junctionCleanup = 1;
  o.promoteAlignments = 1;
  o.lineStyles = 1;
  o.gapLimit = int((18 + 3.0) * 1.25);
  return o;
}

struct Conversion {
  int answer = 0;
  std::vector<Entity> entities;
  int count(int kind) const {
    return int(std::count_if(entities.begin(), entities.end(),
                             [&](const Entity& e) { return e.kind == kind; }));
  }
};

// The CAD run as the conversion command starts it without reference directions or grid.
inline Conversion ConvertPicture(TPicture* picture, const RunOptions& o = {}) {
  Collected().clear();
  std::vector<geoPoint> vertices = o.rectify;  // the run writes estimated spacings back
  geoPolyline rectify{};
  rectify.count = std::int32_t(vertices.size());
  rectify.vertices = vertices.empty() ? nullptr : vertices.data();
  Conversion c;
  c.answer = rastCadR2v(picture, 10.0, 0, 10.0, 0, 1, o.promoteAlignments, CollectEntity,
                        &rectify, o.junctionCleanup, o.hatchGroups, o.lineStyles, o.gapLimit,
                        o.passes, o.converted);
  c.entities = Collected();
  return c;
}

// When JOV_OUTPUT_DIGESTS names a file, every conversion appends a line to it: the answer, the
// number of entities, an FNV-1a digest of the entities handed out (kinds, flags and the bytes of
// their numbers, in order) and one of the erased picture (0 for a conversion that erases
// nothing). Two runs whose files are the same wrote the same entities and erased the same pixels.
inline void AppendOutputDigest(const Conversion& conversion, const BitPicture* erased) {
  const char* file = std::getenv("JOV_OUTPUT_DIGESTS");
  if (file == nullptr || *file == '\0') return;
  auto fold = [](std::uint64_t& digest, const void* data, std::size_t bytes) {
    for (std::size_t i = 0; i < bytes; ++i)
      digest = (digest ^ static_cast<const unsigned char*>(data)[i]) * 0x100000001B3ull;
  };
  std::uint64_t entities = 0xCBF29CE484222325ull, erasedDigest = 0;
  for (const Entity& entity : conversion.entities) {
    fold(entities, &entity.kind, sizeof entity.kind);
    fold(entities, &entity.flags, sizeof entity.flags);
    fold(entities, entity.v.data(), entity.v.size() * sizeof(double));
  }
  if (erased != nullptr) {
    erasedDigest = 0xCBF29CE484222325ull;
    fold(erasedDigest, &erased->columns, sizeof erased->columns);
    fold(erasedDigest, erased->pixels.data(), erased->pixels.size());
  }
  if (std::FILE* out = std::fopen(file, "a")) {
    std::fprintf(out, "%d %zu %016llx %016llx\n", conversion.answer, conversion.entities.size(),
                 static_cast<unsigned long long>(entities),
                 static_cast<unsigned long long>(erasedDigest));
    std::fclose(out);
  }
}

inline Conversion Convert(const BitPicture& pixels, double dpi, const RunOptions& o = {}) {
  TPicture* picture = MakePicture(pixels);
  rastSetImageDPI(picture, dpi, dpi);
  Conversion c = ConvertPicture(picture, o);
  FreeTPicture(picture);
  AppendOutputDigest(c, nullptr);
  return c;
}

// The primitives drawn back as figures: lines and arcs with their widths, circles as rings,
// triangles filled.
inline Figure FigureOf(const std::vector<Entity>& entities) {
  Figure f;
  for (const Entity& e : entities) {
    const std::vector<double>& v = e.v;
    switch (e.kind) {
      case 1:
        f.strokes.push_back({v[0], v[1], v[2], v[3], v[4]});
        break;
      case 2:
        f.arcs.push_back({v[0], v[1], v[2], UpAngle(v[0], v[1], v[3], v[4]),
                          UpAngle(v[0], v[1], v[5], v[6]), v[7]});
        break;
      case 3:
        f.rings.push_back({v[0], v[1], v[2], v[3]});
        break;
      case 4:
        f.polygons.push_back({{v[0], v[1]}, {v[2], v[3]}, {v[4], v[5]}});
        break;
      default:
        break;
    }
  }
  return f;
}

// Pixels black in one picture with no black pixel of the other among their eight neighbours
// or themselves: what the re-rasterised result misses or adds beyond one pixel.
inline long PixelsBeyondOne(const BitPicture& a, const BitPicture& b) {
  auto near = [](const BitPicture& p, int x, int y) {
    for (int dy = -1; dy <= 1; ++dy) {
      for (int dx = -1; dx <= 1; ++dx) {
        const int nx = x + dx, ny = y + dy;
        if (nx >= 0 && ny >= 0 && nx < int(p.columns) && ny < int(p.rows) && p.at(nx, ny)) {
          return true;
        }
      }
    }
    return false;
  };
  long count = 0;
  for (int y = 0; y < int(a.rows); ++y) {
    for (int x = 0; x < int(a.columns); ++x) {
      if (a.at(x, y) == b.at(x, y)) continue;
      if (a.at(x, y) ? !near(b, x, y) : !near(a, x, y)) ++count;
    }
  }
  return count;
}

// How a true stroke was found among the run's lines: the lines lying along it (both ends within
// half its width and two pixels of its axis, direction within 10 degrees), the share of its
// length they cover, the distance from each true end to the nearest end of those lines, and
// their mean width error.
struct StrokeMatch {
  int pieces = 0;
  double covered = 0;
  double endError = 0;
  double widthError = 0;
  bool found() const { return covered >= 0.9; }
};

inline StrokeMatch MatchStroke(const Stroke& s, const std::vector<Entity>& entities) {
  StrokeMatch m;
  const double length = s.length();
  const double ux = (s.x1 - s.x0) / length, uy = (s.y1 - s.y0) / length;
  const double reach = s.width / 2 + 2;
  std::vector<std::pair<double, double>> spans;
  double nearest[2] = {1e9, 1e9};
  for (const Entity& e : entities) {
    if (e.kind != 1) continue;
    const std::vector<double>& v = e.v;
    const double ex = v[2] - v[0], ey = v[3] - v[1], el = std::hypot(ex, ey);
    if (el < 1e-9 || std::fabs(ex * uy - ey * ux) / el > std::sin(10 * std::numbers::pi / 180))
      continue;
    const double capX0 = s.x0 - ux * s.width / 2, capY0 = s.y0 - uy * s.width / 2;
    const double capX1 = s.x1 + ux * s.width / 2, capY1 = s.y1 + uy * s.width / 2;
    if (DistanceToSegment(v[0], v[1], capX0, capY0, capX1, capY1) > reach ||
        DistanceToSegment(v[2], v[3], capX0, capY0, capX1, capY1) > reach)
      continue;
    ++m.pieces;
    m.widthError += std::fabs(v[4] - s.width);
    double t0 = ((v[0] - s.x0) * ux + (v[1] - s.y0) * uy) / length;
    double t1 = ((v[2] - s.x0) * ux + (v[3] - s.y0) * uy) / length;
    if (t0 > t1) std::swap(t0, t1);
    spans.emplace_back(std::clamp(t0, 0.0, 1.0), std::clamp(t1, 0.0, 1.0));
    for (int end = 0; end < 2; ++end) {
      const double tx = end ? s.x1 : s.x0, ty = end ? s.y1 : s.y0;
      nearest[end] = std::min({nearest[end], std::hypot(v[0] - tx, v[1] - ty),
                               std::hypot(v[2] - tx, v[3] - ty)});
    }
  }
  if (m.pieces == 0) return m;
  m.widthError /= m.pieces;
  m.endError = std::max(nearest[0], nearest[1]);
  std::sort(spans.begin(), spans.end());
  double reached = 0;
  for (const auto& [a, b] : spans) {
    if (b <= reached) continue;
    m.covered += b - std::max(a, reached);
    reached = b;
  }
  return m;
}

// Whether the entity is the stroke found as the fidelity bench finds a line: ends within 2 px
// across its axis and 2 px and half the pen from its true ends.
inline bool FoundAsTheBenchFindsALine(const Entity& e, const Stroke& s) {
  if (e.kind != 1) return false;
  const std::vector<double>& v = e.v;
  auto across = [&](double x, double y) {
    return std::fabs((x - s.x0) * (s.y1 - s.y0) - (y - s.y0) * (s.x1 - s.x0)) / s.length();
  };
  const double direct =
      std::max(std::hypot(v[0] - s.x0, v[1] - s.y0), std::hypot(v[2] - s.x1, v[3] - s.y1));
  const double swapped =
      std::max(std::hypot(v[0] - s.x1, v[1] - s.y1), std::hypot(v[2] - s.x0, v[3] - s.y0));
  return std::max(across(v[0], v[1]), across(v[2], v[3])) <= 2 &&
         std::min(direct, swapped) <= 2 + s.width / 2;
}

// Walks a line's, an arc's or a circle's centre-line in steps of at most half a pixel and tells,
// at each sample, whether a black pixel of the page lies within the pen's half width and a pixel
// of it: visit(inked, step, last), with step the length from the sample before (0 at the first).
// A circle's ring is walked once round from a sample on ink, if any, so no white stretch of it is
// told as two.
template <class Visit>
void WalkCentreLine(const Entity& e, const BitPicture& page, Visit visit) {
  const std::vector<double>& v = e.v;
  const double width = e.kind == 1 ? v[4] : e.kind == 3 ? v[3] : v[7], reach = width / 2 + 1;
  auto inked = [&](double px, double py) {
    for (int y = int(std::floor(py - reach)); y <= int(std::ceil(py + reach)); ++y) {
      for (int x = int(std::floor(px - reach)); x <= int(std::ceil(px + reach)); ++x) {
        if (x < 0 || y < 0 || x >= int(page.columns) || y >= int(page.rows) || !page.at(x, y))
          continue;
        if (std::hypot(x + 0.5 - px, y + 0.5 - py) <= reach) return true;
      }
    }
    return false;
  };
  double length = 0, a0 = 0, sweep = 0;
  if (e.kind == 1) {
    length = std::hypot(v[2] - v[0], v[3] - v[1]);
  } else if (e.kind == 3) {
    sweep = 2 * std::numbers::pi;
    length = v[2] * sweep;
  } else {
    a0 = UpAngle(v[0], v[1], v[3], v[4]);
    sweep = std::fmod(UpAngle(v[0], v[1], v[5], v[6]) - a0 + 4 * std::numbers::pi,
                      2 * std::numbers::pi);
    length = v[2] * sweep;
  }
  const int steps = std::max(1, int(std::ceil(length * 2)));
  auto inkedAt = [&](int i) {
    const double t = double(i) / steps;
    if (e.kind == 1) return inked(v[0] + (v[2] - v[0]) * t, v[1] + (v[3] - v[1]) * t);
    return inked(v[0] + v[2] * std::cos(a0 + sweep * t), v[1] - v[2] * std::sin(a0 + sweep * t));
  };
  int first = 0;
  if (e.kind == 3) {
    while (first < steps && !inkedAt(first)) ++first;
    if (first == steps) first = 0;
  }
  for (int i = 0; i <= steps; ++i) {
    const int at = e.kind == 3 ? (first + i) % steps : i;  // a ring ends where it began
    visit(inkedAt(at), i > 0 ? length / steps : 0, i == steps);
  }
}

// The longest stretch of a line's, an arc's or a circle's centre-line (line-styled ones run over
// their gaps by design and are left out) that lies farther than the pen's half width and a pixel
// from every black pixel of the page: a stroke drawn over white paper. Pixels.
inline double LongestOverWhite(const Entity& e, const BitPicture& page) {
  if ((e.kind != 1 && e.kind != 2 && e.kind != 3) || (e.flags & 16) != 0) return 0;
  double longest = 0, white = 0;
  WalkCentreLine(e, page, [&](bool inked, double step, bool) {
    white = inked ? 0 : white + step;
    longest = std::max(longest, white);
  });
  return longest;
}

struct Erasure {
  Conversion conversion;
  BitPicture erased;  // the pixels the entities' footprint takes
  double dpi = 0;     // the page's resolution
};

// The CAD run with the erasing engine's footprint recording every entity handed out, and the
// pixels its erasing takes (answer -1 when the footprint failed).
inline Erasure ConvertAndErase(const BitPicture& pixels, double dpi,
                               const RunOptions& o = CommandSettings()) {
  TPicture* picture = MakePicture(pixels);
  rastSetImageDPI(picture, dpi, dpi);
  Erasure e;
  e.dpi = dpi;
  {
    ConversionFootprint footprint(picture);
    Collected().clear();
    geoPolyline rectify{};
    e.conversion.answer =
        rastCadR2v(picture, 10.0, 0, 10.0, 0, 1, o.promoteAlignments,
                   footprint.Record(CollectEntity), &rectify, o.junctionCleanup, 0,
                   o.lineStyles, o.gapLimit);
    e.conversion.entities = Collected();
    TPicture* work = rastAllocRegisterImage(picture);
    if (footprint.ReturnUnaccounted(picture, work) == 0) e.conversion.answer = -1;
    rastFreeImage(work);
  }
  e.erased = ReadPixels(picture);
  FreeTPicture(picture);
  AppendOutputDigest(e.conversion, &e.erased);
  return e;
}

// Two strokes `length` long whose pens lie `gap` pixels apart, centred on (cx, cy) and turned
// `degrees` anticlockwise: a double rule, a rail, a pipe's walls.
inline Figure ParallelPair(double width, double gap, int degrees, double cx, double cy,
                           double length) {
  const double a = degrees * std::numbers::pi / 180, ux = std::cos(a), uy = -std::sin(a);
  const double off = (width + gap) / 2, h = length / 2;
  Figure f;
  for (const double side : {-1.0, 1.0}) {
    const double x = cx - side * off * uy, y = cy + side * off * ux;
    f.strokes.push_back({x - h * ux, y - h * uy, x + h * ux, y + h * uy, width});
  }
  return f;
}

// A line entity whose centre-line runs along the stroke: both its ends on the stroke's own ink
// (within half its pen of its axis, and never nearer than kAlong for a thin one), and at least a
// pen long.
constexpr double kAlong = 1.2;
inline bool RunsAlong(const Entity& e, const Stroke& s) {
  if (e.kind != 1) return false;
  const double dx = s.x1 - s.x0, dy = s.y1 - s.y0, length = std::hypot(dx, dy);
  auto off = [&](double x, double y) {
    return std::fabs((x - s.x0) * dy - (y - s.y0) * dx) / length;
  };
  const double along = std::max(kAlong, s.width / 2);
  return off(e.v[0], e.v[1]) <= along && off(e.v[2], e.v[3]) <= along &&
         std::hypot(e.v[2] - e.v[0], e.v[3] - e.v[1]) >= s.width;
}

// Erased pixels of a stroke that lie in the footprint of no entity running along that stroke:
// the stroke was taken with no entity of its own.
inline int ErasedWithoutEntity(const Erasure& e, const std::vector<Stroke>& strokes) {
  double left = e.erased.columns, top = e.erased.rows, right = 0, bottom = 0;
  for (const Stroke& s : strokes) {
    left = std::min({left, s.x0 - s.width, s.x1 - s.width});
    right = std::max({right, s.x0 + s.width, s.x1 + s.width});
    top = std::min({top, s.y0 - s.width, s.y1 - s.width});
    bottom = std::max({bottom, s.y0 + s.width, s.y1 + s.width});
  }
  int orphans = 0;
  for (int y = std::max(0, int(top)); y < std::min(int(e.erased.rows), int(bottom) + 1); ++y) {
    for (int x = std::max(0, int(left)); x < std::min(int(e.erased.columns), int(right) + 1);
         ++x) {
      if (!e.erased.at(x, y)) continue;
      const double px = x + 0.5, py = y + 0.5;
      const Stroke* owner = nullptr;
      for (const Stroke& s : strokes) {
        if (DistanceToSegment(px, py, s.x0, s.y0, s.x1, s.y1) <= s.width / 2 + 0.5) owner = &s;
      }
      if (owner == nullptr) continue;
      bool covered = false;
      for (const Entity& en : e.conversion.entities) {
        covered = covered || (RunsAlong(en, *owner) &&
                              DistanceToSegment(px, py, en.v[0], en.v[1], en.v[2], en.v[3]) <=
                                  en.v[4] / 2 + 1.5);
      }
      orphans += !covered;
    }
  }
  return orphans;
}

}  // namespace fidelity
