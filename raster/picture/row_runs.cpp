// Rows as run lists and slices: the row writers and the run-list reader.
#include <cstdint>

#include "raster/picture/mask_tables.h"
#include "raster/picture/row_access.h"
#include "raster/picture/row_slots.h"
#include "raster/picture/sline.h"
#include "raster/picture/tile_kernels.h"

namespace {

// Sets or clears columns first .. end - 1 of one row (first < end <= the grid's columns): the
// table masks at the two ends, whole words between them.
int WriteRun(TPicture* picture, TileSlot* slots, std::uint32_t wordInTile, std::uint32_t first,
             std::uint32_t end, bool set) {
  std::uint32_t column = first / kTileSide;
  std::uint32_t lastColumn = (end - 1) / kTileSide;
  std::uint32_t offset = first % kTileSide;
  if (column == lastColumn)
    return ChangeSlotWord(picture, slots + column, wordInTile, RunMask(offset, end - first), set);
  if (!ChangeSlotWord(picture, slots + column, wordInTile, FromColumnMaskTable[offset], set)) return 0;
  for (++column; column < lastColumn; ++column)
    if (!ChangeSlotWord(picture, slots + column, wordInTile, 0xFFFFFFFFu, set)) return 0;
  std::uint32_t tail = end - lastColumn * kTileSide;  // 1 .. 32 pixels
  return ChangeSlotWord(picture, slots + lastColumn, wordInTile, ~FromColumnMaskTable[tail], set);
}

}  // namespace

int PutSlineTPicture(TPicture* picture, std::uint32_t row, const std::int32_t* runs,
                     std::int32_t colour) {
  TileSlot* slots = RowSlots(picture, row);
  if (slots == nullptr) return 1;
  const std::uint32_t wordInTile = row % kTileSide;
  const bool set = colour == 1;
  const std::uint32_t columns = picture->columns;
  for (; runs[0] != kSlineEnd; runs += 2) {
    std::uint32_t first = std::uint32_t(runs[0]);
    if (first >= columns) break;  // also ends the list at any negative first value
    std::int64_t end = runs[1];
    if (end > std::int64_t(columns)) end = columns;
    if (end <= std::int64_t(first)) continue;  // empty and reversed runs write nothing
    if (!WriteRun(picture, slots, wordInTile, first, std::uint32_t(end), set)) return 0;
  }
  return 1;
}

int PutSliceTPicture(TPicture* picture, std::uint32_t row, std::uint32_t first, std::int32_t last,
                     std::int32_t colour) {
  TileSlot* slots = RowSlots(picture, row);
  if (slots == nullptr) return 1;
  // Callers clip to the picture; the tile grid bound only keeps a stray slice inside memory.
  std::int64_t end = std::int64_t(last) + 1;
  if (end > std::int64_t(GridColumns(picture))) end = GridColumns(picture);
  if (end <= std::int64_t(first)) return 1;
  return WriteRun(picture, slots, row % kTileSide, first, std::uint32_t(end), colour == 1);
}

void GetSlineTPicture(TPicture* picture, std::uint32_t row, std::int32_t* runs, std::uint32_t first,
                      std::uint32_t last, std::int32_t** lastEnd) {
  std::int32_t* out = runs;
  const TileSlot* slots = RowSlots(picture, row);
  if (slots != nullptr && last >= GridColumns(picture)) last = GridColumns(picture) - 1;
  if (slots != nullptr && first <= last) {
    const std::uint32_t wordInTile = row % kTileSide;
    const std::uint32_t firstColumn = first / kTileSide;
    const std::uint32_t lastColumn = last / kTileSide;
    // Colour of the pixel before the current word: 1 while a run is open.
    std::uint32_t open = 0;
    for (std::uint32_t column = firstColumn; column <= lastColumn; ++column) {
      std::uint32_t word = SlotRowWord(slots[column], wordInTile);
      if (column == firstColumn) word &= FromColumnMaskTable[first % kTileSide];
      if (column == lastColumn && last % kTileSide != 31)
        word &= ~FromColumnMaskTable[(last + 1) % kTileSide];
      // In register order bit 31 - i is pixel i; a set bit of `changes` marks a pixel whose
      // colour differs from the one before it, that is a run boundary. Uniform words that
      // continue the current colour have none and cost one step.
      std::uint32_t pixels = SwapBytes32(word);
      std::uint32_t changes = pixels ^ ((pixels >> 1) | (open << 31));
      const std::int32_t base = std::int32_t(column * kTileSide);
      while (changes != 0) {
        int i = __builtin_clz(changes);
        *out++ = base + i;
        changes ^= 0x80000000u >> i;
      }
      open = pixels & 1u;
    }
    if (open != 0) *out++ = std::int32_t(last) + 1;
  }
  if (lastEnd != nullptr) *lastEnd = out != runs ? out - 1 : runs + 1;
  out[0] = kSlineEnd;
  out[1] = kSlineEnd;
}

int PutColumnSlineTPicture(TPicture* picture, std::uint32_t column, const std::int32_t* runs,
                           std::int32_t colour) {
  if (colour != 0 && colour != 1) return 1;
  if (column >= GridColumns(picture)) return 1;
  const std::uint32_t tileColumn = column / kTileSide;
  const std::uint32_t mask = PixelMaskTable[column % kTileSide];
  // Runs must lie within the rows; the bound only keeps a stray run inside the tile grid.
  const std::uint32_t rows = picture->rows;
  for (; runs[0] != kSlineEnd; runs += 2) {
    std::uint32_t first = std::uint32_t(runs[0]);
    if (first >= rows) break;
    std::int64_t end = runs[1];
    if (end > std::int64_t(rows)) end = rows;
    for (std::uint32_t row = first; std::int64_t(row) < end; ++row) {
      TileSlot* slot = &picture->rowDirectory[row / kTileSide][tileColumn];
      if (!ChangeSlotWord(picture, slot, row % kTileSide, mask, colour == 1)) return 0;
    }
  }
  return 1;
}
