#include "raster/picture/mirror.h"

#include <algorithm>
#include <cstring>

#include "raster/picture/mask_tables.h"
#include "raster/picture/tile_kernels.h"
#include "raster/picture/rast_error.h"

namespace {

bool Refused(TPicture* picture, const char* name) {
  if (!TPictureRecords(picture)) return false;
  RastFail(3, name);
  return true;
}

void RebuildDirectory(TPicture* picture) {
  for (std::uint32_t r = 1; r < picture->tileRows; ++r)
    picture->rowDirectory[r] = picture->rowDirectory[r - 1] + picture->tileColumns;
}

void SwapShape(TPicture* picture) {
  std::swap(picture->tileColumns, picture->tileRows);
  std::swap(picture->rows, picture->columns);
  std::swap(picture->columnDpi, picture->rowDpi);
}

// Mirrors the content of every tile with the kernel, in place. Tiles usually lie in memory in
// the order their slots had before the directory was mirrored: after a transpose that order is
// column by column of the new directory (from the last column when the rows were reversed
// first), so the tiles are visited that way rather than jumping a tile row's length each time.
void MirrorTiles(TPicture* picture, MirrorTileKernel kernel) {
  auto mirror = [kernel](TileSlot slot) {
    if (!SlotIsTile(slot)) return;
    Tile mirrored{};
    kernel(SlotTile(slot), &mirrored);
    CopyTileWords(&mirrored, SlotTile(slot));
  };
  const std::uint32_t tileRows = picture->tileRows, tileColumns = picture->tileColumns;
  if (kernel == TransposeTile || kernel == TransposeAndReverseRowsTile) {
    for (std::uint32_t j = 0; j < tileColumns; ++j)
      for (std::uint32_t i = 0; i < tileRows; ++i) mirror(picture->rowDirectory[i][j]);
  } else if (kernel == ReverseRowsAndTransposeTile) {
    for (std::uint32_t j = tileColumns; j-- > 0;)
      for (std::uint32_t i = 0; i < tileRows; ++i) mirror(picture->rowDirectory[i][j]);
  } else {
    const TileSlot* slots = TPictureSlots(picture);
    for (std::uint32_t i = 0; i < picture->tileCount; ++i) mirror(slots[i]);
  }
  if (kernel == ReverseTileRows) picture->rows = 32 * picture->tileRows;
  if (kernel == ReverseTileColumns) picture->columns = 32 * picture->tileColumns;
}

}  // namespace

int MirrorHorizontalTPicture(TPicture* picture) {
  if (Refused(picture, "MirrorHorizontalTPicture")) return 0;
  return MirrorTPicture(picture, MirrorHorizontalDirectory, ReverseTileRows);
}

int MirrorVerticalTPicture(TPicture* picture) {
  if (Refused(picture, "MirrorVerticalTPicture")) return 0;
  return MirrorTPicture(picture, MirrorVerticalDirectory, ReverseTileColumns);
}

int MirrorDiagonalTPicture(TPicture* picture) {
  if (Refused(picture, "MirrorDiagonalTPicture")) return 0;
  return MirrorTPicture(picture, MirrorDiagonalDirectory, TransposeTile);
}

int MirrorTPicture(TPicture* picture, MirrorDirectoryOperation directory, MirrorTileKernel kernel) {
  if (Refused(picture, "MirrorTPicture")) return 0;
  if (directory(picture) == 0) return 0;
  MirrorTiles(picture, kernel);
  return 1;
}

int MirrorHorizontalDirectory(TPicture* picture) {
  if (Refused(picture, "MirrorHorizontalDirectory")) return 0;
  std::uint32_t tr = picture->tileRows, tc = picture->tileColumns;
  for (std::uint32_t i = 0; i < tr / 2; ++i)
    std::swap_ranges(picture->rowDirectory[i], picture->rowDirectory[i] + tc,
                     picture->rowDirectory[tr - 1 - i]);
  return 1;
}

int MirrorVerticalDirectory(TPicture* picture) {
  if (Refused(picture, "MirrorVerticalDirectory")) return 0;
  for (std::uint32_t i = 0; i < picture->tileRows; ++i)
    std::reverse(picture->rowDirectory[i], picture->rowDirectory[i] + picture->tileColumns);
  return 1;
}

TPicture* AllocTransposeTemporary(const TPicture* picture) {
  return AllocTPicture(picture->columns, picture->rows);
}

namespace {

// The transposed slot array and header, made in the temporary and copied over the picture's.
void TransposeDirectoryWith(TPicture* picture, TPicture* temporary) {
  temporary->columnDpi = picture->rowDpi;
  temporary->rowDpi = picture->columnDpi;
  for (std::uint32_t i = 0; i < picture->tileRows; ++i) {
    for (std::uint32_t j = 0; j < picture->tileColumns; ++j) {
      temporary->rowDirectory[j][i] = picture->rowDirectory[i][j];
      picture->rowDirectory[i][j] = kWhiteSlot;
    }
  }
  picture->magic = temporary->magic;
  picture->rows = temporary->rows;
  picture->columns = temporary->columns;
  picture->tileColumns = temporary->tileColumns;
  picture->tileRows = temporary->tileRows;
  picture->tileCount = temporary->tileCount;
  picture->columnDpi = temporary->columnDpi;
  picture->rowDpi = temporary->rowDpi;
  std::memcpy(TPictureSlots(picture), TPictureSlots(temporary),
              std::size_t(picture->tileCount) * sizeof(TileSlot));
  RebuildDirectory(picture);
  // Only slot values moved: every tile stays in the picture's own pool.
  FreeTPicture(temporary);
}

}  // namespace

void TransposeTPictureWith(TPicture* picture, TPicture* temporary) {
  TransposeDirectoryWith(picture, temporary);
  MirrorTiles(picture, TransposeTile);
}

int MirrorDiagonalDirectory(TPicture* picture) {
  if (Refused(picture, "MirrorDiagonalDirectory")) return 0;
  TPicture* temporary = AllocTransposeTemporary(picture);
  if (temporary == nullptr) return 0;
  TransposeDirectoryWith(picture, temporary);
  return 1;
}

void ReverseTileRows(const Tile* source, Tile* target) {
  for (int i = 0; i < 32; ++i) target->words[i] = source->words[31 - i];
}

void ReverseTileColumns(const Tile* source, Tile* target) {
  for (int i = 0; i < 32; ++i) {
    const auto* from = reinterpret_cast<const std::uint8_t*>(&source->words[i]);
    auto* to = reinterpret_cast<std::uint8_t*>(&target->words[i]);
    for (int k = 0; k < 4; ++k) to[3 - k] = BitReverseTable[from[k]];
  }
}

namespace {

// Transposes 32 rows in register order (bit 31 - x is pixel x), so that row x takes column x,
// reading source row k from words[k] or, reversed, from words[31 - k], and ORs the result into
// the target (its rows reversed when reversedTarget). The flags are template arguments, so each
// kernel compiles to straight code. Five rounds swap ever smaller blocks across
// the diagonal: 16 x 16 blocks, then 8 x 8 within them, down to single bits. Rows k and k + 16
// share a 64-bit word (k in the high half), so the first round works inside words and the
// others on both halves at once: bits that a shift moves across the halves fall outside the
// round's mask.
template <bool reversedSource, bool reversedTarget>
void TransposeInto(const Tile* source, Tile* target) {
  auto row = [&](int k) { return SwapBytes32(source->words[reversedSource ? 31 - k : k]); };
  std::uint64_t a[16];
  for (int k = 0; k < 16; ++k) a[k] = std::uint64_t(row(k)) << 32 | row(k + 16);
  for (auto& x : a) {
    const std::uint64_t t = ((x >> 32) ^ (x >> 16)) & 0x0000FFFFull;
    x ^= t << 32 | t << 16;
  }
  std::uint64_t mask = 0x00FF00FF00FF00FFull;
  for (int j = 8; j != 0; j >>= 1) {
    for (int k = 0; k < 16; k = (k + j + 1) & ~j) {
      const std::uint64_t t = (a[k] ^ (a[k + j] >> j)) & mask;
      a[k] ^= t;
      a[k + j] ^= t << j;
    }
    mask ^= mask << (j / 2);
  }
  std::uint32_t* out = target->words;
  for (int k = 0; k < 16; ++k) {
    out[reversedTarget ? 31 - k : k] |= SwapBytes32(std::uint32_t(a[k] >> 32));
    out[reversedTarget ? 15 - k : k + 16] |= SwapBytes32(std::uint32_t(a[k]));
  }
}

}  // namespace

void TransposeTile(const Tile* source, Tile* target) { TransposeInto<false, false>(source, target); }

void ReverseRowsAndTransposeTile(const Tile* source, Tile* target) {
  TransposeInto<true, false>(source, target);
}

void TransposeAndReverseRowsTile(const Tile* source, Tile* target) {
  TransposeInto<false, true>(source, target);
}

void MirrorDiagonaTPicturePanic(TPicture* picture) {
  if (Refused(picture, "MirrorDiagonaTPicturePanic")) return;
  SwapShape(picture);
  RebuildDirectory(picture);
}
