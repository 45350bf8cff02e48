#include "raster/draw/span_writers.h"

#include <algorithm>

#include "raster/picture/mask_tables.h"
#include "raster/picture/row_access.h"

TilePainter MakeTilePainter(TPicture* picture, std::int32_t colour) {
  const bool black = colour == 1;
  return TilePainter{picture, black, black ? kBlackSlot : kWhiteSlot,
                     black ? kWhiteSlot : kBlackSlot, black ? 0 : -1};
}

int PaintSpan(const TilePainter& painter, std::uint32_t row, std::uint32_t first,
              std::uint32_t last) {
  TileSlot* slots = painter.picture->rowDirectory[row / kTileSide];
  const std::uint32_t wordIndex = row % kTileSide;
  const std::uint32_t firstTile = first / kTileSide;
  const std::uint32_t lastTile = last / kTileSide;
  for (std::uint32_t tileColumn = firstTile; tileColumn <= lastTile; ++tileColumn) {
    TileSlot* slot = &slots[tileColumn];
    const TileSlot value = SlotValue(*slot);
    if (value == painter.doneMarker) continue;
    if (value == painter.otherMarker) {
      Tile* tile = AllocTPictureTile(painter.picture, painter.newTileWord);
      if (tile == nullptr) return 0;
      *slot = TileAsSlot(tile) | (*slot & kJournalMark);
    }
    const std::uint32_t from = tileColumn == firstTile ? first % kTileSide : 0;
    const std::uint32_t to = tileColumn == lastTile ? last % kTileSide : kTileSide - 1;
    std::uint32_t& word = SlotTile(*slot)->words[wordIndex];
    if (painter.black) {
      word |= RunMask(from, to - from + 1);
    } else {
      word &= ClearMask(from, to - from + 1);
    }
  }
  return 1;
}

int PutClippedSpan(TPicture* picture, std::int64_t row, std::int64_t first, std::int64_t last,
                   std::int32_t colour) {
  const std::int64_t rows = picture->rows;
  const std::int64_t columns = picture->columns;
  if (last < first || row < 0 || row >= rows || last < 0 || first >= columns) return 1;
  first = std::max<std::int64_t>(first, 0);
  last = std::min<std::int64_t>(last, columns - 1);
  return PutSliceTPicture(picture, std::uint32_t(row), std::uint32_t(first), std::int32_t(last),
                          colour);
}
