// One ruled table of stacked figures drawn at 200 to 600 dpi (clean, and ragged from 400 dpi), with
// footed and sans-serif "1"s and rules every row or every fifth: the joining passes may bridge the
// white between two rows of a column, but no line runs down the column across the white between
// several rows. Before, the stems of a column stood in one line across many rows wherever a rule
// crossing the column, a pixel or two from the stems' ends, was read as the stems' own ink and the
// white beside it as a scan's cut.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "tests/cr2vlib/cr2vlib_fixture.h"
#include "tests/r2vtool/fidelity_figures.h"
#include "tests/r2vtool/table_figures.h"

namespace r2vtool_stacked_figures_at_resolutions_test {

namespace {

using namespace fidelity;
using StackedFiguresAtResolutionsTest = Cr2vTest;

constexpr int kRows = 12, kColumns = 3;

// The lines inside a cell's figures that cross the white between more than one pair of rows,
// from above the one row's figures to below the next row's top, read from the table's own layout
// (table_figures::StackedFigures, tight rows), listed with the number of rows' white they cross.
std::string LinesAcrossRows(const std::vector<Entity>& entities, double dpi) {
  const double k = dpi / 200, rowPitch = 36 * k, h = 27 * k, w = 12 * k;
  const double pen = 2.5 * k, cell = 140 * k, left = 30 * k, top = 30 * k;
  std::string across;
  for (const Entity& e : entities) {
    if (e.kind != 1) continue;
    const double x0 = std::min(e.v[0], e.v[2]), x1 = std::max(e.v[0], e.v[2]);
    const double y0 = std::min(e.v[1], e.v[3]), y1 = std::max(e.v[1], e.v[3]);
    // Within one cell's figures, clear of its vertical rules.
    const int c = int(std::floor((x0 - left) / cell));
    const double figuresFrom = left + c * cell + 10 * k - pen;
    const double figuresTo = left + c * cell + 10 * k + 4 * w + 15 * k + pen;
    if (c < 0 || c >= kColumns || x0 < figuresFrom || x1 > figuresTo) continue;
    int whites = 0;
    for (int r = 0; r + 1 < kRows; ++r) {
      const double whiteFrom = top + r * rowPitch + (rowPitch + h) / 2 + pen / 2;
      const double whiteTo = top + (r + 1) * rowPitch + (rowPitch - h) / 2 - pen / 2;
      whites += y0 < whiteFrom && y1 > whiteTo;
    }
    if (whites > 1)
      across += " (" + std::to_string(int(e.v[0])) + ", " + std::to_string(int(e.v[1])) + ")-(" +
                std::to_string(int(e.v[2])) + ", " + std::to_string(int(e.v[3])) + ") across " +
                std::to_string(whites) + (e.flags & 16 ? ", styled;" : ";");
  }
  return across;
}

TEST_F(StackedFiguresAtResolutionsTest, NoLineRunsDownAColumnAcrossRows) {
  const RunOptions options = CommandSettings();
  const struct {
    double dpi;
    bool ragged;
  } kScans[] = {{200, false}, {300, false}, {400, false}, {400, true}, {600, false}, {600, true}};
  for (const auto& scan : kScans) {
    for (const table_figures::One one : {table_figures::One::kFooted, table_figures::One::kSans}) {
      for (const bool everyRow : {true, false}) {
        const unsigned seed = 3 + unsigned(scan.dpi) + everyRow + 2 * scan.ragged;
        const table_figures::Table t =
            table_figures::StackedFigures(scan.dpi, kRows, kColumns, everyRow, true, seed, one);
        const BitPicture clean = Render(t.figure, t.columns, t.rows);
        const Conversion c =
            Convert(scan.ragged ? RaggedEdges(clean, seed) : clean, scan.dpi, options);
        ASSERT_EQ(c.answer, 0);
        // The figures are written: at least a line for each.
        EXPECT_GE(c.count(1), kRows * kColumns * 4);
        EXPECT_EQ(LinesAcrossRows(c.entities, scan.dpi), "")
            << scan.dpi << " dpi, " << (one == table_figures::One::kSans ? "sans-serif" : "footed")
            << " ones, rules " << (everyRow ? "every row" : "every fifth row")
            << (scan.ragged ? ", ragged" : ", clean");
      }
    }
  }
}

}  // namespace

}  // namespace r2vtool_stacked_figures_at_resolutions_test
