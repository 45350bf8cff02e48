// The small pieces of ink, followed a row's run at a time and a large one only until it is known
// to be large, are what labelling every pixel's 8-connected piece gives: asked at the ink of
// random sheets (glyph-sized blots and long strokes of real pens, drawn in inches at 150 to 600
// dpi, clean and ragged) in random order, each piece answers once, whole, when it spans no more
// than the largest shape, and never when it spans more.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <numbers>
#include <random>
#include <utility>
#include <vector>

#include "raster/picture/pixel_access.h"
#include "raster/r2vtool/letter_pieces.h"
#include "tests/r2vtool/pen_strokes_sheet.h"

namespace r2vtool_letter_pieces_test {

namespace {

// A sheet of `inches` at dpi: short strokes and dots a letter's size, rings about the largest
// shape's size, and long lines joining some of them, of pens from a hairline to twice the thick
// pen; when ragged, pixels flipped along the edges.
TPicture* RandomSheet(std::mt19937& random, double dpi, double inches, bool ragged) {
  using namespace pen_strokes_sheet;
  TPicture* sheet = BlankSheet(dpi, inches);
  if (sheet == nullptr) return nullptr;
  const double side = sheet->columns;
  std::uniform_real_distribution<double> at(-0.05 * side, 1.05 * side), turn(0, 2 * std::numbers::pi);
  std::uniform_real_distribution<double> pen(0.1 * kMillimetre * dpi, 1.2 * kMillimetre * dpi);
  std::uniform_real_distribution<double> letter(0.02 * dpi, 0.12 * dpi), ring(0.05 * dpi, 0.13 * dpi);
  for (int i = 0; i < 40; ++i) {
    const double cx = at(random), cy = at(random), a = turn(random);
    const bool drawn =
        i % 4 == 3 ? DrawStroke(sheet, Stroke::kCircle, cx, cy, ring(random), 0, 0, pen(random))
                   : DrawStroke(sheet, Stroke::kLine, cx, cy, i % 8 == 0 ? 0.6 * side : letter(random), a, 0, pen(random));
    if (!drawn) return nullptr;
  }
  if (ragged) Ragged(sheet, random, int(8 * side));
  return sheet;
}

struct Labels {
  std::vector<int> label;  // by pixel, row by row; -1 on white
  std::vector<std::vector<SmallInkPieces::Pixel>> pieces;
};

// Every pixel's 8-connected piece, labelled one by one.
Labels LabelPieces(const TPicture* sheet) {
  const auto columns = std::int64_t(sheet->columns), rows = std::int64_t(sheet->rows);
  Labels labels{std::vector<int>(std::size_t(columns * rows), -1), {}};
  for (std::int64_t y = 0; y < rows; ++y) {
    for (std::int64_t x = 0; x < columns; ++x) {
      if (!PixelIsBlackTPicture(sheet, std::uint32_t(x), std::uint32_t(y)) || labels.label[std::size_t(y * columns + x)] >= 0)
        continue;
      const int name = int(labels.pieces.size());
      std::vector<SmallInkPieces::Pixel> piece(1, {x, y});
      labels.label[std::size_t(y * columns + x)] = name;
      for (std::size_t k = 0; k < piece.size(); ++k) {
        for (std::int64_t dy = -1; dy <= 1; ++dy) {
          for (std::int64_t dx = -1; dx <= 1; ++dx) {
            const std::int64_t nx = piece[k].first + dx, ny = piece[k].second + dy;
            if (nx < 0 || ny < 0 || nx >= columns || ny >= rows) continue;
            int& l = labels.label[std::size_t(ny * columns + nx)];
            if (l >= 0 || !PixelIsBlackTPicture(sheet, std::uint32_t(nx), std::uint32_t(ny))) continue;
            l = name;
            piece.emplace_back(nx, ny);
          }
        }
      }
      std::sort(piece.begin(), piece.end());
      labels.pieces.push_back(std::move(piece));
    }
  }
  return labels;
}

}  // namespace

TEST(SmallInkPiecesTest, EachSmallPieceIsFollowedOnceWholeAndNoLargeOne) {
  int small = 0, large = 0;
  pen_strokes_sheet::ForEachSheet(7727, [&](std::mt19937& random, double dpi, bool ragged) {
    TPicture* sheet = RandomSheet(random, dpi, 1.0, ragged);
    ASSERT_NE(sheet, nullptr);
    const auto largest = std::int64_t(DrawingMeasuresOf(sheet).largestShape);
    const Labels labels = LabelPieces(sheet);
    // Every ink pixel and some white and outside ones, in random order.
    std::vector<SmallInkPieces::Pixel> asked;
    for (std::int64_t y = -1; y <= std::int64_t(sheet->rows); ++y) {
      for (std::int64_t x = -1; x <= std::int64_t(sheet->columns); ++x) {
        const bool inside = x >= 0 && y >= 0 && x < std::int64_t(sheet->columns) && y < std::int64_t(sheet->rows);
        if (!inside || PixelIsBlackTPicture(sheet, std::uint32_t(x), std::uint32_t(y)) || random() % 50 == 0)
          asked.emplace_back(x, y);
      }
    }
    std::shuffle(asked.begin(), asked.end(), random);
    SmallInkPieces pieces(sheet);
    std::map<int, int> answered;  // by label, how often a piece was answered
    for (const auto& [x, y] : asked) {
      const bool inside = x >= 0 && y >= 0 && x < std::int64_t(sheet->columns) && y < std::int64_t(sheet->rows);
      const int name = inside ? labels.label[std::size_t(y * std::int64_t(sheet->columns) + x)] : -1;
      const bool followed = pieces.Follow(x, y);
      if (!followed) continue;
      ASSERT_GE(name, 0) << "at " << x << ", " << y;
      ++answered[name];
      std::vector<SmallInkPieces::Pixel> piece = pieces.Piece();
      std::sort(piece.begin(), piece.end());
      ASSERT_EQ(piece, labels.pieces[std::size_t(name)]) << "at " << x << ", " << y;
      std::int64_t left = x, right = x, top = y, bottom = y;
      for (const auto& [px, py] : piece) {
        left = std::min(left, px), right = std::max(right, px), top = std::min(top, py), bottom = std::max(bottom, py);
      }
      ASSERT_EQ(std::vector<std::int64_t>({pieces.Left(), pieces.Top(), pieces.Right(), pieces.Bottom()}),
                std::vector<std::int64_t>({left, top, right, bottom}));
      if (name % 2 == 0) pieces.ChoosePiece();
    }
    for (std::size_t name = 0; name < labels.pieces.size(); ++name) {
      const auto& piece = labels.pieces[name];
      std::int64_t left = piece[0].first, right = left, top = piece[0].second, bottom = top;
      for (const auto& [px, py] : piece) {
        left = std::min(left, px), right = std::max(right, px), top = std::min(top, py), bottom = std::max(bottom, py);
      }
      const bool isSmall = right - left <= largest && bottom - top <= largest;
      small += isSmall, large += !isSmall;
      ASSERT_EQ(answered[int(name)], isSmall ? 1 : 0) << "piece at " << left << ", " << top;
      for (const auto& [px, py] : piece) ASSERT_EQ(pieces.Chosen(px, py), isSmall && name % 2 == 0);
    }
    FreeTPicture(sheet);
  });
  // Both kinds were met.
  EXPECT_GT(small, 100);
  EXPECT_GT(large, 20);
}

}  // namespace r2vtool_letter_pieces_test
