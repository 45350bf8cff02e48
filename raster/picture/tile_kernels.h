// Operations on one 32 x 32 tile, and the byte-order helpers around tile words.
#pragma once

#include <cstdint>

#include "raster/picture/tpicture.h"

void FillTile(Tile* tile, std::int32_t word);
void CopyTileWords(const Tile* source, Tile* destination);
// A new tile from the picture's pool holding a copy of source; null after reporting error 1.
Tile* CopyTile(TPicture* picture, const Tile* source);
void InvertTile(Tile* tile);
void OrTile(Tile* destination, const Tile* source);
void XorTile(Tile* destination, const Tile* source);
void AndTile(Tile* destination, const Tile* source);
void AndNotTile(Tile* destination, const Tile* source);
int IsTileWhite(const Tile* tile);
int IsTileBlack(const Tile* tile);
void ShiftTileLeft(Tile* tile, std::uint32_t n);
void ShiftTileRight(Tile* tile, std::uint32_t n);
void ShiftTileUp(Tile* tile, std::uint32_t n);
void ShiftTileDown(Tile* tile, std::uint32_t n);
void ClearTileRows(Tile* tile, std::uint32_t offset, std::uint32_t length, std::uint32_t firstRow,
                   std::uint32_t count);
void SetTileRows(Tile* tile, std::uint32_t offset, std::uint32_t length, std::uint32_t firstRow,
                 std::uint32_t count);

// Tile-word order to register order (bit 31 = pixel 0) and back.
inline std::uint32_t SwapBytes32(std::uint32_t word) { return __builtin_bswap32(word); }
std::uint32_t CeilToUnsigned(double x);
