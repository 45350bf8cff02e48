// The halftone areas found band by band, run by run, are those a plain count finds: every piece of
// ink (joined at corners too) and of paper (side by side only) followed pixel by pixel over the
// whole page, the tiny ones counted in the cell of their box's middle, each cell's window of 5 x 5
// cells summed cell by cell, and the photograph's dark tones grown from its mid-tones. On sheets of
// random strokes drawn in inches with real pens, dithered patches of every tone and a solid patch,
// at 150 to 600 dpi, clean and ragged.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <random>
#include <vector>

#include "raster/r2vtool/halftone_areas.h"
#include "raster/rastedit/rast_images.h"
#include "tests/cr2vlib/cr2vlib_fixture.h"
#include "tests/r2vtool/dithered_photos.h"
#include "tests/r2vtool/fidelity_figures.h"

namespace r2vtool_halftone_areas_plain_test {

namespace {

using namespace fidelity;
using HalftoneAreasPlainTest = Cr2vTest;

constexpr double kMillimetre = 1 / 25.4;
constexpr double kSheet[2] = {1.6, 1.2};  // inches

// A sheet at dpi: random strokes of pens 0.1 to 1 mm and a few dots, patches of an ordered
// dither whose tone runs from light to dark across them, one of scattered random dots and one of
// solid ink with a few holes; ragged as a scan where asked.
BitPicture RandomSheet(std::mt19937& random, double dpi, bool ragged) {
  const int columns = int(kSheet[0] * dpi), rows = int(kSheet[1] * dpi);
  std::uniform_real_distribution<double> x(0, columns), y(0, rows);
  std::uniform_real_distribution<double> pen(0.1 * kMillimetre, 1.0 * kMillimetre);
  std::uniform_real_distribution<double> span(0.05 * dpi, 0.8 * dpi);
  std::uniform_real_distribution<double> turn(0, 2 * std::numbers::pi);
  Figure f;
  for (int k = 0; k < 25; ++k) {
    const double x0 = x(random), y0 = y(random), l = span(random);
    const int kind = int(random() % 3);
    const double a = kind == 0 ? 0 : kind == 1 ? std::numbers::pi / 2 : turn(random);
    f.strokes.push_back({x0, y0, x0 + l * std::cos(a), y0 + l * std::sin(a), pen(random) * dpi});
  }
  for (int k = 0; k < 6; ++k) f.discs.push_back({x(random), y(random), pen(random) * dpi});
  BitPicture page = Render(f, columns, rows);
  std::uniform_real_distribution<double> unit(0, 1);
  const int side = int(0.4 * dpi);
  for (int patch = 0; patch < 3; ++patch) {
    const int left = int(x(random)), top = int(y(random));
    for (int py = top; py < std::min(rows, top + side); ++py) {
      for (int px = left; px < std::min(columns, left + side); ++px) {
        const double tone = double(px - left) / side;
        const bool black = patch == 0   ? dithered_photos::Bayer(px, py) < tone * 64
                           : patch == 1 ? unit(random) < 0.3
                                        : unit(random) < 0.97;
        page.set(std::uint32_t(px), std::uint32_t(py), black ? 1 : 0);
      }
    }
  }
  return ragged ? RaggedEdges(page, unsigned(random())) : page;
}

// The halftone cells of the page counted the plain way.
std::vector<char> PlainHalftoneCells(const BitPicture& page, double dpi, int& cellColumns,
                                     int& cellRows) {
  const int columns = int(page.columns), rows = int(page.rows);
  const int cell = std::max(2, int(std::lround(dpi / 12.5)));
  const int tiny = std::max(3, int(std::lround(0.01 * dpi)));
  const bool ragged = dpi / 300 > 1;
  const double pixelsPerPiece = std::max(60.0, 60.0 / (300.0 * 300.0) * dpi * dpi);
  cellColumns = (columns + cell - 1) / cell, cellRows = (rows + cell - 1) / cell;
  std::vector<long> pieces(std::size_t(cellColumns * cellRows), 0), black(pieces.size(), 0);
  std::vector<char> followed(std::size_t(columns) * std::size_t(rows), 0);
  std::vector<std::pair<int, int>> stack;
  for (int y0 = 0; y0 < rows; ++y0) {
    for (int x0 = 0; x0 < columns; ++x0) {
      const int colour = page.at(std::uint32_t(x0), std::uint32_t(y0));
      black[std::size_t(y0 / cell * cellColumns + x0 / cell)] += colour;
      if (followed[std::size_t(y0) * std::size_t(columns) + std::size_t(x0)] != 0) continue;
      int left = x0, right = x0, top = y0, bottom = y0;
      stack.assign(1, {x0, y0});
      followed[std::size_t(y0) * std::size_t(columns) + std::size_t(x0)] = 1;
      while (!stack.empty()) {
        const auto [x, y] = stack.back();
        stack.pop_back();
        left = std::min(left, x), right = std::max(right, x);
        top = std::min(top, y), bottom = std::max(bottom, y);
        for (int dy = -1; dy <= 1; ++dy) {
          for (int dx = -1; dx <= 1; ++dx) {
            if (colour == 0 && dx != 0 && dy != 0) continue;
            const int nx = x + dx, ny = y + dy;
            if (nx < 0 || ny < 0 || nx >= columns || ny >= rows) continue;
            char& seen = followed[std::size_t(ny) * std::size_t(columns) + std::size_t(nx)];
            if (seen != 0 || page.at(std::uint32_t(nx), std::uint32_t(ny)) != colour) continue;
            seen = 1;
            stack.push_back({nx, ny});
          }
        }
      }
      if (right - left >= tiny || bottom - top >= tiny) continue;
      if (ragged && right == left && bottom == top) continue;
      ++pieces[std::size_t((top + bottom) / 2 / cell * cellColumns + (left + right) / 2 / cell)];
    }
  }
  std::vector<char> halftone(pieces.size(), 0);
  for (int cy = 0; cy < cellRows; ++cy) {
    for (int cx = 0; cx < cellColumns; ++cx) {
      long inWindow = 0, cells = 0;
      for (int wy = std::max(0, cy - 2); wy <= std::min(cellRows - 1, cy + 2); ++wy) {
        for (int wx = std::max(0, cx - 2); wx <= std::min(cellColumns - 1, cx + 2); ++wx) {
          inWindow += pieces[std::size_t(wy * cellColumns + wx)];
          ++cells;
        }
      }
      halftone[std::size_t(cy * cellColumns + cx)] =
          double(inWindow) * pixelsPerPiece > double(cells * cell * cell);
    }
  }
  // Cells mostly of ink beside halftone cells join them, until none is left to join.
  for (bool grew = true; grew;) {
    grew = false;
    for (int cy = 0; cy < cellRows; ++cy) {
      for (int cx = 0; cx < cellColumns; ++cx) {
        const std::size_t i = std::size_t(cy * cellColumns + cx);
        if (halftone[i] != 0 || 2 * black[i] < long(cell) * cell) continue;
        const bool beside = (cx > 0 && halftone[i - 1] != 0) ||
                            (cx + 1 < cellColumns && halftone[i + 1] != 0) ||
                            (cy > 0 && halftone[i - std::size_t(cellColumns)] != 0) ||
                            (cy + 1 < cellRows && halftone[i + std::size_t(cellColumns)] != 0);
        if (beside) halftone[i] = 1, grew = true;
      }
    }
  }
  return halftone;
}

TEST_F(HalftoneAreasPlainTest, AreasFoundAsAPlainCountFindsThem) {
  long halftoneCells = 0, otherCells = 0;
  for (const double dpi : {150.0, 200.0, 300.0, 450.0, 600.0}) {
    for (const bool ragged : {false, true}) {
      for (const unsigned seed : {1u, 2u}) {
        SCOPED_TRACE(testing::Message() << dpi << " dpi, " << (ragged ? "ragged" : "clean")
                                        << ", seed " << seed);
        std::mt19937 random(seed * 104729 + unsigned(dpi) + (ragged ? 31 : 0));
        const BitPicture page = RandomSheet(random, dpi, ragged);
        TPicture* picture = MakePicture(page);
        rastSetImageDPI(picture, dpi, dpi);
        const HalftoneAreas areas = r2vFindHalftoneAreas(picture);
        FreeTPicture(picture);
        int columns = 0, rows = 0;
        const std::vector<char> plain = PlainHalftoneCells(page, dpi, columns, rows);
        ASSERT_EQ(areas.columns, columns);
        ASSERT_EQ(areas.rows, rows);
        ASSERT_EQ(areas.halftone.size(), plain.size());
        for (std::size_t i = 0; i < plain.size(); ++i) {
          EXPECT_EQ(areas.halftone[i] != 0, plain[i] != 0)
              << "cell " << i % std::size_t(columns) << ", " << i / std::size_t(columns);
          (plain[i] != 0 ? halftoneCells : otherCells) += 1;
        }
      }
    }
  }
  // The sheets hold both.
  EXPECT_GT(halftoneCells, 100);
  EXPECT_GT(otherCells, 1000);
}

}  // namespace

}  // namespace r2vtool_halftone_areas_plain_test
