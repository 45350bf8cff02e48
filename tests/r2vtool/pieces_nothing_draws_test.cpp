// Letters converted with the settings the conversion command passes for everything, then erased:
// ink that no entity stands for stays in the image. A heavy letter counts as one filled shape
// that the entities draw when their bodies cover most of it, and such a shape is taken whole;
// a part of it lying beyond every body (a stem's foot below where its line stops at the bowl, a
// serif past a stem's end, the rim of a stretch where a beam lies along a staff line and makes
// its stroke wider than the line's pen) would then be lost from the user's drawing.
#include <gtest/gtest.h>

#include <cstdint>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

#include "raster/r2vtool/r2v_runs.h"
#include "tests/cr2vlib/cr2vlib_fixture.h"
#include "tests/r2vtool/bold_lettering.h"
#include "tests/r2vtool/erased_far.h"
#include "tests/r2vtool/fidelity_figures.h"
#include "tests/r2vtool/ink_stays.h"
#include "tests/r2vtool/table_figures.h"

namespace r2vtool_pieces_nothing_draws_test {

namespace {

using namespace fidelity;
using PiecesNothingDrawsTest = Cr2vTest;
using ink_stays::OverInkThatStays;

struct Letter {
  std::string name;
  double dpi;
  Figure figure;
  int columns, rows;
  // How far past every entity's pen erased ink may lie, pixels.
  double reach = 1.5;
};

// A "b" at 400 dpi whose stem runs down beside its bowl to the bowl's foot (recognition stops
// the stem's line where the bowl's circle meets it), and a headline stem at 300 dpi whose serif
// slab is wider than its pen; and a staff line at 300 dpi with a beam lying along it over a
// stretch, off the line's centre, the stretch's rim beyond the line's pen.
std::vector<Letter> Letters() {
  std::vector<Letter> letters;
  Figure b;
  b.strokes.push_back({37.5, 14, 37.5, 83, 8});
  b.rings.push_back({57.5, 63.5, 20, 8});
  letters.push_back({"b at 400 dpi", 400, b, 100, 100});
  Figure serif;
  serif.strokes.push_back({50, 30, 50, 130, 18});
  serif.polygons.push_back({{35, 18}, {65, 18}, {65, 30}, {35, 30}});
  letters.push_back({"serifed stem at 300 dpi", 300, serif, 100, 150});
  Figure staff;
  staff.strokes.push_back({20, 60, 480, 60, 5});
  staff.polygons.push_back({{200, 53.5}, {310, 53.5}, {310, 62.5}, {200, 62.5}});
  letters.push_back({"staff line with a beam along it", 300, staff, 500, 100});
  // Bold small letters (n, h, u, m) whose arches and bowls recognition may fit with arcs whose
  // ring misses the stems' middles: the stems' rims past those arcs' bodies are no entity's. The
  // bodies reach a pixel past the pens, drawn at whole pixels: erasing may take the rim pixel
  // beside them, within a pixel more of the pen, but no piece of rim reaching farther.
  const double pi = std::numbers::pi;
  for (const double dpi : {200.0, 300.0}) {
    const double k = dpi / 200;
    for (const double pen : {4.0, 5.0, 6.0}) {
      const double p = pen * k, h = 2.6 * p + 6 * k, w = 0.8 * h;
      Figure f;
      double x = 10 * k;
      const double t = 10 * k + h / 2 + p / 2, b = t + h - p;
      for (const char letter : std::string("nhum")) {
        const double l = x + p / 2, right = x + w - p / 2, r = (right - l) / 2;
        const auto stem = [&](double sx, double top, double bottom) {
          f.strokes.push_back({sx, top, sx, bottom, p});
        };
        if (letter == 'u') {
          stem(l, t, b - r), stem(right, t, b);
          f.arcs.push_back({l + r, b - r, r, pi, 2 * pi, p});
        } else if (letter == 'm') {
          const double half = r;
          stem(l, t, b), stem(l + half, t + half / 2, b), stem(right, t + half / 2, b);
          f.arcs.push_back({l + half / 2, t + half / 2, half / 2, 0, pi, p});
          f.arcs.push_back({l + 1.5 * half, t + half / 2, half / 2, 0, pi, p});
        } else {
          stem(l, letter == 'h' ? t - h / 2 : t, b), stem(right, t + r, b);
          f.arcs.push_back({l + r, t + r, r, 0, pi, p});
        }
        x += w + p;
      }
      letters.push_back({"bold small letters, pen " + std::to_string(int(pen)) + " at " +
                             std::to_string(int(dpi)) + " dpi",
                         dpi, f, int(x + 10 * k), int(b + p + 10 * k), 2.5});
    }
  }
  return letters;
}

TEST_F(PiecesNothingDrawsTest, InkOfALetterThatNoEntityStandsForStays) {
  for (const Letter& l : Letters()) {
    for (const unsigned seed : {0u, 3u, 7u}) {
      const BitPicture clean = Render(l.figure, l.columns, l.rows);
      const BitPicture page = seed == 0 ? clean : RaggedEdges(clean, seed);
      const Erasure e = ConvertAndErase(page, l.dpi, CommandSettings());
      const std::string what = l.name + ", seed " + std::to_string(seed);
      EXPECT_EQ(e.conversion.answer, 0) << what;
      EXPECT_EQ(erased_far::ErasedFarFromEntities(page, e, l.reach, true), 0) << what;
      EXPECT_EQ(OverInkThatStays(page, e), "") << what;
    }
  }
}

// Heavy "o"s whose hole is a pixel or two across: recognition writes their circle (or arcs about
// it) with a pen narrower than the ring, and the ring, a filled shape the circle draws, was taken
// whole with the rim beyond the circle's body (8 to 23 px of a ragged scan's ring).
TEST_F(PiecesNothingDrawsTest, TheRimOfABoldRingBeyondItsCirclesBodyStays) {
  const struct {
    const char* name;
    double dpi, radius, pen;
  } rings[] = {{"pen 8 at 200 dpi", 200, 4.25, 8},
               {"pen 9 at 200 dpi", 200, 4.75, 9},
               {"pen 10.5 at 300 dpi", 300, 7.5, 10.5}};
  for (const auto& r : rings) {
    Figure o;
    o.rings.push_back({40.3, 40.2, r.radius, r.pen});
    for (const unsigned seed : {3u, 7u}) {
      const BitPicture page = RaggedEdges(Render(o, 80, 80), seed);
      const Erasure e = ConvertAndErase(page, r.dpi, CommandSettings());
      const std::string what = std::string(r.name) + ", seed " + std::to_string(seed);
      EXPECT_EQ(erased_far::ErasedFarFromEntities(page, e, 1.5, false), 0) << what;
      EXPECT_EQ(OverInkThatStays(page, e), "") << what;
    }
  }
}

}  // namespace

}  // namespace r2vtool_pieces_nothing_draws_test

namespace r2vtool_pieces_nothing_draws_test {

namespace {

// A heavy "D" touching the "E" after it (pens of 12 and 13.5 px at 300 dpi), as bold words
// stand: the two letters make one filled shape, whose ink beyond the entities' bodies stays.
// Where keeping some of it would cut a core of the page's ink, every piece of the shape went
// with it, the corners of the "D" past its bowl's circle too (5 and 9 px of these ragged scans).
// Now only the pieces that would cut a core go.
TEST_F(PiecesNothingDrawsTest, AShapesPiecesStayWhereAnotherPieceOfItWouldCutACore) {
  for (const auto& [pen, seed] : {std::pair{12.0, 7u}, {13.5, 1u}}) {
    const double height = 3.6 * pen + 9, width = 0.75 * height, bowl = height / 4;
    const double top = 20 + pen / 2, bottom = 20 + height - pen / 2, middle = (top + bottom) / 2;
    Figure f;
    const double dl = 20 + pen / 2, dr = 20 + width - pen / 2;
    f.strokes.push_back({dl, top, dl, bottom, pen});
    f.strokes.push_back({dl, top, dr - bowl, top, pen});
    f.strokes.push_back({dl, bottom, dr - bowl, bottom, pen});
    f.arcs.push_back({dr - bowl, middle, (bottom - top) / 2, -std::numbers::pi / 2,
                      std::numbers::pi / 2, pen});
    const double el = 20 + width + 0.555 + pen / 2, er = el + width - pen;
    f.strokes.push_back({el, top, el, bottom, pen});
    f.strokes.push_back({el, top, er, top, pen});
    f.strokes.push_back({el, middle, er - pen, middle, pen});
    f.strokes.push_back({el, bottom, er, bottom, pen});
    const BitPicture page = RaggedEdges(Render(f, 150, 110), seed);
    const Erasure e = ConvertAndErase(page, 300, CommandSettings());
    // The "D" alone, left of the "E"'s stem.
    BitPicture d = page;
    for (std::uint32_t y = 0; y < d.rows; ++y) {
      for (std::uint32_t x = std::uint32_t(el - pen / 2 - 1); x < d.columns; ++x) d.set(x, y, 0);
    }
    EXPECT_EQ(erased_far::ErasedFarFromEntities(d, e, 1.5, false), 0) << "pen " << pen;
  }
}

}  // namespace

}  // namespace r2vtool_pieces_nothing_draws_test

namespace r2vtool_pieces_nothing_draws_test {

namespace {

// Adds a heavy capital ("D", "O" or "E") of pen `pen` and height `height` whose box starts
// at `x`, `y`.
void AddCapital(char letter, double x, double y, double pen, double height, Figure& f) {
  const double pi = std::numbers::pi, width = 0.75 * height, r = height / 4;
  const double l = x + pen / 2, t = y + pen / 2, right = x + width - pen / 2;
  const double b = y + height - pen / 2, mid = (t + b) / 2;
  auto line = [&](double x0, double y0, double x1, double y1) {
    f.strokes.push_back({x0, y0, x1, y1, pen});
  };
  switch (letter) {
    case 'D':
      line(l, t, l, b), line(l, t, right - r, t), line(l, b, right - r, b);
      f.arcs.push_back({right - r, mid, (b - t) / 2, -pi / 2, pi / 2, pen});
      break;
    case 'O':
      f.rings.push_back({(l + right) / 2, mid, (right - l) / 2, pen});
      break;
    default:
      line(l, t, l, b), line(l, t, right, t), line(l, mid, right - pen, mid), line(l, b, right, b);
      break;
  }
}

// Heavy capitals touching the "E" after them, as bold words stand (the bowl of a "D" runs into
// the "E"'s stem): the two letters make one filled shape. Recognition writes no entity for the
// "E"'s arms, and keeping them alone would cut the core the stem shares with the bowl, so they
// went with the shape, erased with no entity for them (420 and 630 px of the first two pairs). A shape
// holding such strokes of its own beyond every entity now stays whole as pixels.
TEST_F(PiecesNothingDrawsTest, TheArmsOfALetterTouchingAnotherStay) {
  const struct {
    const char* pair;
    double dpi, pen;
    unsigned seed;
    bool wide;  // the pair's core spans more than 64 px: a large shape
  } cases[] = {{"DE", 300, 10.5, 5, false},
               {"DE", 300, 12, 13, true},
               {"OE", 300, 13.5, 5, false},
               {"DE", 200, 8, 1, false}};
  for (const auto& c : cases) {
    const double k = c.dpi / 200, height = 3.6 * c.pen + 6 * k, width = 0.75 * height;
    Figure f;
    AddCapital(c.pair[0], 20.3, 20.4, c.pen, height, f);
    AddCapital(c.pair[1], 20.3 + width + 0.37 * k, 20.4, c.pen, height, f);
    const BitPicture page = RaggedEdges(Render(f, int(2 * width + 50), int(height + 45)), c.seed);
    const Erasure e = ConvertAndErase(page, c.dpi, CommandSettings());
    const std::string what = std::string(c.pair) + " pen " + std::to_string(c.pen) + " at " +
                             std::to_string(int(c.dpi)) + " dpi";
    // Where the pair stays whole as pixels, no entity is left to write.
    EXPECT_TRUE(e.conversion.answer == 0 || e.conversion.answer == kR2vNothing) << what;
    EXPECT_EQ(erased_far::ErasedFarFromEntities(page, e, 1.5, false), 0) << what;
    // Recognition hands out no stroke lying mostly on a large shape left whole.
    if (c.wide) {
      EXPECT_EQ(OverInkThatStays(page, e), "") << what;
    }
  }
}

}  // namespace

}  // namespace r2vtool_pieces_nothing_draws_test

namespace r2vtool_pieces_nothing_draws_test {

namespace {

// A heavy "D" touching the "E" after it in a word of the generated bold lettering (pen 6 at
// 300 dpi): recognition writes the "D"'s bowl and the "E"'s stem as one slanting stroke where
// they meet, and nothing for the "E"'s arms. The stem's top, beyond every body, went with the
// shape where keeping it would cut the core it shares with the bowl (43 px erased with no entity
// near), though the top arm running on from it stayed. A piece running on into ink that stays
// beyond every shape now leaves its shape whole.
TEST_F(PiecesNothingDrawsTest, ALettersPieceRunningOnIntoInkThatStaysLeavesItsShapeWhole) {
  const BitPicture page = bold_lettering::BoldLettering(300, 13);
  const struct {
    int left, top, width, height;
  } crops[] = {{330, 80, 60, 45}, {300, 75, 120, 55}};
  for (const auto& c : crops) {
    BitPicture crop{std::uint32_t(c.height), std::uint32_t(c.width)};
    for (int y = 0; y < c.height; ++y) {
      for (int x = 0; x < c.width; ++x) crop.set(x, y, page.at(c.left + x, c.top + y));
    }
    const Erasure e = ConvertAndErase(crop, 300, CommandSettings());
    EXPECT_EQ(e.conversion.answer, 0) << c.left << ", " << c.top;
    EXPECT_EQ(erased_far::ErasedFarFromEntities(crop, e, 1.5, true), 0) << c.left << ", " << c.top;
  }
}

}  // namespace

}  // namespace r2vtool_pieces_nothing_draws_test

namespace r2vtool_pieces_nothing_draws_test {

namespace {

// Digits stacked in ruled table columns (200 and 300 dpi, scanned), whose bowls and hooks
// recognition writes as small arcs beside the rules and the next figures. The ragged rim of a
// neighbouring stroke beyond its edge was taken under an arc's body, drawn from its rounded
// centre and ends at a whole-pixel width and so reaching past what the arc stands for: up to 4 px
// a page erased with no entity near (8 on these pages). Such a rim is taken only under an
// entity's body drawn exactly now; a page keeps at most the odd pixel another rule takes.
TEST_F(PiecesNothingDrawsTest, RimsBeyondAnArcAreNotErased) {
  for (const double dpi : {200.0, 300.0}) {
    for (const bool everyRow : {true, false}) {
      for (const bool tight : {false, true}) {
        const unsigned seed = 5 + unsigned(dpi) + everyRow + 2 * tight;
        const table_figures::Table t =
            table_figures::StackedFigures(dpi, 24, 5, everyRow, tight, seed);
        const BitPicture page = RaggedEdges(Render(t.figure, t.columns, t.rows), seed);
        const Erasure e = ConvertAndErase(page, dpi, CommandSettings());
        EXPECT_EQ(e.conversion.answer, 0);
        EXPECT_LE(erased_far::ErasedFarFromEntities(page, e, 1.5, true), 1)
            << dpi << " dpi, rules every " << (everyRow ? "row" : "fifth row")
            << (tight ? ", tight rows" : "");
      }
    }
  }
}

}  // namespace

}  // namespace r2vtool_pieces_nothing_draws_test
