// Strokes a scan draws once come out once: no two entities stand for one stroke (two lines
// running within each other's pen over more than 20 px, or one lying inside the other's body).
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <utility>

#include "tests/cr2vlib/cr2vlib_fixture.h"
#include "tests/r2vtool/dense_thin_waves.h"
#include "tests/r2vtool/fidelity_figures.h"
#include "tests/r2vtool/table_figures.h"
#include "tests/r2vtool/written_twice.h"

namespace r2vtool_written_twice_test {

namespace {

using namespace fidelity;
using WrittenTwiceTest = Cr2vTest;

// Letters of a typed page at 300 dpi. The stem of this b came out whole and again from its top
// as far as its bowl, the second line inside the first.
constexpr const char* kStemInsideStem[] = {
      "..............................",
      "..............................",
      "............###...............",
      "..........#####...............",
      "##........#####...............",
      "####.....#######..............",
      "#####.....#####...............",
      "#####.....######..............",
      "#####......#####..............",
      ".####......#####..............",
      ".####......#####..............",
      "..###......#####..............",
      "...#.......#####..............",
      "...........#####..............",
      "...........#####..............",
      "...........#####..######......",
      "...........###############....",
      "#..........################...",
      "###........#######..#######...",
      "####.......#####......######..",
      "#####......#####.......#####..",
      "#####......#####.......#####..",
      "######.....#####.......#####..",
      "#######....#####.......#####..",
      ".######....#####.......#####..",
      ".######....#####.......#####..",
      ".######....#####.......#####..",
      "..#####....#####.......#####..",
      ".#####.....#####.......#####..",
      ".#####.....#####.......#####..",
      "#####......#####.......######.",
      "####......#######......#######",
      "###.......########....########",
      "##.......#########....########",
      ".........####.####....########",
      ".............................."};

// The stem of this serifed k came out twice, joined once through each pair of serifs: the two
// joinings shared the stem's pieces and parted at both ends.
constexpr const char* kStemJoinedTwice[] = {
      "##......##...............####.........##",
      "........................................",
      "........................................",
      "........................................",
      "........................................",
      "........................................",
      "........................................",
      "........................................",
      "........................................",
      "........................................",
      "........................................",
      "........................................",
      "........................................",
      "..................#.....................",
      "...#####........####....................",
      "..#######.....######....................",
      ".#######......#######...................",
      "..######......######....................",
      "...#####.......######...................",
      "...#####........#####...................",
      "...#####........#####...................",
      "...#####.......######...................",
      "...#####.......######...................",
      "...#####........####....................",
      "...######.......#####...................",
      "...#####........#####...................",
      "...#####........#####....########.......",
      "...#####........#####....########.......",
      "...#####........####.....########.......",
      "...#####.......#####.....#######.......#",
      "...#####........#####...######........##",
      "...######.......#####..#####..........##",
      "...######.......####..#####..........###",
      "...######.......##########...........###",
      "...#####........#########............###",
      "...#####........##########...........###",
      "...#####........###########..........###",
      "...#####........#####.######.........###",
      "...#####........#####..######........###",
      "...#####........#####...#####........###",
      "...#####........#####....######.......##",
      "...#####........#####.....######.......#",
      "...######......######.....########.....#",
      "..########.....#######....#########.....",
      ".#########....#########..##########.....",
      ".########.....########...##########.....",
      "........................................",
      "........................................",
      "........................................",
      "........................................",
      "........................................",
      "........................................",
      "........................................",
      "........................................",
      "........................................",
      "........................................",
      "........................................",
      "........................................",
      "........................................",
      "........................................"};

// The pairs written twice in the page's conversion, a line each.
std::string TwiceIn(const BitPicture& page, double dpi) {
  const Conversion c = Convert(page, dpi, CommandSettings());
  if (c.answer != 0) return "the conversion failed";
  std::string twice;
  for (const written_twice::TwicePair& p : written_twice::WrittenTwice(c.entities))
    twice += written_twice::Describe(c.entities, p) + "\n";
  return twice;
}

TEST_F(WrittenTwiceTest, TheStemsOfTypedLettersComeOutOnce) {
  for (const auto& [name, page] : {std::pair{"b", FromRows(kStemInsideStem)},
                                   std::pair{"k", FromRows(kStemJoinedTwice)}})
    EXPECT_EQ(TwiceIn(page, 300), "") << name;
}

// A ruled table of stacked figures, a rule under every row, scanned at 100 to 200 dpi: the
// column rules and the leading "1"s were joined across the rows over the same stems more than
// once, the joined lines a pixel apart on one stroke's ink.
TEST_F(WrittenTwiceTest, RuledColumnsOfStackedFiguresComeOutOnceAtEveryResolution) {
  for (const double dpi : {100.0, 150.0, 200.0}) {
    for (const bool tight : {false, true}) {
      const unsigned seed = 8 + 2 * tight;
      const table_figures::Table t = table_figures::StackedFigures(dpi, 24, 5, true, tight, seed);
      EXPECT_EQ(TwiceIn(RaggedEdges(Render(t.figure, t.columns, t.rows), seed), dpi), "")
          << dpi << " dpi, tight " << tight;
    }
  }
}

// A dense wave of a thin pen (1.5 px at 300 dpi, 2 px of white between its flanks, 30 px high)
// drawn at 300 and 450 dpi: a flank was written as a line and again under the end of the arc
// over the next crest.
TEST_F(WrittenTwiceTest, TheFlanksOfADenseThinWaveComeOutOnceAtTwoResolutions) {
  constexpr double kPen = 1.5, kWhite = 2, kHeight = 30, kLength = 400;
  Figure wave;
  const double period = 2 * (kPen + kWhite);
  double px = 20, py = 60;
  for (double t = 0.25; t <= kLength; t += 0.25) {
    const double x = 20 + t, y = 60 + kHeight * std::sin(2 * std::numbers::pi * t / period) / 2;
    wave.strokes.push_back({px, py, x, y, kPen});
    px = x, py = y;
  }
  for (const double scale : {1.0, 1.5}) {
    const BitPicture page = RaggedEdges(
        Render(ScaledFigure(wave, scale), int((kLength + 40) * scale), int(120 * scale)), 1);
    EXPECT_EQ(TwiceIn(page, 300 * scale), "") << 300 * scale << " dpi";
  }
}

// Twelve dense waves of 0.1 to 0.17 mm pens (1 to 2 px at 300 dpi) whose sides lie 2 to 6 px
// apart at 300 dpi, 10 to 60 px high, as a report's plot of noisy signals draws them, at 150 to
// 600 dpi, clean and ragged. A chord of a side followed from its crest, where the two sides
// merge, ran down the other side and was written there as an arc beside that side's own line (3
// and 4 such pairs on the ragged pages at 300 and 450 dpi, 2 at 600), and recognition's rungs
// across the wedge below a crest where two sides of a 3 px pen merge lay inside one side but for
// their last pixel (3 at 600 dpi).
TEST_F(WrittenTwiceTest, DenseThinWavesComeOutOnceFrom150To600Dpi) {
  const Figure waves = dense_thin_waves::Waves();
  for (const double scale : {0.5, 1.0, 1.5, 2.0}) {
    const BitPicture clean =
        Render(ScaledFigure(waves, scale), int(dense_thin_waves::kColumns * scale),
               int(dense_thin_waves::kRows * scale));
    for (const unsigned seed : {0u, 1u}) {
      EXPECT_EQ(TwiceIn(seed == 0 ? clean : RaggedEdges(clean, seed), 300 * scale), "")
          << 300 * scale << " dpi, " << (seed == 0 ? "clean" : "ragged");
    }
  }
}

}  // namespace

}  // namespace r2vtool_written_twice_test
