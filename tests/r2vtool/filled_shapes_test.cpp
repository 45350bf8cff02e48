// A filled shape (a filled triangle, a diode symbol on its wire) comes out of a conversion whole
// or stays in the picture whole: erasing the converted pixels never takes part of it and leaves
// the rest, and the filled triangles written for it lie on its ink.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <numbers>
#include <string>
#include <tuple>
#include <vector>

#include "raster/r2vtool/filled_shapes.h"
#include "tests/cr2vlib/cr2vlib_fixture.h"
#include "tests/r2vtool/fidelity_figures.h"

namespace r2vtool_filled_shapes_test {

namespace {

using namespace fidelity;

using FilledShapes = Cr2vTest;

struct Case {
  std::string name;
  Figure figure;
  std::vector<Polygon> shape;  // the filled parts
  std::vector<Disc> dots;
  double dpi = 300;
};

// Corners of a triangle pointing along (ux, uy) with its tip at (tx, ty).
Polygon Head(double tx, double ty, double ux, double uy, double length, double half) {
  const double bx = tx - ux * length, by = ty - uy * length;
  return {{tx, ty}, {bx - uy * half, by + ux * half}, {bx + uy * half, by - ux * half}};
}

std::vector<Case> Cases() {
  std::vector<Case> cases;
  for (const double degrees : {0.0, 30.0, 90.0}) {
    const double ux = std::cos(degrees * std::numbers::pi / 180);
    const double uy = -std::sin(degrees * std::numbers::pi / 180);
    const double cx = 100.25, cy = 100.25;
    {
      // A diode: a wire through a triangle whose tip touches a bar across the wire.
      Case c{"diode at " + std::to_string(int(degrees)) + " degrees", {}, {}, {}};
      c.figure.strokes.push_back({cx - 60 * ux, cy - 60 * uy, cx + 60 * ux, cy + 60 * uy, 1});
      const double tx = cx + 10 * ux, ty = cy + 10 * uy;
      c.shape.push_back(Head(tx, ty, ux, uy, 20, 12));
      const double bx = tx + 1.5 * ux, by = ty + 1.5 * uy;
      c.shape.push_back({{bx - 1.5 * ux - 12 * uy, by - 1.5 * uy + 12 * ux},
                         {bx + 1.5 * ux - 12 * uy, by + 1.5 * uy + 12 * ux},
                         {bx + 1.5 * ux + 12 * uy, by + 1.5 * uy - 12 * ux},
                         {bx - 1.5 * ux + 12 * uy, by - 1.5 * uy - 12 * ux}});
      cases.push_back(c);
    }
    {
      // A line ending in a filled triangle.
      Case c{
          "filled triangle on a line at " + std::to_string(int(degrees)) + " degrees", {}, {}, {}};
      const double tx = cx + 40 * ux, ty = cy + 40 * uy;
      c.figure.strokes.push_back({cx - 60 * ux, cy - 60 * uy, tx, ty, 2});
      c.shape.push_back(Head(tx, ty, ux, uy, 30, 10));
      cases.push_back(c);
    }
  }
  for (Case& c : cases) {
    for (const Polygon& p : c.shape) c.figure.polygons.push_back(p);
  }
  return cases;
}

bool InShape(const Case& c, int x, int y) {
  return std::any_of(c.shape.begin(), c.shape.end(),
                     [&](const Polygon& p) { return InsidePolygon(p, x + 0.5, y + 0.5); }) ||
         std::any_of(c.dots.begin(), c.dots.end(), [&](const Disc& d) {
           return std::hypot(x + 0.5 - d.cx, y + 0.5 - d.cy) <= d.radius;
         });
}

// A shaft through the middle of the picture ending in a head at `degrees`; the shape is the head.
Case Arrow(const std::string& name, double dpi, double head, double half, double pen,
           double degrees) {
  const double ux = std::cos(degrees * std::numbers::pi / 180);
  const double uy = -std::sin(degrees * std::numbers::pi / 180);
  const double cx = 100.25, cy = 100.25, reach = 55 * dpi / 300;
  Case c{name, {}, {Head(cx + ux * reach, cy + uy * reach, ux, uy, head, half)}, {}, dpi};
  c.figure.strokes.push_back(
      {cx - ux * reach, cy - uy * reach, cx + ux * reach, cy + uy * reach, pen});
  c.figure.polygons = c.shape;
  return c;
}

// The shape of the case comes out of a conversion and its erasing written whole or left whole,
// and the filled triangles written lie on its ink.
void ExpectWrittenWholeOrLeftWhole(const Case& c, const BitPicture& page) {
  const int columns = int(page.columns), rows = int(page.rows);
  const Erasure e = ConvertAndErase(page, c.dpi);
  ASSERT_EQ(e.conversion.answer, 0) << c.name;
  int pixels = 0, kept = 0, takenInside = 0;
  for (int y = 1; y + 1 < rows; ++y) {
    for (int x = 1; x + 1 < columns; ++x) {
      if (!page.at(x, y) || !InShape(c, x, y)) continue;
      ++pixels;
      if (!e.erased.at(x, y)) {
        ++kept;
        continue;
      }
      // Where the wire meets the shape, its end may take a pixel of the rim.
      bool besideWire = false;
      for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx)
          besideWire = besideWire || (page.at(x + dx, y + dy) && !InShape(c, x + dx, y + dy));
      }
      takenInside += !besideWire;
    }
  }
  const bool written = kept <= 2 + pixels / 50;
  const bool left = takenInside == 0;
  EXPECT_TRUE(written || left) << c.name << ": " << pixels << " px, " << kept
                               << " kept, " << takenInside << " taken inside";
  for (const Entity& en : e.conversion.entities) {
    if (en.kind != 4) continue;
    for (int i = 0; i < 3; ++i) {
      const int x = int(std::floor(en.v[2 * i])), y = int(std::floor(en.v[2 * i + 1]));
      EXPECT_TRUE(x >= 0 && y >= 0 && x < columns && y < rows && page.at(x, y))
          << c.name << ": a filled triangle's corner " << en.v[2 * i] << ", "
          << en.v[2 * i + 1] << " lies off the ink";
    }
  }
}

void ExpectWrittenWholeOrLeftWhole(const Case& c) {
  ExpectWrittenWholeOrLeftWhole(c, Render(c.figure, 200, 200));
}

// Before filled shapes were kept whole, the wire or the line ran through the shape and its
// footprint took a band of it, leaving the rest in the picture; the filled triangles written for
// arrowheads stood out beyond the ink.
TEST_F(FilledShapes, AreWrittenWholeOrLeftWhole) {
  for (const Case& c : Cases()) ExpectWrittenWholeOrLeftWhole(c);
}

// A head beyond the end of its shaft's line, a head whose tip runs on past that end, and a dot
// where three wires meet were cut: the shaft's or a wire's stroke took part of them and the rest
// stayed in the picture.
TEST_F(FilledShapes, HeadsBeyondLineEndsAndDotsAtJointsAreNotCut) {
  std::vector<Case> cases{Arrow("a 24 px head at 400 dpi, 210 degrees", 400, 24, 8, 4 / 3.0, 210)};
  {
    const double ux = std::cos(40 * std::numbers::pi / 180);
    const double uy = -std::sin(40 * std::numbers::pi / 180);
    const double cx = 100.25, cy = 100.25, reach = 37, pen = 2 / 3.0;
    Case c{"a dot where three wires meet at 200 dpi", {}, {}, {{cx, cy, 6}}, 200};
    c.figure.strokes.push_back(
      {cx - ux * reach, cy - uy * reach, cx + ux * reach, cy + uy * reach, pen});
    c.figure.strokes.push_back({cx, cy, cx - uy * reach, cy + ux * reach, pen});
    c.figure.discs = c.dots;
    cases.push_back(c);
  }
  for (const Case& c : cases) ExpectWrittenWholeOrLeftWhole(c);
}

// A marker triangle on its own that recognition traced into two thick stubby strokes along its
// sides: their strokes took all of it but a corner, which stayed in the picture.
TEST_F(FilledShapes, SmallTrianglesTracedIntoStubbyStrokesAreNotCut) {
  for (const auto& [dpi, size, degrees] :
       {std::tuple{400.0, 32 / 3.0, 75.0}, std::tuple{400.0, 32 / 3.0, 40.0},
        std::tuple{300.0, 8.0, 75.0}}) {
    const double ux = std::cos(degrees * std::numbers::pi / 180);
    const double uy = -std::sin(degrees * std::numbers::pi / 180);
    const double cx = 100.25, cy = 100.25;
    Case c{"a " + std::to_string(int(size)) + " px triangle at " + std::to_string(int(dpi)) +
               " dpi, " + std::to_string(int(degrees)) + " degrees",
           {}, {Head(cx + ux * size / 2, cy + uy * size / 2, ux, uy, size, size / 2)}, {}, dpi};
    c.figure.polygons = c.shape;
    ExpectWrittenWholeOrLeftWhole(c);
  }
}

// A dot hardly wider than its wire's stroke, in the middle of the wire, was taken for no shape
// (the rule for small shapes held only near a line's end): the wire's stroke cut it.
TEST_F(FilledShapes, SmallDotsInTheMiddleOfAWireAreNotCut) {
  for (const auto& [dpi, radius, degrees] :
       {std::tuple{400.0, 10 / 3.0, 20.0}, std::tuple{400.0, 10 / 3.0, 0.0},
        std::tuple{300.0, 2.5, 20.0}, std::tuple{400.0, 16 / 3.0, 40.0}}) {
    const double ux = std::cos(degrees * std::numbers::pi / 180);
    const double uy = -std::sin(degrees * std::numbers::pi / 180);
    const double cx = 100.25, cy = 100.25, reach = 55 * dpi / 300;
    Case c{"a " + std::to_string(radius * 2) + " px dot on a wire at " +
               std::to_string(int(dpi)) + " dpi, " + std::to_string(int(degrees)) + " degrees",
           {}, {}, {{cx, cy, radius}}, dpi};
    c.figure.strokes.push_back(
        {cx - ux * reach, cy - uy * reach, cx + ux * reach, cy + uy * reach, dpi / 300});
    c.figure.discs = c.dots;
    ExpectWrittenWholeOrLeftWhole(c);
  }
}

// A diode of `size` px centred at (cx, cy), pointing along 30 degrees: its triangle with the tip
// touching a bar across the wire, max(2, size / 8) px thick and 1.2 times the size long.
Case Diode30(double cx, double cy, double size) {
  const double ux = std::cos(30 * std::numbers::pi / 180);
  const double uy = -std::sin(30 * std::numbers::pi / 180);
  const double tx = cx + ux * size / 2, ty = cy + uy * size / 2;
  const double bar = std::max(2.0, std::round(size / 8)), half = 0.6 * size;
  Case c{"a ragged " + std::to_string(int(size)) + " px diode", {},
         {Head(tx, ty, ux, uy, size, 0.6 * size)}, {}};
  c.shape.push_back({{tx - half * uy, ty + half * ux},
                     {tx + bar * ux - half * uy, ty + bar * uy + half * ux},
                     {tx + bar * ux + half * uy, ty + bar * uy - half * ux},
                     {tx + half * uy, ty - half * ux}});
  return c;
}

// Diodes on a ragged scan at 300 dpi (a 2 px wire at 30 degrees running out at the picture's
// corners). Recognition traced the bar of the 12 px one on one side of the wire only, and its end
// met the wire's centre-line; it ended the 4 px bar of the 30 px one 5 px short of its ragged end,
// and a pen that wide never walked on. Either way part of the bar stayed in the picture while the
// rest of the diode was erased.
TEST_F(FilledShapes, RaggedDiodeBarsAreNotCut) {
  static const char* const kTwelve[] = {
      "..............................................................................#.",
      "..............................................................................##",
      ".............................................................................###",
      "...........................................................................####.",
      ".........................................................................####...",
      ".......................................................................####.....",
      "......................................................................####......",
      "....................................................................####........",
      "...................................................................###..........",
      "................................................................###.............",
      "...............................................................#####............",
      ".............................................................##.#.#.............",
      "...........................................................#####................",
      "...........................................................##...................",
      ".......................................................###.##...................",
      "..........................................#...........####......................",
      ".........................................##.........#.##........................",
      ".........................................#.#.......###..........................",
      "..........................................##.....#####..........................",
      "..........................................###.#####.#...........................",
      "...........................................######...............................",
      "................................#..#.......#####................................",
      "...............................################.................................",
      "..............................##############..#.................................",
      ".................................##########...##................................",
      "................................###########...###...............................",
      ".................................#########.....#................................",
      "..................................########.....###..............................",
      "................................#########.......................................",
      ".............................#####.#####........................................",
      "............................####.#..#####.......................................",
      ".........................#####......###.........................................",
      ".........................####........##.........................................",
      ".......................####..........##.........................................",
      ".....................####.......................................................",
      "...................####.........................................................",
      "..................#####.........................................................",
      "................#####...........................................................",
      "..............###..#............................................................",
      ".............####...............................................................",
      "...........####.................................................................",
      "........####....................................................................",
      ".......###..#...................................................................",
      "......####......................................................................",
      "....####........................................................................",
      ".#####..........................................................................",
      "####.#..........................................................................",
      "###.............................................................................",
      ".#..............................................................................",
      "#...............................................................................",
  };
  static const char* const kThirty[] = {
      "............................................................",
      "............................................................",
      "............................................................",
      "............................................................",
      "............................................................",
      ".....................................##.....................",
      "....................................##......................",
      ".................................######.....................",
      "...................................#####....................",
      "....................................####....................",
      ".....................................####...................",
      ".....................................####...................",
      ".....................................#####..................",
      "......................................#####..............###",
      "......................................####.#............####",
      ".......................................#####.........####...",
      ".......................................######.......###.....",
      ".........................................####....##.##......",
      ".........................................####..#####........",
      "........................................######.###..#.......",
      ".........................................#####..#...........",
      "............................................###.............",
      "........#############.#.####.##......#....######............",
      ".........#####################.###.############.............",
      "...........###############################...###............",
      "..........################################...####...........",
      "...........##############################....#####..........",
      "..........#.#############################.....####..........",
      ".............##########################........####.........",
      ".............##########################........#####........",
      "............###########################.........###.........",
      "..............#########################.........####.#......",
      "..............########################..........#####.......",
      "...............#######################...........#####......",
      "...............######################.........#...######....",
      ".................##################................####.....",
      ".................###################...............####.....",
      "................###################.................##......",
      "..............#..#################..........................",
      "..........#.####..################..........................",
      "..........####....###############...........................",
      ".........####......##############...........................",
      ".......####..........###########............................",
      ".....#.##.#..........############...........................",
      "...####..............##########.............................",
      "..#.##................#########.............................",
      "#####.................########..............................",
      "##.....................#######..............................",
      "#......................######...............................",
      ".......................######...............................",
      ".........................###................................",
      ".........................##.................................",
      "............................................................",
      "............................................................",
      "............................................................",
      "............................................................",
      "............................................................",
      "............................................................",
      "............................................................",
      "............................................................",
  };
  ExpectWrittenWholeOrLeftWhole(Diode30(39.25, 25.25, 12), FromRows(kTwelve));
  ExpectWrittenWholeOrLeftWhole(Diode30(30.25, 30.25, 30), FromRows(kThirty));
}

// Arrowheads hardly wider than their shaft's stroke spread beyond it on one side only, or by
// too few pixels to be taken for a shape: the shaft's stroke cut them.
TEST_F(FilledShapes, SmallArrowheadsAreNotCut) {
  for (const auto& [name, dpi, head, pen, degrees] :
       {std::tuple{"a 10 px head on a 2 px shaft at 300 dpi", 300.0, 10.0, 2.0, 0.0},
        std::tuple{"a 10 px head on a 2 px shaft at 300 dpi, 210 degrees", 300.0, 10.0, 2.0,
                   210.0},
        std::tuple{"a 13 px head on a 2.7 px shaft at 400 dpi", 400.0, 40 / 3.0, 8 / 3.0, 0.0}}) {
    ExpectWrittenWholeOrLeftWhole(Arrow(name, dpi, head, head / 3, pen, degrees));
  }
}

// The head of the fixtures below: a filled triangle pointing right, its tip at (160, 100).
bool InHead(double x, double y) { return x >= 136 && std::fabs(y - 100) <= (160 - x) / 3; }

R2vPrimitive Words(int kind, const std::vector<double>& v) {
  R2vPrimitive p{kind, {}};
  int i = 0;
  for (const double w : v) p.data[i++] = std::int32_t(std::lround(w * 1024));
  return p;
}

// Runs the pass over the page with the primitives, answering the filled triangles left.
std::vector<Polygon> SolidsAfterThePass(const BitPicture& page,
                                        std::vector<R2vPrimitive>& primitives) {
  TPicture* picture = MakePicture(page);
  r2vWriteOrLeaveFilledShapesWhole(primitives, picture, nullptr);
  FreeTPicture(picture);
  std::vector<Polygon> solids;
  for (const R2vPrimitive& p : primitives) {
    if (p.kind != 4) continue;
    Polygon t;
    for (int i = 0; i < 3; ++i) t.emplace_back(p.data[2 * i] / 1024.0, p.data[2 * i + 1] / 1024.0);
    solids.push_back(t);
    for (const auto& [x, y] : t) {
      EXPECT_TRUE(page.at(int(std::lround(x)), int(std::lround(y))))
          << "a filled triangle's corner " << x << ", " << y << " lies off the ink";
    }
  }
  return solids;
}

// The head's pixels farther than a pixel from every filled triangle (pixel centres on whole
// coordinates), which the erasing, taking a pixel about every written stroke, would leave.
int HeadPixelsBeyond(const std::vector<Polygon>& solids) {
  int outside = 0;
  for (int x = 136; x <= 160; ++x) {
    for (int y = 90; y <= 110; ++y) {
      if (!InHead(x, y)) continue;
      bool covered = false;
      for (const Polygon& t : solids) {
        for (int dy = -1; dy <= 1 && !covered; ++dy) {
          for (int dx = -1; dx <= 1 && !covered; ++dx)
            covered = InsidePolygon(t, x + dx, y + dy);
        }
      }
      outside += !covered;
    }
  }
  return outside;
}

// A one-pixel shaft that recognition ends at the head's base, with its filled triangle over the
// head: the head beyond the shaft's end was taken for the shaft's stroke, which cut the head into
// halves that fitted no polygon, so the head was left in the picture and its triangle dropped.
TEST_F(FilledShapes, HeadBeyondTheShaftsEndIsWrittenWhole) {
  BitPicture page(200, 200);
  for (int x = 20; x <= 160; ++x) {
    for (int y = 90; y <= 110; ++y) {
      if ((y == 100 && x <= 138) || InHead(x, y)) page.set(x, y, 1);
    }
  }
  std::vector<R2vPrimitive> primitives{Words(4, {137, 91, 137, 109, 158, 100}),
                                       Words(1, {20, 100, 137, 100, 2})};
  const std::vector<Polygon> solids = SolidsAfterThePass(page, primitives);
  for (const R2vPrimitive& p : primitives) {
    if (p.kind == 1) {
      EXPECT_GE(p.data[2] / 1024.0, 136) << "the shaft was cut short of the head";
    }
  }
  ASSERT_FALSE(solids.empty()) << "the head was left in the picture";
  EXPECT_EQ(HeadPixelsBeyond(solids), 0) << "pixels of the head beyond its filled triangles";
}

// Filled triangles of recognition whose corners lie off a ragged head's ink (a tip a few pixels
// aside, a base corner beyond the rim) were drawn in towards their middles to the ink, and their
// sides then ran inside the head, leaving its rim in the picture.
TEST_F(FilledShapes, RecognitionsTrianglesOffTheInkReachTheHeadsRim) {
  BitPicture page(200, 200);
  for (int x = 130; x <= 170; ++x) {
    for (int y = 80; y <= 120; ++y) {
      if (InHead(x, y)) page.set(x, y, 1);
    }
  }
  using Corners = std::vector<double>;
  for (const auto& [name, triangle] :
       {std::pair{"tip aside", Corners{137, 91, 137, 109, 160, 105}},
        std::pair{"base corner beyond", Corners{133, 88, 137, 109, 160, 100}},
        std::pair{"tip short, base aside", Corners{136, 93, 139, 111, 156, 96}}}) {
    std::vector<R2vPrimitive> primitives{Words(4, triangle)};
    const std::vector<Polygon> solids = SolidsAfterThePass(page, primitives);
    ASSERT_FALSE(solids.empty()) << name << ": the head was left in the picture";
    EXPECT_EQ(HeadPixelsBeyond(solids), 0) << name << ": pixels of the head beyond its triangles";
  }
}

// An 18 px arrowhead on a one-pixel shaft at 145 degrees, on a ragged 300 dpi scan: recognition
// ended the shaft inside the head and traced the head into three short thick strokes about that
// end. One of them left the head whole and the others went with it, but the shaft, walked before
// their ink was free, still ran into the head, and its stroke took a band of it.
TEST_F(FilledShapes, HeadLeftByItsStubbyStrokesIsNotCutByTheShaft) {
  static const char* const kHead[] = {
      "....................................",
      "....#...............................",
      "....####............................",
      ".......###..........................",
      "......########......................",
      ".......##########...................",
      "........##########.#................",
      "........###############.............",
      ".........############...............",
      "...........#########................",
      "...........#########................",
      "...........########.................",
      "............########................",
      "............######..##..............",
      ".............####...................",
      ".............####.......#...........",
      "...............#........##..........",
      ".........................###........",
      "..........................###.......",
      "............................###.....",
      ".............................###....",
  };
  BitPicture page = FromRows(kHead);
  BitPicture sheet(72, 100);
  for (std::size_t y = 0; y < page.rows; ++y) {
    for (std::size_t x = 0; x < page.columns; ++x) sheet.set(x, y, page.at(x, y));
  }
  // The shaft on below the rows above, to its far end.
  const double ax = 15.5, ay = 9.7, bx = 94.0, by = 64.3;
  for (int y = int(page.rows); y <= 64; ++y) {
    const int x = int(std::lround(ax + (y - ay) * (bx - ax) / (by - ay)));
    sheet.set(std::size_t(x - 1), std::size_t(y), 1);
    sheet.set(std::size_t(x), std::size_t(y), 1);
  }
  std::vector<R2vPrimitive> primitives{Words(1, {ax, ay, bx, by, 2.2}),
                                       Words(1, {15.2, 9.8, 14.7, 14.1, 5.8}),
                                       Words(1, {4.9, 2.2, 15.2, 9.8, 5.0}),
                                       Words(1, {21.9, 6.7, 15.2, 9.8, 4.4})};
  const std::vector<Polygon> solids = SolidsAfterThePass(sheet, primitives);
  // The head: the ink above and left of where the shaft leaves it.
  int pixels = 0, undrawn = 0, underLines = 0;
  for (int y = 0; y <= 16; ++y) {
    for (int x = 0; x <= 19; ++x) {
      if (!sheet.at(std::size_t(x), std::size_t(y))) continue;
      ++pixels;
      bool covered = false;
      for (const Polygon& t : solids) {
        for (int dy = -1; dy <= 1 && !covered; ++dy) {
          for (int dx = -1; dx <= 1 && !covered; ++dx) covered = InsidePolygon(t, x + dx, y + dy);
        }
      }
      undrawn += !covered;
      bool underLine = false;
      for (const R2vPrimitive& p : primitives) {
        if (p.kind != 1) continue;
        const double x1 = p.data[0] / 1024.0, y1 = p.data[1] / 1024.0;
        const double x2 = p.data[2] / 1024.0, y2 = p.data[3] / 1024.0;
        const double dx = x2 - x1, dy = y2 - y1, l2 = dx * dx + dy * dy;
        const double t = l2 == 0 ? 0 : std::clamp(((x - x1) * dx + (y - y1) * dy) / l2, 0.0, 1.0);
        underLine = underLine || std::hypot(x - x1 - t * dx, y - y1 - t * dy) <=
                                     p.data[4] / 2048.0 + 1;
      }
      underLines += underLine;
    }
  }
  const bool written = undrawn <= 2, left = underLines == 0;
  EXPECT_TRUE(written || left) << pixels << " px in the head, " << undrawn
                               << " beyond the filled triangles, " << underLines
                               << " under a line's stroke";
}

// A bar `thickness` thick across (ux, uy), centred on (cx, cy), `length` long.
Polygon Bar(double cx, double cy, double ux, double uy, double thickness, double length) {
  const double t = thickness / 2, l = length / 2;
  return {{cx - ux * t - uy * l, cy - uy * t + ux * l},
          {cx + ux * t - uy * l, cy + uy * t + ux * l},
          {cx + ux * t + uy * l, cy + uy * t - ux * l},
          {cx - ux * t + uy * l, cy - uy * t - ux * l}};
}

// Thin capacitor plates on their wires at 200 dpi: their polygons dropped corners while a pixel
// centre lay up to a pixel outside, so the erasing took a plate whole but its filled triangles
// drew only a sliver of it, and its fill was lost from the drawing.
TEST_F(FilledShapes, ErasedShapesAreDrawnWhole) {
  std::vector<Case> cases;
  const double k = 200.0 / 300, cx = 100.25, cy = 100.25;
  for (const double degrees : {0.0, 90.0}) {
    const double ux = std::cos(degrees * std::numbers::pi / 180);
    const double uy = -std::sin(degrees * std::numbers::pi / 180);
    Case c{"plates at " + std::to_string(int(degrees)) + " degrees", {}, {}, {}, 200};
    const double t = 3 * k, d = 2 + t / 2;
    for (const double side : {-1.0, 1.0}) {
      c.figure.strokes.push_back(
          {cx + side * ux * 60, cy + side * uy * 60, cx + side * ux * d, cy + side * uy * d, k});
      c.shape.push_back(Bar(cx + side * ux * d, cy + side * uy * d, ux, uy, t, 16 * k));
    }
    cases.push_back(c);
  }
  for (Case& c : cases) {
    c.figure.polygons = c.shape;
    const BitPicture page = Render(c.figure, 200, 200);
    const Erasure e = ConvertAndErase(page, c.dpi);
    ASSERT_EQ(e.conversion.answer, 0) << c.name;
    const BitPicture drawn = Render(FigureOf(e.conversion.entities), 200, 200);
    int pixels = 0, kept = 0, undrawn = 0;
    for (int y = 1; y + 1 < 199; ++y) {
      for (int x = 1; x + 1 < 199; ++x) {
        if (!page.at(x, y) || !InShape(c, x, y)) continue;
        ++pixels;
        kept += !e.erased.at(x, y);
        bool near = false;
        for (int dy = -1; dy <= 1; ++dy) {
          for (int dx = -1; dx <= 1; ++dx) near = near || drawn.at(x + dx, y + dy);
        }
        undrawn += !near;
      }
    }
    EXPECT_LE(kept, 2 + pixels / 50) << c.name << ": " << pixels << " px";
    EXPECT_LE(undrawn, 2 + pixels / 50) << c.name << ": " << pixels << " px";
  }
}

// A tilted elliptic note head, `b` px half high, 1.35 times as long, on a staff of lines 20 px
// apart at 300 dpi.
Polygon NoteHead(double cx, double cy, double b) {
  const double a = 1.35 * b, t = 20 * std::numbers::pi / 180;
  Polygon p;
  for (int i = 0; i < 40; ++i) {
    const double w = 2 * std::numbers::pi * i / 40, x = a * std::cos(w), y = b * std::sin(w);
    p.push_back({cx + x * std::cos(t) - y * std::sin(t), cy - x * std::sin(t) - y * std::cos(t)});
  }
  return p;
}

// Filled shapes on one side of a line only were cut: a note head between two staff lines had
// the rims that touch them erased with the lines' bands, and a stem ending in its head took a
// band of the head with it.
TEST_F(FilledShapes, HeadsBesideStaffLinesAndStemsAreNotCut) {
  for (const double pen : {1.5, 2.5}) {
    Case between{"a note head between two staff lines, pen " + std::to_string(pen), {}, {}, {}};
    between.shape.push_back(NoteHead(100.25, 90.25, 10.5));
    for (const double y : {80.0, 100.0})
      between.figure.strokes.push_back({10, y, 190, y, pen});
    Case stem{"a stem ending in a note head on a staff line, pen " + std::to_string(pen),
              {}, {}, {}};
    stem.shape.push_back(NoteHead(100.25, 120.25, 10.5));
    stem.figure.strokes.push_back({10, 120, 190, 120, pen});
    stem.figure.strokes.push_back({111.5, 120, 111.5, 40, 1.5});
    for (Case* c : {&between, &stem}) {
      for (const Polygon& p : c->shape) c->figure.polygons.push_back(p);
      ExpectWrittenWholeOrLeftWhole(*c);
    }
  }
}

// A leader's shaft stopped at the back of its head, written whole as filled triangles, short of
// the tip it points with by the head's length.
TEST_F(FilledShapes, ShaftsRunOnToTheirHeadsTip) {
  for (const auto& [pen, degrees] : {std::tuple{2.0, 0.0}, std::tuple{1.0, 45.0}, std::tuple{2.0, 45.0}}) {
    const Case c = Arrow("an 18 px head on a " + std::to_string(int(pen)) + " px shaft at " +
                             std::to_string(int(degrees)) + " degrees",
                         300, 18, 6, pen, degrees);
    const Erasure e = ConvertAndErase(Render(c.figure, 200, 200), 300);
    ASSERT_EQ(e.conversion.answer, 0) << c.name;
    const Stroke& shaft = c.figure.strokes[0];
    double nearest = 1e9;
    for (const Entity& en : e.conversion.entities) {
      if (en.kind != 1) continue;
      for (int end = 0; end < 2; ++end)
        nearest = std::min(nearest, std::hypot(en.v[2 * end] - shaft.x1, en.v[2 * end + 1] - shaft.y1));
    }
    EXPECT_LE(nearest, 2 + pen / 2) << c.name << ": no line ends at the tip";
  }
}

// The shape of the case, converted and erased, is either written whole (the erasing took it and
// the drawing covers it) or left whole (the erasing took none of it but where a line meets it).
void ExpectWrittenWholeAndDrawnOrLeftWhole(const Case& c, const BitPicture& page) {
  const int columns = int(page.columns), rows = int(page.rows);
  const Erasure e = ConvertAndErase(page, c.dpi);
  ASSERT_EQ(e.conversion.answer, 0) << c.name;
  const BitPicture drawn = Render(FigureOf(e.conversion.entities), columns, rows);
  int pixels = 0, kept = 0, undrawn = 0, takenInside = 0;
  for (int y = 1; y + 1 < rows; ++y) {
    for (int x = 1; x + 1 < columns; ++x) {
      if (!page.at(x, y) || !InShape(c, x, y)) continue;
      ++pixels;
      bool near = false, besideLine = false;
      for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
          near = near || drawn.at(x + dx, y + dy);
          besideLine = besideLine || (page.at(x + dx, y + dy) && !InShape(c, x + dx, y + dy));
        }
      }
      undrawn += !near;
      if (!e.erased.at(x, y)) ++kept;
      else takenInside += !besideLine;
    }
  }
  const int spare = 2 + pixels / 50;
  EXPECT_TRUE((kept <= spare && undrawn <= spare) || takenInside == 0)
      << c.name << ": " << pixels << " px, " << kept << " kept, " << undrawn << " undrawn, "
      << takenInside << " taken inside";
}

// Squares centred on a crossing of two lines, and a note head on a staff line with its stem
// ending inside it: the other line's band cut the shape's ink in two, each part was decided
// alone, and either both were written as slivers that left the shape's middle undrawn though
// erased, or one was written and the other left, cutting the shape.
TEST_F(FilledShapes, ShapesCrossedByAnotherLineAreDecidedWhole) {
  for (const auto& [size, pen] :
       {std::pair{8.0, 1.0}, std::pair{8.0, 2.0}, std::pair{12.0, 1.0}}) {
    const double cx = 100.25, cy = 100.25, h = size / 2;
    Case c{"a " + std::to_string(int(size)) + " px square on a crossing of " +
               std::to_string(int(pen)) + " px lines",
           {}, {{{cx - h, cy - h}, {cx + h, cy - h}, {cx + h, cy + h}, {cx - h, cy + h}}}, {}};
    c.figure.strokes.push_back({20, cy, 180, cy, pen});
    c.figure.strokes.push_back({cx, 20, cx, 180, pen});
    c.figure.polygons = c.shape;
    ExpectWrittenWholeAndDrawnOrLeftWhole(c, Render(c.figure, 200, 200));
  }
  Case head{"a ragged note head on a staff line with a stem ending in it", {}, {}, {}};
  head.shape.push_back(NoteHead(100.25, 100.25, 10.5));
  head.figure.strokes.push_back({10, 100, 190, 100, 1.5});
  head.figure.strokes.push_back({112.5, 100, 112.5, 30, 1.5});
  head.figure.polygons = head.shape;
  ExpectWrittenWholeAndDrawnOrLeftWhole(head, RaggedEdges(Render(head.figure, 200, 200), 144));
}

// A plate with round ends, `thickness` thick and `length` long over its ends, across (ux, uy)
// at (cx, cy).
Case RoundedPlate(const std::string& name, double cx, double cy, double ux, double uy,
                  double thickness, double length) {
  const double h = (length - thickness) / 2;
  Case c{name, {}, {Bar(cx, cy, ux, uy, thickness, length - thickness)},
         {{cx - uy * h, cy + ux * h, thickness / 2}, {cx + uy * h, cy - ux * h, thickness / 2}}};
  c.figure.polygons = c.shape;
  c.figure.discs = c.dots;
  return c;
}

// Plates with round ends that recognition traced into a thick line ending short of the ink: a
// capacitor's plate whose wire meets it in the middle, traced from there to one end only, and a
// plate a wire crosses, traced shorter than its straight part and set aside along it. Both ends'
// ink lay beyond the line's round end, and the erasing took the plate but for them.
TEST_F(FilledShapes, ThickLinesRunOnToTheirRoundEnds) {
  struct Traced {
    Case plate;
    std::vector<R2vPrimitive> primitives;
  };
  std::vector<Traced> cases;
  {
    Case c = RoundedPlate("a capacitor's plate traced to one end", 100.25, 100.25, 0, -1, 16, 48);
    c.figure.strokes.push_back({100.25, 20, 100.25, 92.25, 4});
    cases.push_back({c, {Words(1, {99.75, 19.5, 99.75, 99.35, 4}),
                         Words(1, {99.75, 99.35, 83.75, 99.95, 16})}});
  }
  {
    const double a = 30 * std::numbers::pi / 180, ux = std::cos(a), uy = -std::sin(a);
    Case c =
        RoundedPlate("a plate crossed by a wire, traced short", 100.25, 100.25, ux, uy, 16, 48);
    c.figure.strokes.push_back({100.25 - 60 * ux, 100.25 - 60 * uy, 100.25 + 60 * ux,
                                100.25 + 60 * uy, 3});
    cases.push_back({c, {Words(1, {99.75 - 60 * ux, 99.75 - 60 * uy, 99.75 + 60 * ux,
                                   99.75 + 60 * uy, 3}),
                         Words(1, {91.25, 85.05, 100.25, 100.6, 16})}});
  }
  for (Traced& t : cases) {
    const BitPicture page = Render(t.plate.figure, 200, 200);
    TPicture* picture = MakePicture(page);
    r2vWriteOrLeaveFilledShapesWhole(t.primitives, picture, nullptr);
    FreeTPicture(picture);
    // The plate's pixels beyond what the erasing takes about every line (a pixel about its pen;
    // primitives put pixel centres on whole coordinates, the figures at half pixels), at most as
    // many as a shape written whole keeps.
    int pixels = 0, beyond = 0;
    for (int y = 0; y < 200; ++y) {
      for (int x = 0; x < 200; ++x) {
        if (!page.at(x, y) || !InShape(t.plate, x, y)) continue;
        bool taken = false;
        for (const R2vPrimitive& p : t.primitives) {
          if (p.kind != 1) continue;
          const double half = p.data[4] / 2048.0;
          taken = taken || DistanceToSegment(x, y, p.data[0] / 1024.0, p.data[1] / 1024.0,
                                             p.data[2] / 1024.0, p.data[3] / 1024.0) <= half + 1;
        }
        ++pixels;
        beyond += !taken;
      }
    }
    EXPECT_LE(beyond, 2 + pixels / 50) << t.plate.name << ": plate pixels beyond its line's reach";
  }
}

// Note heads 21 px high on a staff line and a 20 px dot on a wire: no polygon of eight corners
// drew them to within half a pixel, so they stayed in the picture, the lines cut short of them,
// where the drawing could have held them.
TEST_F(FilledShapes, NoteHeadsAndDotsOnLinesAreWrittenWhole) {
  std::vector<Case> cases;
  for (const double pen : {1.5, 2.5}) {
    Case c{"a note head on a staff line of pen " + std::to_string(pen), {},
           {NoteHead(100.25, 100.25, 10.5)}, {}};
    for (const double y : {80.0, 100.0, 120.0}) c.figure.strokes.push_back({10, y, 190, y, pen});
    c.figure.polygons = c.shape;
    cases.push_back(c);
  }
  Case dot{"a 20 px dot on a wire", {}, {}, {{100.25, 100.25, 10}}};
  dot.figure.strokes.push_back({20, 100.25, 180, 100.25, 2});
  dot.figure.discs = dot.dots;
  cases.push_back(dot);
  for (const Case& c : cases) {
    for (const bool ragged : {false, true}) {
      const BitPicture clean = Render(c.figure, 200, 200);
      const BitPicture page = ragged ? RaggedEdges(clean, 7) : clean;
      const Erasure e = ConvertAndErase(page, c.dpi);
      ASSERT_EQ(e.conversion.answer, 0) << c.name;
      int pixels = 0, kept = 0;
      for (int y = 0; y < 200; ++y) {
        for (int x = 0; x < 200; ++x) {
          if (!page.at(x, y) || !InShape(c, x, y)) continue;
          ++pixels;
          kept += !e.erased.at(x, y);
        }
      }
      EXPECT_LE(kept, 2 + pixels / 50)
          << c.name << (ragged ? ", ragged" : "") << ": " << kept << " of " << pixels
          << " px left in the picture";
    }
  }
}

}  // namespace

// A thick wire (12 and 20 px at 300 dpi) with junction dots half as wide again where thin wires
// end on it. Walked along the wire first, such a dot is too round for the few corners a filled
// shape is written with and the wire was taken out of it; walked along a thin wire that ends in
// it, it was written whole after all, and the wire stayed cut into pieces between the dots.
// Through a dot written whole the wire runs on: one line, its ink and the dots' taken.
TEST_F(FilledShapes, ThickWiresRunOnThroughTheirJunctionDots) {
  for (const auto& [pen, ragged] : {std::pair{20.0, false}, std::pair{12.0, true}}) {
    Figure f;
    const Stroke wire{60, 150, 640, 150, pen};
    f.strokes.push_back(wire);
    for (const double x : {180.0, 330.0, 480.0}) {
      f.strokes.push_back({x, 150, x, 300, 2.5});
      f.discs.push_back({x, 150, pen * 0.9});
    }
    BitPicture page = Render(f, 720, 380);
    if (ragged) page = RaggedEdges(page, 7);
    const Erasure e = ConvertAndErase(page, 300);
    ASSERT_EQ(e.conversion.answer, 0);
    const int pieces = int(std::count_if(e.conversion.entities.begin(), e.conversion.entities.end(),
                                         [&](const Entity& en) { return RunsAlong(en, wire); }));
    EXPECT_EQ(pieces, 1) << pen << " px wire" << (ragged ? ", ragged" : "");
    long left = 0;
    for (int y = 130; y < 170; ++y) {
      for (int x = 60; x < 640; ++x) left += page.at(x, y) && !e.erased.at(x, y);
    }
    EXPECT_LE(left, 10) << pen << " px wire" << (ragged ? ", ragged" : "");
  }
}

}  // namespace r2vtool_filled_shapes_test
