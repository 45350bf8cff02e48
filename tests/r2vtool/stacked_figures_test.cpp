// Figures stacked in the columns of a ruled table, converted with alignments and line styles on
// as the conversion command converts everything: the stems of the leading "1"s stand one above
// the other, a few pixels of white apart, and the joining passes may bridge each such gap. Before,
// they were joined into lines (most with a line style, as dashes) running up to 770 px down the
// column across the white between the rows. A line runs over no more white than the joining
// passes may bridge; a dashed line and a rule broken twice are still joined.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <tuple>

#include "tests/cr2vlib/cr2vlib_fixture.h"
#include "tests/r2vtool/fidelity_figures.h"
#include "tests/r2vtool/table_figures.h"

namespace r2vtool_stacked_figures_test {

namespace {

using namespace fidelity;
using StackedFiguresTest = Cr2vTest;

// Pixels of the entity's centre-line over white paper (beyond half its pen and a pixel from every
// black pixel) in stretches longer than a scan's cut of 4 px.
double WhiteBeyondCuts(const Entity& e, const BitPicture& page) {
  if (e.kind != 1) return 0;
  const std::vector<double>& v = e.v;
  const double reach = v[4] / 2 + 1, length = std::hypot(v[2] - v[0], v[3] - v[1]);
  auto inked = [&](double px, double py) {
    for (int y = int(std::floor(py - reach)); y <= int(std::ceil(py + reach)); ++y) {
      for (int x = int(std::floor(px - reach)); x <= int(std::ceil(px + reach)); ++x) {
        if (x >= 0 && y >= 0 && x < int(page.columns) && y < int(page.rows) && page.at(x, y) &&
            std::hypot(x + 0.5 - px, y + 0.5 - py) <= reach)
          return true;
      }
    }
    return false;
  };
  const int steps = std::max(1, int(std::ceil(length * 2)));
  double total = 0, run = 0;
  for (int i = 0; i <= steps; ++i) {
    const double t = double(i) / steps;
    const bool ink = inked(v[0] + (v[2] - v[0]) * t, v[1] + (v[3] - v[1]) * t);
    if (!ink) run += i > 0 ? length / steps : 0;
    if ((ink || i == steps) && run > 4) total += run;
    if (ink) run = 0;
  }
  return total;
}

// Every line over more white than the gap limit, listed.
std::string LinesOverWhite(const BitPicture& page, double dpi, const RunOptions& options) {
  const Conversion c = Convert(page, dpi, options);
  EXPECT_EQ(c.answer, 0);
  std::string over;
  for (const Entity& e : c.entities) {
    const double white = WhiteBeyondCuts(e, page);
    if (white > options.gapLimit)
      over += " (" + std::to_string(e.v[0]) + ", " + std::to_string(e.v[1]) + ")-(" +
              std::to_string(e.v[2]) + ", " + std::to_string(e.v[3]) + ") " +
              std::to_string(white) + " px over white" + (e.flags & 16 ? " styled;" : ";");
  }
  return over;
}

TEST_F(StackedFiguresTest, StemsOfStackedFiguresAreNotJoinedAcrossRows) {
  const RunOptions options = CommandSettings();
  for (const double dpi : {200.0, 300.0}) {
    for (const bool everyRow : {true, false}) {
      const unsigned seed = 7 + unsigned(dpi) + everyRow;
      const table_figures::Table t =
          table_figures::StackedFigures(dpi, 24, 5, everyRow, true, seed);
      const BitPicture page = RaggedEdges(Render(t.figure, t.columns, t.rows), seed);
      EXPECT_EQ(LinesOverWhite(page, dpi, options), "")
          << dpi << " dpi, rules " << (everyRow ? "every row" : "every fifth row");
    }
  }
}

// Where a stem's flag and foot are joined into other lines than the column's, the junctions
// do not show them meeting the stems; the stems still stand beside their flags and feet on the
// page, and are no dashes of a dashed line running down the column.
TEST_F(StackedFiguresTest, StemsWithFlagsAndFeetAreNoDashes) {
  const RunOptions options = CommandSettings();
  for (const auto& [dpi, everyRow, seed] :
       {std::tuple{200.0, true, 206u}, std::tuple{200.0, false, 205u},
        std::tuple{300.0, true, 306u}, std::tuple{300.0, false, 305u}}) {
    const table_figures::Table t = table_figures::StackedFigures(dpi, 24, 5, everyRow, false, seed);
    const BitPicture page = RaggedEdges(Render(t.figure, t.columns, t.rows), seed);
    EXPECT_EQ(LinesOverWhite(page, dpi, options), "")
        << dpi << " dpi, rules " << (everyRow ? "every row" : "every fifth row");
  }
}

// What the joining is for stays: lone dashes of one length at one spacing come out with a line
// style, and a rule broken twice by gaps that add up to less than the gap limit comes out as one
// line.
TEST_F(StackedFiguresTest, DashedLinesAndBrokenRulesAreStillJoined) {
  const RunOptions options = CommandSettings();
  Figure dashed;
  for (double x = 20; x + 24 < 480; x += 34) dashed.strokes.push_back({x, 30, x + 24, 30, 2.5});
  const Conversion d = Convert(Render(dashed, 500, 60), 200, options);
  ASSERT_EQ(d.answer, 0);
  int styled = 0;
  for (const Entity& e : d.entities) styled += e.kind == 1 && (e.flags & 16) != 0;
  EXPECT_GE(styled, 1);

  Figure broken;
  broken.strokes.push_back({20, 30, 160, 30, 2.5});
  broken.strokes.push_back({172, 30, 320, 30, 2.5});
  broken.strokes.push_back({332, 30, 480, 30, 2.5});
  const Conversion b = Convert(Render(broken, 500, 60), 200, options);
  ASSERT_EQ(b.answer, 0);
  ASSERT_EQ(b.count(1), 1);
  EXPECT_GT(std::hypot(b.entities[0].v[2] - b.entities[0].v[0], b.entities[0].v[3] - b.entities[0].v[1]),
            450);
}

}  // namespace

}  // namespace r2vtool_stacked_figures_test
