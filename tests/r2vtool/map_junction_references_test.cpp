// Junction processing after the map run's joining passes on road maps of mixed widths: a junction
// or a link that gives way must not stay named by a polyline, a crossover or a record continuing
// it. The database is checked while the run hands out its primitives, after junction processing
// (the debug build also checks it at the end of junction processing).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "raster/cr2vlib/record_names.h"
#include "tests/r2vtool/fidelity_figures.h"

namespace r2vtool_map_junction_references_test {

namespace {

using fidelity::Figure;

constexpr int kColumns = 600, kRows = 500;

struct Handout {
  int primitives = 0;
  bool checked = false;
  std::vector<std::string> dangling;  // "kind.field" of every name of a deleted record
};

Handout& Seen() {
  static Handout seen;
  return seen;
}

int CheckAndCount(int kind, void*) {
  Handout& seen = Seen();
  if (!seen.checked) {
    seen.checked = true;
    for (const VrDanglingName& name : VrDanglingNames())
      seen.dangling.push_back(std::to_string(VrKind(name.record)) + "." + name.field);
  }
  const int basic = kind & 15;
  if (basic == 1 || basic == 5) ++seen.primitives;
  return 1;
}

void RunMap(const Figure& map) {
  TPicture* picture = MakePicture(fidelity::Render(map, kColumns, kRows));
  rastSetImageDPI(picture, fidelity::kMapDpi, fidelity::kMapDpi);
  Seen() = {};
  EXPECT_EQ(fidelity::RunMapR2v(picture, CheckAndCount), kR2vDone);
  FreeTPicture(picture);
  EXPECT_GT(Seen().primitives, 0);
  EXPECT_TRUE(Seen().checked);
  EXPECT_EQ(Seen().dangling, std::vector<std::string>{});
}

// Roads as chains of strokes of 1 to 12 px, each road starting somewhere new; the same maps for
// the same seed on every machine.
Figure RandomRoads(unsigned seed) {
  std::uint32_t state = seed * 2654435761u + 12345;
  auto next = [&state](int below) {
    state = state * 1664525u + 1013904223u;
    return int((state >> 8) % unsigned(below));
  };
  Figure f;
  const int roads = 3 + next(4);
  for (int r = 0; r < roads; ++r) {
    double x = 60 + next(kColumns - 120), y = 60 + next(kRows - 120);
    const int strokes = 2 + next(4);
    for (int s = 0; s < strokes; ++s) {
      const double nx = 40 + next(kColumns - 80), ny = 40 + next(kRows - 80);
      const double dx = nx - x, dy = ny - y;
      // Strokes of at most about 150 px, so roads bend and cross within the page.
      const double scale = std::min(1.0, 150 / std::max(1.0, std::hypot(dx, dy)));
      const double ex = x + dx * scale, ey = y + dy * scale;
      f.strokes.push_back({x, y, ex, ey, double(1 + next(12))});
      x = ex, y = ey;
    }
  }
  return f;
}

TEST(MapJunctionReferences, RoadsWhoseJunctionsAndCurveEndsGiveWay) {
  Figure map;
  map.strokes = {{354, 157, 351, 247, 7},  {351, 247, 299, 322, 2},  {299, 322, 408, 355, 3},
                 {404, 376, 431, 246, 8},  {431, 246, 291, 270, 2},  {291, 270, 297, 200, 11},
                 {319, 163, 326, 247, 12}, {326, 247, 262, 185, 12}, {262, 185, 114, 288, 10},
                 {293, 85, 233, 194, 4},   {233, 194, 135, 300, 8},  {135, 300, 252, 330, 10},
                 {252, 330, 166, 295, 10}, {238, 166, 269, 293, 7},  {269, 293, 381, 279, 7},
                 {381, 279, 284, 358, 1},  {284, 358, 272, 444, 10}};
  RunMap(map);
}

TEST(MapJunctionReferences, RandomRoadMaps) {
  for (unsigned seed = 1; seed <= 16; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    RunMap(RandomRoads(seed));
  }
}

}  // namespace

}  // namespace r2vtool_map_junction_references_test
