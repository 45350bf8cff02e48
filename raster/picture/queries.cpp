#include "raster/picture/queries.h"

#include <cstdio>

#include "raster/picture/row_access.h"
#include "raster/picture/sline.h"

namespace {

// Searched distances start above any real one; the search answers 0 when none was found.
constexpr std::int64_t kNoDistance = INT64_MAX;

std::int64_t Square(std::int64_t v) { return v * v; }

}  // namespace

int PixelIsWhiteTPicture(TPicture* picture, std::int32_t column, std::int32_t row) {
  if (column < 0 || row < 0 || std::uint32_t(column) >= picture->columns ||
      std::uint32_t(row) >= picture->rows)
    return 1;
  std::int32_t runs[4];
  GetSlineTPicture(picture, std::uint32_t(row), runs, std::uint32_t(column), std::uint32_t(column),
                   nullptr);
  return runs[0] == kSlineEnd ? 1 : 0;
}

int FindClosestBlackPixelTPicture(TPicture* picture, std::int32_t x, std::int32_t y,
                                  std::int32_t* column, std::int32_t* row) {
  if (picture->rows == 0 || picture->columns == 0) return 0;
  std::int32_t* runs = alloc_sline(picture->columns);
  if (runs == nullptr) return 0;
  std::int64_t best = kNoDistance;
  for (std::uint32_t r = 0; r < picture->rows; ++r) {
    GetSlineTPicture(picture, r, runs, 0, picture->columns - 1, nullptr);
    ClosestBlackPixelInRow(x, y, std::int32_t(r), runs, column, row, &best);
  }
  free_sline(runs);
  return best < kNoDistance ? 1 : 0;
}

void ClosestBlackPixelInRow(std::int32_t x, std::int32_t y, std::int32_t row,
                            const std::int32_t* runs, std::int32_t* column, std::int32_t* rowOut,
                            std::int64_t* best) {
  const std::int64_t d = Square(std::int64_t(row) - y);
  auto take = [&](std::int32_t c, std::int64_t distance) {
    if (distance >= *best) return false;
    *best = distance;
    *column = c;
    *rowOut = row;
    return true;
  };
  for (; runs[0] != kSlineEnd; runs += 2) {
    std::int32_t first = runs[0], last = runs[1] - 1;
    if (first >= x) {
      // Later runs lie further right.
      if (take(first, d + Square(std::int64_t(first) - x))) return;
    } else if (last <= x) {
      take(last, d + Square(std::int64_t(x) - last));
    } else {
      take(x, d);
    }
  }
}

int PrintTileStatisticsTPicture(TPicture* picture) {
  int white = 0, black = 0, tiles = 0, whiteMarked = 0, blackMarked = 0, tilesMarked = 0;
  const TileSlot* slots = TPictureSlots(picture);
  for (std::uint32_t i = 0; i < picture->tileCount; ++i) {
    bool marked = (slots[i] & kJournalMark) != 0;
    if (SlotIsWhite(slots[i])) {
      ++white;
      whiteMarked += marked;
    } else if (SlotIsBlack(slots[i])) {
      ++black;
      blackMarked += marked;
    } else {
      ++tiles;
      tilesMarked += marked;
    }
  }
  std::printf("W = %d, B = %d, G = %d WP= %d, BP=%d, GP=%d\n", white, black, tiles, whiteMarked,
              blackMarked, tilesMarked);
  return white + black + tiles;
}
