/*
 * Copies a rectangle of a tiled picture into a flat array of 32-bit words, one per tile column and
 * row, and sizes a like array of marks over a box. Both number tile columns from the one holding
 * their left edge, which may lie left of the picture.
 */
#include "raster/rastedit/conversion_footprint_rays.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "raster/picture/mask_tables.h"
#include "raster/picture/row_slots.h"

namespace footprint_rays {

namespace {

static_assert(kTileSide == 32, "a window reads a tile's row as one 32-bit word");

// The tile column of a pixel column, also left of the picture.
std::int64_t TileColumn(std::int64_t x) { return x >= 0 ? x / kTileSide : -((-x - 1) / kTileSide) - 1; }

}  // namespace

void InkWindow::Read(const TPicture* picture, std::int64_t left, std::int64_t top,
                     std::int64_t right, std::int64_t bottom) {
  left_ = left, top_ = top, right_ = right, bottom_ = bottom;
  // Rounds down, not towards zero: column -1 falls in tile -1, not in tile 0.
  firstTile_ = TileColumn(left);
  stride_ = TileColumn(right) - firstTile_ + 1;
  // Bounds are inclusive, and zero is white, so whatever lies outside the picture reads as paper.
  words_.assign(std::size_t(stride_ * (bottom - top + 1)), 0);
  const std::int64_t rows = picture->rows, columns = picture->columns;
  if (columns == 0) return;
  const std::int64_t lastTile = TileColumn(columns - 1);
  // The last tile's columns beyond the picture are white paper.
  const std::uint32_t lastTileMask =
      columns % kTileSide == 0 ? ~0u : ~FromColumnMaskTable[std::size_t(columns % kTileSide)];
  const std::int64_t fromTile = std::max<std::int64_t>(firstTile_, 0);
  const std::int64_t toTile = std::min(firstTile_ + stride_ - 1, lastTile);
  for (std::int64_t y = std::max<std::int64_t>(top, 0); y <= std::min(bottom, rows - 1); ++y) {
    const TileSlot* slots = picture->rowDirectory[y / kTileSide];
    // Shifted by firstTile_ so that the picture's own tile number indexes it: with firstTile_ -1,
    // tile 0 is the row's second word.
    std::uint32_t* row = words_.data() + (y - top) * stride_ - firstTile_;
    for (std::int64_t tile = fromTile; tile <= toTile; ++tile) {
      const std::uint32_t word = SlotRowWord(slots[tile], std::uint32_t(y % kTileSide));
      row[tile] = tile == lastTile ? word & lastTileMask : word;
    }
  }
}

// Inverts PixelMaskTable, turning a bit's position, counted from the lowest, back into its pixel
// column.
const std::array<std::int64_t, 32> PixelMarks::kColumnOfBit = [] {
  std::array<std::int64_t, 32> columns{};
  for (std::size_t column = 0; column < 32; ++column)
    columns[std::size_t(std::countr_zero(PixelMaskTable[column]))] = std::int64_t(column);
  return columns;
}();

// Drops all earlier marks; columns 30 to 33 need two words a row.
void PixelMarks::Reset(const PixelBox& box) {
  box_ = box;
  firstTile_ = TileColumn(box.left);
  stride_ = TileColumn(box.right) - firstTile_ + 1;
  words_.assign(std::size_t(stride_ * (box.bottom - box.top + 1)), 0);
}

}  // namespace footprint_rays
