#include "raster/picture/shear.h"

#include <algorithm>
#include <cmath>

#include "raster/picture/mirror.h"
#include "raster/picture/row_slots.h"
#include "raster/picture/tile_kernels.h"
#include "raster/picture/rast_error.h"

namespace {

// v + 0.5 truncated towards zero.
std::int32_t Rnd(double v) { return std::int32_t(v + 0.5); }

// Each row's move is computed on its own rather than accumulated, so that no row moves further
// than the width set aside for the largest move, and the point mapping lands exactly where the
// pass puts a pixel.
std::uint32_t RowMove(std::uint32_t k, double factor) { return std::uint32_t(Rnd(double(k) * factor)); }

TPicture* Failed(TPicture* result) {
  FreeTPicture(result);
  return nullptr;
}

// Row y of the source lands moved right by its row's move. The pass goes tile by tile: white
// tiles cost nothing, and each word of a tile is ORed into the one or two tiles of the new
// picture it lands in, which are made on first use (a tile whose words all stay white is never
// made).
TPicture* ShearPass(TPicture* picture, double factor, int keep, bool fromBottom, const char* name) {
  if (!(factor >= 0.0 && factor <= 1.0)) {
    RastFail(9, name);
    return nullptr;
  }
  const std::uint32_t rows = picture->rows, columns = picture->columns;
  const std::uint32_t extra = rows == 0 ? 0 : RowMove(rows - 1, factor);
  TPicture* result = AllocTPicture(rows, columns + extra + 32);
  if (result == nullptr) return nullptr;
  result->columnDpi = picture->columnDpi;
  result->rowDpi = picture->rowDpi;
  // Pixels beyond the last column are padding: the last tile column is cut there.
  const std::uint32_t lastTile = columns == 0 ? 0 : (columns - 1) / kTileSide;
  const std::uint32_t lastMask = columns % kTileSide == 0 ? 0xFFFFFFFFu
                                                          : ~(0xFFFFFFFFu >> (columns % kTileSide));
  for (std::uint32_t tileRow = 0; columns > 0 && tileRow < picture->tileRows; ++tileRow) {
    const TileSlot* slots = picture->rowDirectory[tileRow];
    TileSlot* targets = result->rowDirectory[tileRow];
    const std::uint32_t top = tileRow * kTileSide;
    const std::uint32_t height = std::min(kTileSide, rows - top);
    std::uint32_t moves[kTileSide];
    std::uint32_t leastMove = UINT32_MAX;
    for (std::uint32_t k = 0; k < height; ++k) {
      moves[k] = RowMove(fromBottom ? rows - 1 - (top + k) : top + k, factor);
      leastMove = std::min(leastMove, moves[k]);
    }
    for (std::uint32_t column = 0; column <= lastTile; ++column) {
      const TileSlot value = SlotValue(slots[column]);
      if (value == kWhiteSlot) continue;
      const Tile* tile = value == kBlackSlot ? nullptr : SlotTile(value);
      const std::uint32_t mask = column == lastTile ? lastMask : 0xFFFFFFFFu;
      // The moves of a tile row differ by at most 32 x factor + 1 <= 33 pixels, so its words
      // land in at most four tile columns from `first` on; each is looked up once.
      const std::uint32_t first = (column * kTileSide + leastMove) / kTileSide;
      Tile* landing[4] = {};
      auto target = [&](std::uint32_t index) -> Tile* {
        Tile*& cached = landing[index - first];
        if (cached == nullptr) {
          TileSlot* slot = &targets[index];
          cached = SlotIsTile(*slot) ? SlotTile(*slot) : MaterialiseSlot(result, slot);
        }
        return cached;
      };
      for (std::uint32_t k = 0; k < height; ++k) {
        const std::uint32_t pixels = (tile == nullptr ? 0xFFFFFFFFu : SwapBytes32(tile->words[k])) & mask;
        if (pixels == 0) continue;
        const std::uint32_t to = column * kTileSide + moves[k];
        const std::uint32_t bit = to % kTileSide;
        const std::uint32_t high = pixels >> bit;
        const std::uint32_t low = bit == 0 ? 0 : pixels << (kTileSide - bit);
        Tile* into;
        if (high != 0) {
          if ((into = target(to / kTileSide)) == nullptr) return Failed(result);
          into->words[k] |= SwapBytes32(high);
        }
        if (low != 0) {
          if ((into = target(to / kTileSide + 1)) == nullptr) return Failed(result);
          into->words[k] |= SwapBytes32(low);
        }
      }
    }
  }
  if (!keep) FreeTPicture(picture);
  return result;
}

bool NothingMoves(std::uint32_t rows, std::uint32_t columns, double t, double s) {
  if (rows == 0 || columns == 0) return true;
  return double(rows - 1) * t + 0.5 < 1 && double(columns - 1) * s + 0.5 < 1;
}

}  // namespace

bool ShearRotationMoves(std::uint32_t rows, std::uint32_t columns, double residual) {
  return !NothingMoves(rows, columns, std::tan(residual / 2), std::sin(residual));
}

namespace {

// shear(t), transpose, shear(s), transpose, shear(t); the outer passes shear from the bottom in
// the positive sense and from the top in the negative one, the middle pass the other way.
TPicture* ShearRotate(TPicture* picture, double residual, int keep, bool positive) {
  const double t = std::tan(residual / 2), s = std::sin(residual);
  if (NothingMoves(picture->rows, picture->columns, t, s)) return picture;
  auto outer = positive ? ShearBackwardTPicture : ShearForwardTPicture;
  auto middle = positive ? ShearForwardTPicture : ShearBackwardTPicture;
  TPicture* first = outer(picture, t, 1);
  if (first == nullptr) return nullptr;
  if (!MirrorDiagonalTPicture(first)) {
    FreeTPicture(first);
    return nullptr;
  }
  TPicture* second = middle(first, s, 0);
  if (second == nullptr) {
    FreeTPicture(first);
    return nullptr;
  }
  if (!MirrorDiagonalTPicture(second)) {
    FreeTPicture(second);
    return nullptr;
  }
  TPicture* third = outer(second, t, 0);
  if (third == nullptr) {
    FreeTPicture(second);
    return nullptr;
  }
  // The caller's picture is given up only once the whole rotation stands.
  if (!keep) FreeTPicture(picture);
  return third;
}

}  // namespace

TPicture* ShearForwardTPicture(TPicture* picture, double factor, int keep) {
  return ShearPass(picture, factor, keep, false, "ShearForwardTPicture");
}

TPicture* ShearBackwardTPicture(TPicture* picture, double factor, int keep) {
  return ShearPass(picture, factor, keep, true, "ShearBackwardTPicture");
}

TPicture* ShearRotatePositiveTPicture(TPicture* picture, double residual, int keep) {
  return ShearRotate(picture, residual, keep, true);
}

TPicture* ShearRotateNegativeTPicture(TPicture* picture, double residual, int keep) {
  return ShearRotate(picture, residual, keep, false);
}

namespace {

// The point mappings take any point, inside the picture or not: they count in 64 bits and
// saturate the result to the 32-bit coordinates.
std::int64_t RndWide(double v) { return std::int64_t(v + 0.5); }

std::int32_t Saturated(std::int64_t v) {
  return std::int32_t(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX));
}

}  // namespace

void ShearRotatePositivePoint(std::int32_t* column, std::int32_t* row, std::uint32_t rows,
                              std::uint32_t columns, double residual) {
  const double t = std::tan(residual / 2), s = std::sin(residual);
  if (NothingMoves(rows, columns, t, s)) return;
  const std::int64_t r = rows, c = columns;
  std::int64_t x = *column, y = *row;
  x = x + RndWide(double(r - y - 1) * t);
  const std::int64_t c1 = c + RndWide(double(r - 1) * t + 32);
  y = y + RndWide(double(x) * s);
  const std::int64_t r2 = r + RndWide(double(c1 - 1) * s + 32);
  x = x + RndWide(double(r2 - y - 1) * t);
  *column = Saturated(x);
  *row = Saturated(y);
}

void ShearRotateNegativePoint(std::int32_t* column, std::int32_t* row, std::uint32_t rows,
                              std::uint32_t columns, double residual) {
  const double t = std::tan(residual / 2), s = std::sin(residual);
  if (NothingMoves(rows, columns, t, s)) return;
  const std::int64_t r = rows, c = columns;
  std::int64_t x = *column, y = *row;
  x = x + RndWide(double(y) * t);
  const std::int64_t c1 = c + RndWide(double(r - 1) * t + 32);
  y = y + RndWide(double(c1 - x - 1) * s);
  x = x + RndWide(double(y) * t);
  *column = Saturated(x);
  *row = Saturated(y);
}
