#include "raster/picture/quarter_turn.h"

#include "raster/picture/mirror.h"
#include "raster/picture/rast_error.h"

namespace {

// A quarter turn whose transpose failed reports its own code in place of the memory failure.
int FailTurn(const char* name) {
  rastClearLastError();
  return RastFail(19, name);
}

}  // namespace

int Rotate90TPicture(TPicture* picture) {
  if (TPictureRecords(picture)) return RastFail(3, "Rotate90TPicture");
  // The row mirror, then the transpose; the tiles change in one pass once both directories
  // stand. The mirrored picture has whole tile rows, as the row mirror leaves it.
  std::uint32_t rows = picture->rows;
  MirrorHorizontalDirectory(picture);
  picture->rows = 32 * picture->tileRows;
  if (!MirrorTPicture(picture, MirrorDiagonalDirectory, ReverseRowsAndTransposeTile)) {
    MirrorHorizontalDirectory(picture);
    picture->rows = rows;
    return FailTurn("Rotate90TPicture");
  }
  return 1;
}

int Rotate180TPicture(TPicture* picture) {
  if (TPictureRecords(picture)) return RastFail(3, "Rotate180TPicture");
  MirrorHorizontalTPicture(picture);
  MirrorVerticalTPicture(picture);
  return 1;
}

int Rotate270TPicture(TPicture* picture) {
  if (TPictureRecords(picture)) return RastFail(3, "Rotate270TPicture");
  // The transpose, then the row mirror, the tiles changed in one pass.
  if (!MirrorTPicture(picture, MirrorDiagonalDirectory, TransposeAndReverseRowsTile))
    return FailTurn("Rotate270TPicture");
  MirrorHorizontalDirectory(picture);
  picture->rows = 32 * picture->tileRows;
  return 1;
}

int PrepareQuarterTurnReversal(TPicture* picture, int quarters, QuarterTurnReversal* reversal) {
  *reversal = QuarterTurnReversal{quarters, picture->rows, picture->columns, nullptr};
  // The reversing transpose works on the turned picture: after a quarter turn it has the
  // original columns as rows and 32 x tile rows as columns, after three quarters 32 x tile
  // columns as rows and the original rows as columns, less the mirror that is undone first.
  if (quarters == 1) reversal->temporary = AllocTPicture(32 * picture->tileRows, picture->columns);
  else if (quarters == 3) reversal->temporary = AllocTPicture(picture->rows, picture->columns);
  return quarters == 2 || reversal->temporary != nullptr ? 1 : 0;
}

void ReverseQuarterTurn(TPicture* picture, QuarterTurnReversal* reversal) {
  switch (reversal->quarters) {
    case 1:
      TransposeTPictureWith(picture, reversal->temporary);
      MirrorHorizontalTPicture(picture);
      break;
    case 2:
      MirrorVerticalTPicture(picture);
      MirrorHorizontalTPicture(picture);
      break;
    case 3:
      MirrorHorizontalTPicture(picture);
      picture->rows = reversal->columns;
      TransposeTPictureWith(picture, reversal->temporary);
      break;
  }
  reversal->temporary = nullptr;
  picture->rows = reversal->rows;
  picture->columns = reversal->columns;
}

void DropQuarterTurnReversal(QuarterTurnReversal* reversal) {
  if (reversal->temporary != nullptr) FreeTPicture(reversal->temporary);
  reversal->temporary = nullptr;
}
