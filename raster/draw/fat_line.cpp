#include "raster/draw/fat_line.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

#include "raster/draw/rectangle_fill.h"
#include "raster/draw/span_writers.h"
#include "raster/picture/rounded_square_root.h"
#include "raster/picture/rast_error.h"

namespace {

// Direction values of one edge and its stepping.
struct EdgeStep {
  std::int64_t dx, dy, step, remainder;
};

EdgeStep MakeEdgeStep(std::int64_t dx, std::int64_t dy) {
  const std::int64_t step = dx / dy;
  return EdgeStep{dx, dy, step, dx - step * dy};
}

std::int64_t FreshError(const EdgeStep& e) { return e.dx < 0 ? -(e.dy / 2) : e.dy / 2; }

void StepEdge(const EdgeStep& e, std::int64_t* x, std::int64_t* error) {
  *x += e.step;
  *error += e.remainder;
  if (e.dx < 0 && *error <= -e.dy) {
    *x -= 1;
    *error += e.dy;
  } else if (e.dx >= 0 && *error >= e.dy) {
    *x += 1;
    *error -= e.dy;
  }
}

// The same as rows steps of StepEdge, in closed form: rows of a piece outside the picture are
// passed over without being walked. The error stays within (-dy, dy) as the steps keep it.
void AdvanceEdge(const EdgeStep& e, std::int64_t* x, std::int64_t* error, std::int64_t rows) {
  if (rows <= 0) return;
  const __int128 total = __int128(*error) + __int128(rows) * e.remainder;
  __int128 carries, rest;
  if (e.dx < 0) {
    carries = -(-total / e.dy);
    rest = -(-total % e.dy);
  } else {
    carries = total / e.dy;
    rest = total % e.dy;
  }
  *x = std::int64_t(__int128(*x) + __int128(rows) * e.step + carries);
  *error = std::int64_t(rest);
}

void SetLeftEdge(FillBand* band, const EdgeStep& e) {
  band->leftDx = e.dx;
  band->leftDy = e.dy;
  band->leftStep = e.step;
  band->leftRemainder = e.remainder;
}

void SetRightEdge(FillBand* band, const EdgeStep& e) {
  band->rightDx = e.dx;
  band->rightDy = e.dy;
  band->rightStep = e.step;
  band->rightRemainder = e.remainder;
}

EdgeStep LeftEdge(const FillBand* band) {
  return EdgeStep{band->leftDx, band->leftDy, band->leftStep, band->leftRemainder};
}

EdgeStep RightEdge(const FillBand* band) {
  return EdgeStep{band->rightDx, band->rightDy, band->rightStep, band->rightRemainder};
}

enum class Piece { Rhombus, Parallelogram };

// Walks a piece row by row and writes each row's span, cut to the picture: straight into the
// tiles (direct) or through the row writer. A rhombus row whose right end lies left of its left
// end is empty. Only the rows inside the picture are walked; the others are stepped over in
// closed form, so the band written back is the same as after stepping every row.
int FillPiece(TPicture* picture, FillBand* band, std::int32_t colour, Piece piece, bool direct) {
  const EdgeStep leftEdge = LeftEdge(band);
  const EdgeStep rightEdge = piece == Piece::Parallelogram ? leftEdge : RightEdge(band);
  std::int64_t left = band->left, right = band->right;
  std::int64_t leftError = band->leftError, rightError = band->rightError;
  const std::int64_t firstVisible = std::max<std::int64_t>(band->firstRow, 0);
  const std::int64_t lastVisible =
      std::min<std::int64_t>(band->lastRow, std::int64_t(picture->rows) - 1);
  const std::int64_t lastColumn = std::int64_t(picture->columns) - 1;
  const TilePainter painter = MakeTilePainter(picture, colour);
  std::int64_t row = band->firstRow;
  if (firstVisible <= lastVisible) {
    AdvanceEdge(leftEdge, &left, &leftError, firstVisible - row);
    AdvanceEdge(rightEdge, &right, &rightError, firstVisible - row);
    for (row = firstVisible; row <= lastVisible; ++row) {
      if (right >= left && left <= lastColumn && right >= 0) {
        const std::int64_t first = std::max<std::int64_t>(left, 0);
        const std::int64_t last = std::min(right, lastColumn);
        const int written = direct ? PaintSpan(painter, std::uint32_t(row), std::uint32_t(first),
                                               std::uint32_t(last))
                                   : PutClippedSpan(picture, row, first, last, colour);
        if (!written) return 0;
      }
      StepEdge(leftEdge, &left, &leftError);
      StepEdge(rightEdge, &right, &rightError);
    }
  }
  const std::int64_t rest = band->lastRow + 1 - std::max(row, band->firstRow);
  AdvanceEdge(leftEdge, &left, &leftError, rest);
  AdvanceEdge(rightEdge, &right, &rightError, rest);
  band->left = left;
  band->right = right;
  band->leftError = leftError;
  band->rightError = rightError;
  band->firstRow = band->lastRow + 1;
  return 1;
}

// Band widths of nearly horizontal lines can exceed any picture by far; holding them at 2^40
// sixteenths keeps the corner arithmetic in 64 bits and changes no pixel inside a picture.
constexpr std::int64_t kReach = std::int64_t(1) << 40;
std::int64_t WithinReach(__int128 w) { return std::int64_t(std::min<__int128>(w, kReach)); }
std::int64_t WithinReach(double w) { return w < double(kReach) ? std::int64_t(w) : kReach; }

// Sixteenths of a pixel to pixels, rounding half away from zero.
std::int64_t ToPixel(std::int64_t p) { return p >= 0 ? (p + 8) / 16 : (p - 8) / 16; }

bool InsideColumns(const TPicture* picture, std::int64_t left, std::int64_t right) {
  return left >= 0 && right <= std::int64_t(picture->columns) - 1;
}

bool InsideRows(const TPicture* picture, std::int64_t first, std::int64_t last) {
  return first >= 0 && last <= std::int64_t(picture->rows) - 1;
}

// An axis-parallel line as a rectangle, cut to the picture.
int FillClippedRectangle(TPicture* picture, std::int64_t c1, std::int64_t r1, std::int64_t c2,
                         std::int64_t r2, std::int32_t colour) {
  const std::int64_t lastColumn = std::int64_t(picture->columns) - 1;
  const std::int64_t lastRow = std::int64_t(picture->rows) - 1;
  if (c2 < 0 || r2 < 0 || c1 > lastColumn || r1 > lastRow) return 1;
  return FillRectangleTPicture(picture, std::uint32_t(std::max<std::int64_t>(c1, 0)),
                               std::uint32_t(std::max<std::int64_t>(r1, 0)),
                               std::uint32_t(std::min(c2, lastColumn)),
                               std::uint32_t(std::min(r2, lastRow)), colour);
}

}  // namespace

FatLineCorners FatLineGeometry(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2,
                               std::int32_t width) {
  const std::int64_t dx = std::int64_t(x2) - x1, dy = std::int64_t(y2) - y1;
  const std::int64_t sx1 = 16 * std::int64_t(x1), sy1 = 16 * std::int64_t(y1);
  const std::int64_t sx2 = 16 * std::int64_t(x2), sy2 = 16 * std::int64_t(y2);
  std::int64_t len;
  if (std::llabs(dx) < 32767 && std::llabs(dy) < 32767) {
    len = RoundedSquareRoot(std::int32_t(dx * dx + dy * dy));
  } else {
    len = std::int64_t(std::sqrt(double(dx) * double(dx) + double(dy) * double(dy)));
  }
  // The half-width across the line, in sixteenths: u columns, v rows.
  const std::int64_t u = std::int64_t(__int128(8) * width * dy / len);
  const std::int64_t v = std::int64_t(__int128(8) * width * dx / len);
  struct P {
    std::int64_t x, y;
  };
  const P startPlus{sx1 + u, sy1 - v}, startMinus{sx1 - u, sy1 + v};
  const P endPlus{sx2 + u, sy2 - v}, endMinus{sx2 - u, sy2 + v};
  const P top = dx > 0 ? startPlus : startMinus;
  const P bottom = dx > 0 ? endMinus : endPlus;
  const P leftMiddle = dx > 0 ? startMinus : endMinus;
  const P rightMiddle = dx > 0 ? endPlus : startPlus;
  const P startCorner = dx > 0 ? leftMiddle : rightMiddle;
  const P endCorner = dx > 0 ? rightMiddle : leftMiddle;

  std::int64_t m1, l1, r1, m2, l2, r2, bandDx, bandDy;
  if (startCorner.y == endCorner.y) {
    // No middle band.
    m1 = m2 = startCorner.y;
    l1 = l2 = leftMiddle.x;
    r1 = r2 = rightMiddle.x;
    bandDx = dx;
    bandDy = dy;
  } else {
    std::int64_t w;
    if (startCorner.y < endCorner.y) {
      // Between the two long sides.
      w = WithinReach(__int128(16) * width * len / dy);
      bandDx = dx;
      bandDy = dy;
    } else {
      // Between the two short sides, the line's ends.
      const double ddx = double(dx), ddy = double(dy);
      w = WithinReach(std::fabs(std::trunc(16.0 * ddy * (ddx * ddx + ddy * ddy) / (ddx * ddy))));
      bandDx = dx > 0 ? -dy : dy;
      bandDy = dx > 0 ? dx : -dx;
    }
    const bool leftHigher = leftMiddle.y < rightMiddle.y;
    m1 = std::min(leftMiddle.y, rightMiddle.y);
    m2 = std::max(leftMiddle.y, rightMiddle.y);
    if (leftHigher) {
      l1 = leftMiddle.x;
      r1 = leftMiddle.x + w;
      l2 = rightMiddle.x - w;
      r2 = rightMiddle.x;
    } else {
      l1 = rightMiddle.x - w;
      r1 = rightMiddle.x;
      l2 = leftMiddle.x;
      r2 = leftMiddle.x + w;
    }
  }
  return FatLineCorners{ToPixel(top.x),    ToPixel(top.y), ToPixel(bottom.x),
                        ToPixel(bottom.y), ToPixel(m1),    ToPixel(l1),
                        ToPixel(r1),       ToPixel(m2),    ToPixel(l2),
                        ToPixel(r2),       bandDx,         bandDy};
}

int DrawFatLineTPicture(TPicture* picture, std::int32_t x1, std::int32_t y1, std::int32_t x2,
                        std::int32_t y2, std::int32_t width, std::int32_t colour) {
  if (TPictureRecords(picture)) return RastFail(3, "DrawFatLineTPicture");
  if (width < 1) return 1;
  if (y1 > y2) {
    std::swap(x1, x2);
    std::swap(y1, y2);
  }
  const std::int64_t half = width / 2;
  if (x1 == x2) {
    const std::int64_t c1 = std::int64_t(x1) - half;
    return FillClippedRectangle(picture, c1, y1, c1 + width - 1, y2, colour);
  }
  if (y1 == y2) {
    const std::int64_t r1 = std::int64_t(y1) - half;
    return FillClippedRectangle(picture, std::min(x1, x2), r1, std::max(x1, x2), r1 + width - 1,
                                colour);
  }
  const FatLineCorners c = FatLineGeometry(x1, y1, x2, y2, width);
  const std::int64_t lastColumn = std::int64_t(picture->columns) - 1;
  if ((c.r1 < 0 && c.r2 < 0) || (c.l1 > lastColumn && c.l2 > lastColumn) || c.bottomRow < 0 ||
      c.topRow > std::int64_t(picture->rows) - 1) {
    return 1;
  }
  const EdgeStep band = MakeEdgeStep(c.bandDx, c.bandDy);
  // The sides across the band, met at the top and the bottom corners; both go down.
  const bool slantsLeft = c.bandDx < 0;
  const EdgeStep across =
      slantsLeft ? MakeEdgeStep(c.bandDy, -c.bandDx) : MakeEdgeStep(-c.bandDy, c.bandDx);

  // Top piece: both edges leave the top corner along the two sides that meet there.
  FillBand b{};
  b.left = b.right = c.topColumn;
  b.firstRow = c.topRow;
  b.lastRow = c.m1 - 1;
  SetLeftEdge(&b, slantsLeft ? band : across);
  SetRightEdge(&b, slantsLeft ? across : band);
  b.leftError = FreshError(LeftEdge(&b));
  b.rightError = FreshError(RightEdge(&b));
  if (b.firstRow <= b.lastRow) {
    if (InsideColumns(picture, c.l1, c.r1) && InsideRows(picture, b.firstRow, b.lastRow)) {
      if (!FillRhombusTPicture(picture, &b, colour)) return 0;
    } else {
      if (!ClipAndFillRhombusTPicture(picture, &b, colour)) return 0;
      b.left = c.l1;
      b.right = c.r1;
    }
  } else {
    b.left = c.l1;
    b.right = c.r1;
  }

  // Middle piece: the edge along the band continues, the other restarts from its corner with
  // the band's direction.
  b.lastRow = c.m2 - 1;
  if (slantsLeft) {
    SetRightEdge(&b, band);
    b.rightError = FreshError(band);
    b.right = c.r1;
  } else {
    SetLeftEdge(&b, band);
    b.leftError = FreshError(band);
    b.left = c.l1;
  }
  if (b.firstRow <= b.lastRow) {
    const bool inside = InsideColumns(picture, b.left, b.right) &&
                        InsideColumns(picture, c.l2, c.r2) &&
                        InsideRows(picture, b.firstRow, b.lastRow);
    if (!(inside ? FillParallelogramTPicture(picture, &b, colour)
                 : ClipAndFillParallelogramTPicture(picture, &b, colour))) {
      return 0;
    }
  }

  // Bottom piece: the other edge turns to the remaining short side.
  b.lastRow = c.bottomRow;
  if (slantsLeft) {
    SetLeftEdge(&b, across);
    b.leftError = FreshError(across);
    b.left = c.l2;
  } else {
    SetRightEdge(&b, across);
    b.rightError = FreshError(across);
    b.right = c.r2;
  }
  if (b.firstRow <= b.lastRow) {
    const bool inside =
        InsideColumns(picture, b.left, b.right) && InsideRows(picture, b.firstRow, b.lastRow);
    if (!(inside ? FillRhombusTPicture(picture, &b, colour)
                 : ClipAndFillRhombusTPicture(picture, &b, colour))) {
      return 0;
    }
  }
  return 1;
}

int FillRhombusTPicture(TPicture* picture, FillBand* band, std::int32_t colour) {
  if (TPictureRecords(picture)) return RastFail(3, "FillRhombusTPicture");
  return FillPiece(picture, band, colour, Piece::Rhombus, true);
}

int FillParallelogramTPicture(TPicture* picture, FillBand* band, std::int32_t colour) {
  if (TPictureRecords(picture)) return RastFail(3, "FillParallelogramTPicture");
  return FillPiece(picture, band, colour, Piece::Parallelogram, true);
}

int ClipAndFillRhombusTPicture(TPicture* picture, FillBand* band, std::int32_t colour) {
  if (TPictureRecords(picture)) return RastFail(3, "ClipAndFillRhombusTPicture");
  return FillPiece(picture, band, colour, Piece::Rhombus, false);
}

int ClipAndFillParallelogramTPicture(TPicture* picture, FillBand* band, std::int32_t colour) {
  if (TPictureRecords(picture)) return RastFail(3, "ClipAndFillParallelogramTPicture");
  return FillPiece(picture, band, colour, Piece::Parallelogram, false);
}
