// Rows as packed 32-bit words, one per tile column, in tile-word bit order.
#include <algorithm>
#include <cstdint>

#include "raster/picture/mask_tables.h"
#include "raster/picture/rast_error.h"
#include "raster/picture/row_access.h"
#include "raster/picture/row_slots.h"
#include "raster/picture/tile_kernels.h"

namespace {

constexpr std::uint32_t kAllOnes = 0xFFFFFFFFu;
constexpr ByteOffsetList kListEnd = -1;

// Limits count so that the words stay inside the tile row; 0 when first tile column is outside.
std::int32_t WordsInGrid(const TPicture* picture, std::uint32_t firstTileColumn, std::int32_t count) {
  if (count <= 0 || firstTileColumn >= picture->tileColumns) return 0;
  return std::int32_t(std::min<std::uint32_t>(std::uint32_t(count), picture->tileColumns - firstTileColumn));
}

// Cuts pixels before first and after last from the first and the last of n words.
void MaskSpanEnds(std::uint32_t* words, std::uint32_t n, std::uint32_t first, std::uint32_t last) {
  if (first % kTileSide != 0) words[0] &= FromColumnMaskTable[first % kTileSide];
  if (last % kTileSide != 31) words[n - 1] &= ~FromColumnMaskTable[(last + 1) % kTileSide];
}

// Keeps a span to be read inside the tile grid; false when nothing of it is left.
bool ClipSpanToGrid(const TPicture* picture, std::uint32_t first, std::uint32_t& last) {
  if (last >= GridColumns(picture)) last = GridColumns(picture) - 1;
  return first <= last;
}

void EndList(ByteOffsetList* list) {
  if (list != nullptr) *list = kListEnd;
}

// Reads columns first .. last of one row as they stand after moving the row by `shift` pixels
// (positive away from column 0, negative towards it); the output starts at the tile word that
// holds shifted column first + shift.
void ReadShiftedRow(TPicture* picture, std::uint32_t row, std::uint32_t first, std::uint32_t last,
                    ByteOffsetList* list, std::uint32_t* words, std::int64_t shift) {
  const TileSlot* slots = RowSlots(picture, row);
  if (slots == nullptr || !ClipSpanToGrid(picture, first, last)) return EndList(list);
  // Pixels moved before column 0 are lost (a left shift requires shift <= first), and so are
  // pixels moved beyond the last column a coordinate can name.
  if (std::int64_t(first) + shift < 0) first = std::uint32_t(-shift);
  if (first > last || std::int64_t(last) + shift > std::int64_t(UINT32_MAX)) return EndList(list);
  const std::uint32_t shiftedFirst = std::uint32_t(std::int64_t(first) + shift);
  const std::uint32_t shiftedLast = std::uint32_t(std::int64_t(last) + shift);
  const std::uint32_t position = shiftedFirst / kTileSide;
  const std::uint32_t count = shiftedLast / kTileSide - position + 1;
  const std::uint32_t wordInTile = row % kTileSide;
  // Each tile column of the span lands in two output words (one when the shift is whole words);
  // white slots add nothing, so they are skipped, and words are ORed in register order.
  std::fill(words, words + count, 0u);
  const std::int64_t firstTile = first / kTileSide, lastTile = last / kTileSide;
  for (std::int64_t tile = firstTile; tile <= lastTile; ++tile) {
    const TileSlot value = SlotValue(slots[tile]);
    if (value == kWhiteSlot) continue;
    const std::uint32_t pixels =
        value == kBlackSlot ? kAllOnes : SwapBytes32(SlotTile(value)->words[wordInTile]);
    const std::int64_t to = tile * kTileSide + shift;  // where the tile's first pixel lands
    const std::int64_t wordAt = (to >= 0 ? to / kTileSide : -((-to + kTileSide - 1) / kTileSide)) -
                                std::int64_t(position);
    const std::uint32_t bit = std::uint32_t(to - (wordAt + std::int64_t(position)) * kTileSide);
    if (wordAt >= 0 && wordAt < std::int64_t(count)) words[wordAt] |= pixels >> bit;
    if (bit != 0 && wordAt + 1 >= 0 && wordAt + 1 < std::int64_t(count))
      words[wordAt + 1] |= pixels << (kTileSide - bit);
  }
  for (std::uint32_t k = 0; k < count; ++k) words[k] = SwapBytes32(words[k]);
  MaskSpanEnds(words, count, shiftedFirst, shiftedLast);
  if (list != nullptr) ListNonZeroWords(words, list, std::int32_t(count));
}

}  // namespace

int PutRowWordsTPicture(TPicture* picture, std::uint32_t row, std::uint32_t firstTileColumn,
                        const std::uint32_t* words, std::int32_t count) {
  TileSlot* slots = RowSlots(picture, row);
  if (slots == nullptr) return 1;
  count = WordsInGrid(picture, firstTileColumn, count);
  const std::uint32_t wordInTile = row % kTileSide;
  for (std::int32_t k = 0; k < count; ++k) {
    TileSlot* slot = slots + firstTileColumn + k;
    TileSlot value = SlotValue(*slot);
    Tile* tile;
    if (value == kWhiteSlot || value == kBlackSlot) {
      if (words[k] == (value == kBlackSlot ? kAllOnes : 0u)) continue;
      tile = MaterialiseSlot(picture, slot);
      if (tile == nullptr) return 0;
    } else {
      tile = SlotTile(value);
    }
    tile->words[wordInTile] = words[k];
  }
  return 1;
}

int PutBandWordsTPicture(TPicture* picture, std::uint32_t firstRow, std::uint32_t rowCount,
                         const std::uint32_t* words, std::size_t stride, std::int32_t count) {
  TileSlot* slots = RowSlots(picture, firstRow);
  if (slots == nullptr || firstRow >= picture->rows) return 1;
  const std::uint32_t top = firstRow % kTileSide;
  // A band stops at its tile row and at the picture's last row: the grid's rows below that
  // stay white, and the caller's words need not reach them.
  rowCount = std::min({rowCount, kTileSide - top, picture->rows - firstRow});
  count = WordsInGrid(picture, 0, count);
  const bool wholeTile = top == 0 && rowCount == kTileSide;
  for (std::int32_t k = 0; k < count; ++k) {
    TileSlot* slot = slots + k;
    const TileSlot value = SlotValue(*slot);
    const std::uint32_t* column = words + k;
    Tile* tile;
    if (value == kWhiteSlot || value == kBlackSlot) {
      std::uint32_t any = 0, all = kAllOnes;
      for (std::uint32_t r = 0; r < rowCount; ++r) {
        any |= column[r * stride];
        all &= column[r * stride];
      }
      const bool white = any == 0, black = all == kAllOnes;
      if ((value == kWhiteSlot && white) || (value == kBlackSlot && black)) continue;
      const TileSlot mark = *slot & kJournalMark;
      if (wholeTile && (white || black)) {
        *slot = (white ? kWhiteSlot : kBlackSlot) | mark;
        continue;
      }
      if (wholeTile) {
        tile = GetTPictureTile(picture);
        if (tile == nullptr) {
          RastFail(1, "AllocTPictureTile");
          return 0;
        }
        *slot = TileAsSlot(tile) | mark;
      } else {
        tile = MaterialiseSlot(picture, slot);
        if (tile == nullptr) return 0;
      }
    } else {
      tile = SlotTile(value);
    }
    for (std::uint32_t r = 0; r < rowCount; ++r) tile->words[top + r] = column[r * stride];
  }
  return 1;
}

int OrRowWordsTPicture(TPicture* picture, std::uint32_t row, std::uint32_t firstTileColumn,
                       const std::uint32_t* words, std::int32_t count) {
  TileSlot* slots = RowSlots(picture, row);
  if (slots == nullptr) return 1;
  count = WordsInGrid(picture, firstTileColumn, count);
  for (std::int32_t k = 0; k < count; ++k) {
    if (words[k] == 0) continue;
    if (!ChangeSlotWord(picture, slots + firstTileColumn + k, row % kTileSide, words[k], true)) return 0;
  }
  return 1;
}

const std::uint32_t* OrMaskedRowWordsTPicture(TPicture* picture, std::uint32_t row,
                                              std::uint32_t firstTileColumn,
                                              const std::uint32_t* masks, std::uint32_t* out) {
  const TileSlot* slots = RowSlots(picture, row);
  const std::uint32_t wordInTile = row % kTileSide;
  std::uint32_t k = 0;
  for (; masks[k] != 0; ++k) {
    // Masks beyond the tile row meet no slot and add nothing.
    if (slots == nullptr || firstTileColumn + k >= picture->tileColumns) continue;
    out[k] |= masks[k] & SlotRowWord(slots[firstTileColumn + k], wordInTile);
  }
  return masks + k;
}

std::uint32_t OrMaskedTileWordTPicture(TPicture* picture, std::uint32_t row,
                                       std::uint32_t tileColumn, std::uint32_t mask,
                                       std::uint32_t* accumulator) {
  const TileSlot* slots = RowSlots(picture, row);
  if (slots == nullptr || tileColumn >= picture->tileColumns) return 0;
  std::uint32_t word = SlotRowWord(slots[tileColumn], row % kTileSide);
  if (word == 0) return 0;
  *accumulator |= mask & word;
  return *accumulator;
}

void GetRowWordsTPicture(TPicture* picture, std::uint32_t row, std::uint32_t first,
                         std::uint32_t last, ByteOffsetList* list, std::uint32_t* words) {
  const TileSlot* slots = RowSlots(picture, row);
  if (slots == nullptr || !ClipSpanToGrid(picture, first, last)) return EndList(list);
  const std::uint32_t firstColumn = first / kTileSide;
  const std::uint32_t n = last / kTileSide - firstColumn + 1;
  const std::uint32_t wordInTile = row % kTileSide;
  for (std::uint32_t k = 0; k < n; ++k) {
    TileSlot value = SlotValue(slots[firstColumn + k]);
    if (value == kWhiteSlot) continue;  // the caller's word stays
    words[k] = value == kBlackSlot ? kAllOnes : SlotTile(value)->words[wordInTile];
    if (list != nullptr) *list++ = ByteOffsetList(4 * k);
  }
  EndList(list);
  MaskSpanEnds(words, n, first, last);
}

void GetBandWordsTPicture(TPicture* picture, std::uint32_t firstRow, std::uint32_t lastRow,
                          std::uint32_t first, std::uint32_t last, ByteOffsetList* list,
                          std::uint32_t* words) {
  if (firstRow > lastRow || picture->tileRows == 0) return EndList(list);
  if (lastRow >= picture->tileRows * kTileSide) lastRow = picture->tileRows * kTileSide - 1;
  if (RowSlots(picture, firstRow) == nullptr || !ClipSpanToGrid(picture, first, last))
    return EndList(list);
  const std::uint32_t firstColumn = first / kTileSide;
  const std::uint32_t n = last / kTileSide - firstColumn + 1;
  const std::uint32_t firstTileRow = firstRow / kTileSide;
  const std::uint32_t lastTileRow = lastRow / kTileSide;
  // Within one tile row the list names every non-white slot found on a still-white word;
  // over several tile rows it is made from the finished words.
  ByteOffsetList* slotList = firstTileRow == lastTileRow ? list : nullptr;
  for (std::uint32_t tileRow = firstTileRow; tileRow <= lastTileRow; ++tileRow) {
    const TileSlot* slots = picture->rowDirectory[tileRow];
    std::uint32_t top = tileRow == firstTileRow ? firstRow % kTileSide : 0;
    std::uint32_t bottom = tileRow == lastTileRow ? lastRow % kTileSide : kTileSide - 1;
    for (std::uint32_t k = 0; k < n; ++k) {
      TileSlot value = SlotValue(slots[firstColumn + k]);
      if (value == kWhiteSlot) continue;
      if (slotList != nullptr && words[k] == 0) *slotList++ = ByteOffsetList(4 * k);
      if (value == kBlackSlot) {
        words[k] = kAllOnes;
      } else {
        const Tile* tile = SlotTile(value);
        std::uint32_t band = 0;
        for (std::uint32_t r = top; r <= bottom; ++r) band |= tile->words[r];
        words[k] |= band;
      }
    }
  }
  if (slotList != nullptr) EndList(slotList);
  else if (list != nullptr) ListNonZeroWords(words, list, std::int32_t(n));
  MaskSpanEnds(words, n, first, last);
}

void GetShiftedRowWordsTPicture(TPicture* picture, std::uint32_t row, std::uint32_t first,
                                std::uint32_t last, ByteOffsetList* list, std::uint32_t* words,
                                std::int32_t shift) {
  if (shift < 0) GetRowWordsLeftShiftedTPicture(picture, row, first, last, list, words, std::uint32_t(-std::int64_t(shift)));
  else if (shift == 0) GetRowWordsTPicture(picture, row, first, last, list, words);
  else GetRowWordsRightShiftedTPicture(picture, row, first, last, list, words, std::uint32_t(shift));
}

void GetRowWordsRightShiftedTPicture(TPicture* picture, std::uint32_t row, std::uint32_t first,
                                     std::uint32_t last, ByteOffsetList* list,
                                     std::uint32_t* words, std::uint32_t shift) {
  if (shift == 0) return GetRowWordsTPicture(picture, row, first, last, list, words);
  ReadShiftedRow(picture, row, first, last, list, words, std::int64_t(shift));
}

void GetRowWordsLeftShiftedTPicture(TPicture* picture, std::uint32_t row, std::uint32_t first,
                                    std::uint32_t last, ByteOffsetList* list,
                                    std::uint32_t* words, std::uint32_t shift) {
  if (shift == 0) return GetRowWordsTPicture(picture, row, first, last, list, words);
  ReadShiftedRow(picture, row, first, last, list, words, -std::int64_t(shift));
}

void ListNonZeroWords(const std::uint32_t* words, ByteOffsetList* out, std::int32_t count) {
  for (std::int32_t k = 0; k < count; ++k)
    if (words[k] != 0) *out++ = ByteOffsetList(4 * k);
  *out = kListEnd;
}
