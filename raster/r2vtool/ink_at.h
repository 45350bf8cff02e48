// The pixel nearest a point, read in place: passes that walk across strokes look at millions of
// single pixels, and a library call per rounding and per pixel cost more than the look itself.
#pragma once

#include <cmath>
#include <cstdint>

#include "raster/picture/ink_across.h"
#include "raster/picture/mask_tables.h"
#include "raster/picture/tpicture.h"

// The whole number nearest v, halves away from zero, exactly as std::round (the sign of a zero
// included), without the library call: the walks round every position they ask about. Below 2^52
// the fraction a truncation leaves is exact.
inline double r2vRoundHalfAway(double v) {
  const double magnitude = std::fabs(v);
  if (!(magnitude < 0x1p52)) return std::round(v);
  double whole = double(std::int64_t(magnitude));
  if (magnitude - whole >= 0.5) whole += 1;
  return std::copysign(whole, v);
}

// The greatest whole number not above v, as std::floor gives it (but for the sign of a zero),
// without the library call: the walks look up a cell for every pixel they meet.
inline double r2vFloor(double v) {
  if (!(std::fabs(v) < 0x1p52)) return std::floor(v);
  const double whole = double(std::int64_t(v));
  return whole > v ? whole - 1 : whole;
}

// Whether the pixel at (column, row) is black, given the slot of the tile holding it.
inline bool r2vInkInSlot(TileSlot slot, std::uint32_t column, std::uint32_t row) {
  if (SlotIsWhite(slot)) return false;
  if (SlotIsBlack(slot)) return true;
  return (SlotTile(slot)->words[row % kTileSide] & RunMask(column % kTileSide, 1)) != 0;
}

// The slot of the tile holding the pixel at (column, row), inside the picture.
inline TileSlot r2vSlotAt(const TPicture* picture, std::uint32_t column, std::uint32_t row) {
  return picture->rowDirectory[row / kTileSide][column / kTileSide];
}

// Whether the pixel at (column, row), inside the picture, is black.
inline bool r2vInkAtPixel(const TPicture* picture, std::uint32_t column, std::uint32_t row) {
  return r2vInkInSlot(r2vSlotAt(picture, column, row), column, row);
}

// Whether (x, y) lies nearer a pixel centre of the picture than any centre outside it.
inline bool r2vInsidePicture(const TPicture* picture, double x, double y) {
  return InkAcrossInside(picture, x, y);
}

// The whole coordinate nearest v, inside the picture (halves round away from zero): its
// fraction is exact below 2^32.
inline std::uint32_t r2vNearestWhole(double v) { return InkAcrossNearestWhole(v); }

// Whether the pixel whose centre lies nearest (x, y), inside the picture, is black; pixel centres
// stand on whole coordinates and halves round away from zero.
inline bool r2vInkAtInside(const TPicture* picture, double x, double y) {
  return r2vInkAtPixel(picture, r2vNearestWhole(x), r2vNearestWhole(y));
}

// Whether the pixel whose centre lies nearest (x, y) is black; nothing outside the picture is.
inline bool r2vInkAt(const TPicture* picture, double x, double y) {
  return r2vInsidePicture(picture, x, y) && r2vInkAtInside(picture, x, y);
}

// How many black pixels have their centres within `reach` (at most 2 px) of (x, y).
inline int r2vInkWithin(const TPicture* picture, double x, double y, double reach) {
  int black = 0;
  for (int dy = -2; dy <= 2; ++dy) {
    for (int dx = -2; dx <= 2; ++dx) {
      const double px = r2vRoundHalfAway(x) + dx, py = r2vRoundHalfAway(y) + dy;
      black += std::hypot(px - x, py - y) <= reach && r2vInkAt(picture, px, py);
    }
  }
  return black;
}
