#include "raster/picture/rotate.h"

#include <algorithm>


#include "raster/picture/quarter_turn.h"
#include "raster/picture/shear.h"
#include "raster/picture/rast_error.h"

namespace {

constexpr double kQuarterPi = 0.7853981633974483;
constexpr double kHalfPi = 1.5707963267948966;
constexpr double kThreeQuarterPi = 2.356194490192345;
constexpr double kPi = 3.141592653589793;
constexpr double kFiveQuarterPi = 3.9269908169872414;
constexpr double kThreeHalfPi = 4.71238898038469;
constexpr double kSevenQuarterPi = 5.497787143782138;
constexpr double kTwoPi = 6.283185307179586;

// An angle split into quarter turns and a residual turned by shears.
struct AngleSplit {
  int quarters;
  bool positive;
  double residual;
};

AngleSplit SplitAngle(double angle) {
  if (angle <= kQuarterPi) return {0, true, angle};
  if (angle <= kHalfPi) return {1, false, kHalfPi - angle};
  if (angle <= kThreeQuarterPi) return {1, true, angle - kHalfPi};
  if (angle <= kPi) return {2, false, kPi - angle};
  if (angle <= kFiveQuarterPi) return {2, true, angle - kPi};
  if (angle <= kThreeHalfPi) return {3, false, kThreeHalfPi - angle};
  if (angle < kSevenQuarterPi) return {3, true, angle - kThreeHalfPi};
  return {0, false, kTwoPi - angle};
}

bool ValidAngle(double angle) { return angle >= -kTwoPi && angle <= kTwoPi; }

int QuarterTurn(TPicture* picture, int quarters) {
  if (quarters == 1) return Rotate90TPicture(picture);
  if (quarters == 2) return Rotate180TPicture(picture);
  return Rotate270TPicture(picture);
}

TPicture* ShearResidual(TPicture* picture, const AngleSplit& split, int keep) {
  return split.positive ? ShearRotatePositiveTPicture(picture, split.residual, keep)
                        : ShearRotateNegativeTPicture(picture, split.residual, keep);
}

std::uint32_t WholeTiles(std::uint32_t n) { return ((n - 1) / 32) * 32 + 32; }

// The turned picture's size after a turn by quarters.
void TurnedSize(std::uint32_t rows, std::uint32_t columns, int quarters, std::uint32_t* turnedRows,
                std::uint32_t* turnedColumns) {
  switch (quarters) {
    case 1:
      *turnedRows = columns;
      *turnedColumns = WholeTiles(rows);
      break;
    case 2:
      *turnedRows = WholeTiles(rows);
      *turnedColumns = WholeTiles(columns);
      break;
    case 3:
      *turnedRows = WholeTiles(columns);
      *turnedColumns = rows;
      break;
    default:
      *turnedRows = rows;
      *turnedColumns = columns;
  }
}

TPicture* RotateCopy(TPicture* picture, const AngleSplit& split) {
  if (split.quarters == 0) {
    TPicture* result = ShearResidual(picture, split, 1);
    return result == picture ? CopyTPicture(picture) : result;
  }
  TPicture* work = CopyTPicture(picture);
  if (work == nullptr) return nullptr;
  TPicture* result = QuarterTurn(work, split.quarters) ? ShearResidual(work, split, 0) : nullptr;
  if (result == nullptr) FreeTPicture(work);
  return result;
}

TPicture* RotateInPlace(TPicture* picture, const AngleSplit& split) {
  if (split.quarters == 0) return ShearResidual(picture, split, 0);
  // When shears follow the turn, the way back is secured first, so that a failing shear leaves
  // the picture as it was.
  std::uint32_t rows = 0, columns = 0;
  TurnedSize(picture->rows, picture->columns, split.quarters, &rows, &columns);
  QuarterTurnReversal reversal;
  bool shears = ShearRotationMoves(rows, columns, split.residual);
  if (shears && !PrepareQuarterTurnReversal(picture, split.quarters, &reversal)) return nullptr;
  if (!QuarterTurn(picture, split.quarters)) {
    DropQuarterTurnReversal(&reversal);
    return nullptr;
  }
  if (!shears) return picture;
  TPicture* result = ShearResidual(picture, split, 0);
  if (result == nullptr) ReverseQuarterTurn(picture, &reversal);
  else DropQuarterTurnReversal(&reversal);
  return result;
}

}  // namespace

TPicture* RotateTPicture(TPicture* picture, double angle, int copy) {
  if (!ValidAngle(angle)) {
    RastFail(9, "RotateTPicture");
    return nullptr;
  }
  if (angle < 0) angle += kTwoPi;
  if (!copy && TPictureRecords(picture)) {
    RastFail(3, "RotateTPicture");
    return nullptr;
  }
  if (picture->rows == 0 || picture->columns == 0) return copy ? CopyTPicture(picture) : picture;
  AngleSplit split = SplitAngle(angle);
  return copy ? RotateCopy(picture, split) : RotateInPlace(picture, split);
}

void RotateTPicturePoint(TPicture* picture, std::int32_t* column, std::int32_t* row, double angle) {
  if (!ValidAngle(angle) || picture->rows == 0 || picture->columns == 0) return;
  if (angle < 0) angle += kTwoPi;
  AngleSplit split = SplitAngle(angle);
  // Counted in 64 bits so that a point far outside the picture cannot overflow.
  const std::int64_t rt = WholeTiles(picture->rows), ct = WholeTiles(picture->columns);
  std::int64_t x = *column, y = *row;
  switch (split.quarters) {
    case 1:
      x = rt - 1 - *row;
      y = *column;
      break;
    case 2:
      x = ct - 1 - *column;
      y = rt - 1 - *row;
      break;
    case 3:
      x = *row;
      y = ct - 1 - *column;
      break;
  }
  std::int32_t turnedX = std::int32_t(std::clamp<std::int64_t>(x, INT32_MIN, INT32_MAX));
  std::int32_t turnedY = std::int32_t(std::clamp<std::int64_t>(y, INT32_MIN, INT32_MAX));
  std::uint32_t rows = 0, columns = 0;
  TurnedSize(picture->rows, picture->columns, split.quarters, &rows, &columns);
  if (split.positive) ShearRotatePositivePoint(&turnedX, &turnedY, rows, columns, split.residual);
  else ShearRotateNegativePoint(&turnedX, &turnedY, rows, columns, split.residual);
  *column = turnedX;
  *row = turnedY;
}
