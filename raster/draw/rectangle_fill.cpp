#include "raster/draw/rectangle_fill.h"

#include <algorithm>
#include <utility>

#include "raster/picture/tile_kernels.h"
#include "raster/picture/rast_error.h"

namespace {

// What filling with one colour means for a slot.
struct RectangleColour {
  TileSlot marker;           // the marker that already has the colour
  TileSlot otherMarker;      // the marker a partial fill must materialise
  std::int32_t newTileWord;  // the word that materialised tile starts with
  void (*rowKernel)(Tile*, std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t);
};

// Columns offset .. offset + width - 1 of rows first .. first + count - 1 of the slot's block.
int FillTileBlockTPicture(TPicture* picture, TileSlot* slot, const RectangleColour& colour,
                          std::uint32_t offset, std::uint32_t width, std::uint32_t first,
                          std::uint32_t count) {
  const TileSlot value = SlotValue(*slot);
  if (value == colour.marker) return 1;
  if (value == colour.otherMarker) {
    Tile* tile = AllocTPictureTile(picture, colour.newTileWord);
    if (tile == nullptr) return 0;
    *slot = TileAsSlot(tile) | (*slot & kJournalMark);
  }
  colour.rowKernel(SlotTile(*slot), offset, width, first, count);
  return 1;
}

// An interior block covered completely: it becomes the colour's marker.
void MarkTileBlock(TPicture* picture, TileSlot* slot, const RectangleColour& colour) {
  const TileSlot value = SlotValue(*slot);
  if (value == colour.marker) return;
  if (value != colour.otherMarker) FreeTPictureTile(picture, SlotTile(*slot));
  *slot = colour.marker | (*slot & kJournalMark);
}

}  // namespace

int FillRectangleTPicture(TPicture* picture, std::uint32_t c1, std::uint32_t r1, std::uint32_t c2,
                          std::uint32_t r2, std::int32_t colour) {
  if (TPictureRecords(picture)) return RastFail(3, "FillRectangleTPicture");
  // Callers pass corners in any order and do not all clip: order them and cut them to the
  // picture, so that nothing is ever written outside its tiles.
  if (c1 > c2) std::swap(c1, c2);
  if (r1 > r2) std::swap(r1, r2);
  if (picture->columns == 0 || picture->rows == 0) return 1;
  if (c1 >= picture->columns || r1 >= picture->rows) return 1;
  c2 = std::min(c2, picture->columns - 1);
  r2 = std::min(r2, picture->rows - 1);

  const RectangleColour setup = colour != 0
                                    ? RectangleColour{kBlackSlot, kWhiteSlot, 0, SetTileRows}
                                    : RectangleColour{kWhiteSlot, kBlackSlot, -1, ClearTileRows};

  const std::uint32_t tc1 = c1 / kTileSide, tc2 = c2 / kTileSide;
  const std::uint32_t tr1 = r1 / kTileSide, tr2 = r2 / kTileSide;
  // The rectangle's columns and rows within tile column tc and tile row tr.
  auto firstColumn = [&](std::uint32_t tc) { return tc == tc1 ? c1 % kTileSide : 0u; };
  auto lastColumn = [&](std::uint32_t tc) { return tc == tc2 ? c2 % kTileSide : kTileSide - 1; };
  auto firstRow = [&](std::uint32_t tr) { return tr == tr1 ? r1 % kTileSide : 0u; };
  auto lastRow = [&](std::uint32_t tr) { return tr == tr2 ? r2 % kTileSide : kTileSide - 1; };
  auto fill = [&](std::uint32_t tr, std::uint32_t tc) {
    const std::uint32_t x0 = firstColumn(tc), y0 = firstRow(tr);
    return FillTileBlockTPicture(picture, &picture->rowDirectory[tr][tc], setup, x0,
                                 lastColumn(tc) - x0 + 1, y0, lastRow(tr) - y0 + 1);
  };

  const std::uint32_t nx = tc2 - tc1 + 1, ny = tr2 - tr1 + 1;
  if (nx == 1 || ny == 1) {
    for (std::uint32_t tr = tr1; tr <= tr2; ++tr)
      for (std::uint32_t tc = tc1; tc <= tc2; ++tc)
        if (!fill(tr, tc)) return 0;
    return 1;
  }
  // Corners, then the border columns, then the border rows; only interior blocks become markers.
  if (!fill(tr1, tc1) || !fill(tr1, tc2) || !fill(tr2, tc2) || !fill(tr2, tc1)) return 0;
  for (std::uint32_t tr = tr1 + 1; tr < tr2; ++tr)
    if (!fill(tr, tc1)) return 0;
  for (std::uint32_t tr = tr1 + 1; tr < tr2; ++tr)
    if (!fill(tr, tc2)) return 0;
  for (std::uint32_t tc = tc1 + 1; tc < tc2; ++tc)
    if (!fill(tr1, tc)) return 0;
  for (std::uint32_t tc = tc1 + 1; tc < tc2; ++tc)
    if (!fill(tr2, tc)) return 0;
  for (std::uint32_t tr = tr1 + 1; tr < tr2; ++tr)
    for (std::uint32_t tc = tc1 + 1; tc < tc2; ++tc)
      MarkTileBlock(picture, &picture->rowDirectory[tr][tc], setup);
  return 1;
}
