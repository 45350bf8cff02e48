#include "raster/picture/tile_kernels.h"

#include "raster/picture/mask_tables.h"
#include "raster/picture/rast_error.h"

// The 32-word loops have constant trip counts; the compiler unrolls them into straight code.

void FillTile(Tile* tile, std::int32_t word) {
  for (auto& w : tile->words) w = std::uint32_t(word);
}

void CopyTileWords(const Tile* source, Tile* destination) { *destination = *source; }

Tile* CopyTile(TPicture* picture, const Tile* source) {
  Tile* tile = GetTPictureTile(picture);
  if (tile == nullptr) {
    RastFail(1, "CopyTile");
    return nullptr;
  }
  CopyTileWords(source, tile);
  return tile;
}

void InvertTile(Tile* tile) {
  for (auto& w : tile->words) w = ~w;
}

void OrTile(Tile* destination, const Tile* source) {
  for (int k = 0; k < 32; ++k) destination->words[k] |= source->words[k];
}

void XorTile(Tile* destination, const Tile* source) {
  for (int k = 0; k < 32; ++k) destination->words[k] ^= source->words[k];
}

void AndTile(Tile* destination, const Tile* source) {
  for (int k = 0; k < 32; ++k) destination->words[k] &= source->words[k];
}

void AndNotTile(Tile* destination, const Tile* source) {
  for (int k = 0; k < 32; ++k) destination->words[k] &= ~source->words[k];
}

int IsTileWhite(const Tile* tile) {
  std::uint32_t any = 0;
  for (auto w : tile->words) any |= w;
  return any == 0 ? 1 : 0;
}

int IsTileBlack(const Tile* tile) {
  std::uint32_t all = 0xFFFFFFFFu;
  for (auto w : tile->words) all &= w;
  return all == 0xFFFFFFFFu ? 1 : 0;
}

void ShiftTileLeft(Tile* tile, std::uint32_t n) {
  if (n == 0) return;
  for (auto& w : tile->words) {
    if (w == 0) continue;
    if (w == 0xFFFFFFFFu) w = RunMask(0, 32 - n);
    else w = SwapBytes32(SwapBytes32(w) << n);
  }
}

void ShiftTileRight(Tile* tile, std::uint32_t n) {
  if (n == 0) return;
  for (auto& w : tile->words) {
    if (w == 0) continue;
    if (w == 0xFFFFFFFFu) w = RunMask(n, 32 - n);
    else w = SwapBytes32(SwapBytes32(w) >> n);
  }
}

void ShiftTileUp(Tile* tile, std::uint32_t n) {
  for (std::uint32_t k = 0; k + n < 32; ++k) tile->words[k] = tile->words[k + n];
  for (std::uint32_t k = 32 - n; k < 32; ++k) tile->words[k] = 0;
}

void ShiftTileDown(Tile* tile, std::uint32_t n) {
  for (std::uint32_t k = 32; k-- > n;) tile->words[k] = tile->words[k - n];
  for (std::uint32_t k = 0; k < n; ++k) tile->words[k] = 0;
}

void ClearTileRows(Tile* tile, std::uint32_t offset, std::uint32_t length, std::uint32_t firstRow,
                   std::uint32_t count) {
  if (count < 1 || count > 32) return;
  std::uint32_t mask = ClearMask(offset, length);
  for (std::uint32_t k = firstRow; k < firstRow + count; ++k) tile->words[k] &= mask;
}

void SetTileRows(Tile* tile, std::uint32_t offset, std::uint32_t length, std::uint32_t firstRow,
                 std::uint32_t count) {
  if (count < 1 || count > 32) return;
  std::uint32_t mask = RunMask(offset, length);
  for (std::uint32_t k = firstRow; k < firstRow + count; ++k) tile->words[k] |= mask;
}

std::uint32_t CeilToUnsigned(double x) {
  std::uint32_t t = std::uint32_t(x);
  return x > double(t) ? t + 1 : t;
}
