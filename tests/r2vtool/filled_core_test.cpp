// The test of whether a pixel lies in a filled core (ink a filled core's depth or more from white
// paper) reads a tile's words where the square about the pixel fits in one tile and row by row
// where it straddles tiles (two of them, or more at a fine scan's depth): both must agree with the square read pixel by pixel, at tile borders, at the
// picture's edges and over tiles held as wholly black. So must the step a walk over a core takes
// from one core pixel to the next, reading only the square's new row and column.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <random>
#include <set>
#include <utility>
#include <vector>

#include "raster/draw/rectangle_fill.h"
#include "raster/picture/pixel_access.h"
#include "raster/r2vtool/large_filled_shapes.h"
#include "raster/rastedit/filled_shapes_whole.h"
#include "tests/r2vtool/pen_strokes_sheet.h"

namespace r2vtool_filled_core_test {

namespace {

bool CoreByPixels(const TPicture* p, int x, int y, int depth) {
  const int reach = depth - 1;
  for (int dy = -reach; dy <= reach; ++dy) {
    for (int dx = -reach; dx <= reach; ++dx) {
      const int px = x + dx, py = y + dy;
      if (px < 0 || py < 0 || std::uint32_t(px) >= p->columns || std::uint32_t(py) >= p->rows) return false;
      if (!PixelIsBlackTPicture(p, std::uint32_t(px), std::uint32_t(py))) return false;
    }
  }
  return true;
}

// A pin-hole read plainly: the white pixel's whole 4-connected white, gathered pixel by pixel
// (up to the first pixel beyond a pin-hole's size), none of it on the picture's edge.
bool PinHoleByFlood(const TPicture* p, int x, int y) {
  std::set<std::pair<int, int>> white{{x, y}};
  std::vector<std::pair<int, int>> open(1, {x, y});
  bool onEdge = false;
  while (!open.empty() && white.size() <= kPinHolePixels) {
    const std::pair<int, int> at = open.back();
    open.pop_back();
    onEdge = onEdge || at.first == 0 || at.second == 0 || at.first + 1 == int(p->columns) ||
             at.second + 1 == int(p->rows);
    for (const auto& [dx, dy] : {std::pair(-1, 0), std::pair(1, 0), std::pair(0, -1), std::pair(0, 1)}) {
      const int nx = at.first + dx, ny = at.second + dy;
      if (nx < 0 || ny < 0 || nx >= int(p->columns) || ny >= int(p->rows)) continue;
      if (!PixelIsBlackTPicture(p, std::uint32_t(nx), std::uint32_t(ny)) && white.insert({nx, ny}).second)
        open.emplace_back(nx, ny);
    }
  }
  return !onEdge && white.size() <= kPinHolePixels;
}

// A core with its pin-holes filled read plainly: every pixel of the square ink or in a pin-hole.
bool CoreHolesFilledByPixels(const TPicture* p, int x, int y, int depth) {
  const int reach = depth - 1;
  if (x < reach || y < reach || std::uint32_t(x + reach) >= p->columns || std::uint32_t(y + reach) >= p->rows)
    return false;
  for (int sy = y - reach; sy <= y + reach; ++sy) {
    for (int sx = x - reach; sx <= x + reach; ++sx) {
      if (!PixelIsBlackTPicture(p, std::uint32_t(sx), std::uint32_t(sy)) && !PinHoleByFlood(p, sx, sy)) return false;
    }
  }
  return true;
}

// A sheet of `inches` at dpi holding random lines, arcs and circles of pens from a hairline to
// three times the thick pen, with white specks of 1 to 16 pixels punched in (pin-holes, and
// white too large for one) and, when ragged, pixels flipped along the strokes' edges.
TPicture* RandomSheet(std::mt19937& random, double dpi, double inches, bool ragged) {
  using namespace pen_strokes_sheet;
  TPicture* sheet = BlankSheet(dpi, inches);
  if (sheet == nullptr) return nullptr;
  const std::uint32_t side = sheet->columns;
  std::uniform_real_distribution<double> at(-0.1 * side, 1.1 * side), turn(0, 2 * std::numbers::pi);
  std::uniform_real_distribution<double> pen(0.1 * kMillimetre * dpi, 1.8 * kMillimetre * dpi);
  std::uniform_real_distribution<double> span(0.05 * dpi, 0.6 * dpi);
  for (int i = 0; i < 14; ++i) {
    const double cx = at(random), cy = at(random), length = span(random), a = turn(random);
    const auto kind = Stroke(int(random() % 3) + 1);
    const double size = kind == Stroke::kLine ? length : kind == Stroke::kArc ? length / 2 : length / 3;
    if (!DrawStroke(sheet, kind, cx, cy, size, a, turn(random) / 2 + 0.2, pen(random))) return nullptr;
  }
  // Blocks up to 4 x 4 and bars a pixel wide up to 10 long: runs either side of a pin-hole's size.
  std::uniform_int_distribution<std::uint32_t> anywhere(0, side - 1), extent(0, 3), bar(0, 9);
  for (int i = 0; i < int(side); ++i) {
    const std::uint32_t x = anywhere(random), y = anywhere(random);
    std::uint32_t across = extent(random), down = extent(random);
    if (i % 3 == 0) (i % 2 == 0 ? across : down) = bar(random), (i % 2 == 0 ? down : across) = 0;
    FillRectangleTPicture(sheet, x, y, std::min(side - 1, x + across), std::min(side - 1, y + down), 0);
  }
  if (ragged) Ragged(sheet, random, int(8 * side));
  return sheet;
}

}  // namespace

// The pin-hole reading tells most paper from a short run of white along its row or column before
// following the white: it answers as following every white pixel does, for every pixel of
// random sheets of real pens at 150 to 600 dpi, clean and ragged, with white specks of every
// size about a pin-hole's.
TEST(FilledCore, HolesFilledAgreesWithFollowingEveryWhitePixel) {
  std::vector<std::pair<int, int>> hole;
  pen_strokes_sheet::ForEachSheet(104729, [&](std::mt19937& random, double dpi, bool ragged) {
    TPicture* sheet = RandomSheet(random, dpi, 0.4, ragged);
    ASSERT_NE(sheet, nullptr);
    const int depth = DrawingMeasuresOf(sheet).filledDepth;
    int cores = 0, holes = 0;
    for (int y = 0; y < int(sheet->rows); ++y) {
      for (int x = 0; x < int(sheet->columns); ++x) {
        if (!PixelIsBlackTPicture(sheet, std::uint32_t(x), std::uint32_t(y))) {
          const bool expected = PinHoleByFlood(sheet, x, y);
          holes += expected;
          ASSERT_EQ(r2vInPinHole(sheet, x, y, hole), expected) << "white at " << x << ", " << y;
        }
        const bool expected = CoreHolesFilledByPixels(sheet, x, y, depth);
        cores += expected && !r2vInFilledCore(sheet, x, y, depth);
        ASSERT_EQ(r2vInCoreHolesFilled(sheet, x, y, depth, hole), expected) << "at " << x << ", " << y;
      }
    }
    // Pin-holes were met, and cores that only their filling makes.
    EXPECT_GT(holes, 0);
    EXPECT_GT(cores, 0);
    FreeTPicture(sheet);
  });
}

// A walk over a core asks of each step from a core pixel with only the row and the column of the
// square beyond the last one read: it answers as the whole square read plainly does, for every
// step out of every core pixel of random sheets of real pens at 150 to 600 dpi, clean and ragged,
// at their edges too.
TEST(FilledCore, StepFromACoreAgreesWithTheWholeSquare) {
  std::vector<std::pair<int, int>> hole;
  pen_strokes_sheet::ForEachSheet(7919, [&](std::mt19937& random, double dpi, bool ragged) {
    TPicture* sheet = RandomSheet(random, dpi, 0.4, ragged);
    ASSERT_NE(sheet, nullptr);
    const int depth = DrawingMeasuresOf(sheet).filledDepth, columns = int(sheet->columns), rows = int(sheet->rows);
    std::vector<char> core(std::size_t(columns * rows));
    for (int y = 0; y < rows; ++y) {
      for (int x = 0; x < columns; ++x) core[std::size_t(y * columns + x)] = CoreHolesFilledByPixels(sheet, x, y, depth);
    }
    int inside = 0, beyond = 0;
    for (int y = 0; y < rows; ++y) {
      for (int x = 0; x < columns; ++x) {
        if (!core[std::size_t(y * columns + x)]) continue;
        for (int ny = y - 1; ny <= y + 1; ++ny) {
          for (int nx = x - 1; nx <= x + 1; ++nx) {
            const bool expected =
                nx >= 0 && ny >= 0 && nx < columns && ny < rows && core[std::size_t(ny * columns + nx)];
            inside += expected, beyond += !expected;
            ASSERT_EQ(r2vBesideCoreInCore(sheet, nx, ny, x, y, depth, hole), expected)
                << "at " << nx << ", " << ny << " from " << x << ", " << y;
          }
        }
      }
    }
    // Steps within cores and out of them were both taken.
    EXPECT_GT(inside, 0);
    EXPECT_GT(beyond, 0);
    FreeTPicture(sheet);
  });
}

TEST(FilledCore, AgreesWithThePixelsOfItsSquare) {
  // 110 columns and 100 rows: neither a whole number of tiles.
  TPicture* picture = AllocTPicture(100, 110);
  ASSERT_NE(picture, nullptr);
  struct Fill {
    std::uint32_t c1, r1, c2, r2;
    int colour;
  };
  const Fill fills[] = {
      {0, 0, 109, 99, 1},    // ink to every edge; the middle tiles become wholly black
      {31, 40, 31, 40, 0},   // pin-holes on a tile's last column,
      {64, 63, 64, 63, 0},   // first column and last row,
      {80, 10, 80, 10, 0},   // and inside a tile
      {10, 75, 16, 75, 0},   // a white row across the left tile border
      {45, 80, 52, 99, 0},   // a gap leaving a bar 7 px wide beside it, then one 6 px wide
      {59, 80, 59, 99, 0},
  };
  for (const Fill& f : fills) ASSERT_EQ(FillRectangleTPicture(picture, f.c1, f.r1, f.c2, f.r2, f.colour), 1);
  // The depths at 300 and 600 dpi, and one whose square spans more than a tile.
  for (const int depth : {4, 8, 20}) {
    int cores = 0;
    for (int y = -2; y < 102; ++y) {
      for (int x = -2; x < 112; ++x) {
        const bool expected = CoreByPixels(picture, x, y, depth);
        cores += expected;
        ASSERT_EQ(r2vInFilledCore(picture, x, y, depth), expected) << "at " << x << ", " << y << ", depth " << depth;
      }
    }
    EXPECT_GT(cores, 0) << "depth " << depth;
  }
  FreeTPicture(picture);
}

// A filled core is stated in the drawing's pens: a stroke of the thick pen holds one along its
// middle at every resolution, and a staff line (1/75 in) or a stroke two pixels thinner than the
// thick pen holds none, however finely the sheet is scanned.
TEST(FilledCore, AThickPensStrokeHoldsOneAndAStaffLineNoneAtEveryResolution) {
  for (const double dpi : {200.0, 300.0, 400.0, 450.0, 600.0, 800.0, 1200.0}) {
    const auto holdsCore = [&](int width) {
      TPicture* picture = AllocTPicture(std::uint32_t(width + 20), 200);
      if (picture == nullptr) return false;
      picture->rowDpi = picture->columnDpi = float(dpi);
      FillRectangleTPicture(picture, 10, 10, 189, std::uint32_t(9 + width), 1);
      bool any = false;
      for (int y = 0; y < width + 20 && !any; ++y) any = r2vInFilledCore(picture, 100, y);
      FreeTPicture(picture);
      return any;
    };
    TPicture* scan = AllocTPicture(1, 1);
    ASSERT_NE(scan, nullptr);
    scan->rowDpi = scan->columnDpi = float(dpi);
    const double thickPen = DrawingMeasuresOf(scan).thickPen;
    FreeTPicture(scan);
    EXPECT_TRUE(holdsCore(int(std::ceil(thickPen)))) << dpi << " dpi";
    EXPECT_FALSE(holdsCore(int(std::floor(thickPen)) - 2)) << dpi << " dpi";
    EXPECT_FALSE(holdsCore(int(std::lround(dpi / 75)))) << dpi << " dpi";
  }
}

}  // namespace r2vtool_filled_core_test
