#include "raster/picture/scale.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "raster/picture/bitmap_scale_tables.h"
#include "raster/picture/bitmap_string.h"
#include "raster/picture/row_access.h"
#include "raster/picture/row_slots.h"
#include "raster/picture/scale_buffers.h"
#include "raster/picture/sline.h"
#include "raster/picture/tile_kernels.h"
#include "raster/picture/rast_error.h"

namespace {

// v x factor / 32768 rounded down, in 64 bits: large enlargements must not wrap.
void ScaleRuns(std::int32_t* runs, std::uint64_t factor) {
  for (; runs[0] != kSlineEnd; runs += 2) {
    runs[0] = std::int32_t((std::uint64_t(runs[0]) * factor) >> 15);
    runs[1] = std::int32_t((std::uint64_t(runs[1]) * factor) >> 15);
  }
}

// ---- Whole tiles at a time, for halving and doubling both ways ----

// Whole source tiles in register order, white beyond the rows and the columns.
struct SourceTiles {
  TPicture* picture;
  std::uint32_t lastTile;  // the tile column holding the last column
  std::uint32_t lastMask;  // the real columns of that tile column

  bool White(std::uint32_t tileRow, std::uint32_t tileColumn) const {
    return tileRow >= picture->tileRows || tileColumn > lastTile ||
           SlotIsWhite(picture->rowDirectory[tileRow][tileColumn]);
  }
  // The first `count` rows of the tile into words.
  void Read(std::uint32_t tileRow, std::uint32_t tileColumn, std::uint32_t count,
            std::uint32_t* words) const {
    if (White(tileRow, tileColumn)) {
      std::fill(words, words + count, 0u);
      return;
    }
    const TileSlot value = SlotValue(picture->rowDirectory[tileRow][tileColumn]);
    const std::uint32_t mask = tileColumn == lastTile ? lastMask : 0xFFFFFFFFu;
    const std::uint32_t inPicture = std::min(count, picture->rows - tileRow * kTileSide);
    for (std::uint32_t k = 0; k < inPicture; ++k)
      words[k] = (value == kBlackSlot ? 0xFFFFFFFFu : SwapBytes32(SlotTile(value)->words[k])) & mask;
    std::fill(words + inPicture, words + count, 0u);
  }
};

SourceTiles SourceTilesOf(TPicture* picture) {
  const std::uint32_t columns = picture->columns;
  return {picture, (columns - 1) / kTileSide,
          columns % kTileSide == 0 ? 0xFFFFFFFFu : ~(0xFFFFFFFFu >> (columns % kTileSide))};
}

// Puts 32 words (register order, or memory order when not `swap`) into a slot of the new
// picture: a tile when any is black, as the row writers make one for the first black word.
bool PutTileWords(TPicture* result, TileSlot* slot, const std::uint32_t* words, bool swap = true) {
  std::uint32_t any = 0;
  for (std::uint32_t k = 0; k < kTileSide; ++k) any |= words[k];
  if (any == 0) return true;
  Tile* tile = AllocTPictureTile(result, 0);
  if (tile == nullptr) return false;
  for (std::uint32_t k = 0; k < kTileSide; ++k)
    tile->words[k] = swap ? SwapBytes32(words[k]) : words[k];
  *slot = TileAsSlot(tile);
  return true;
}

// The even bits of a word gathered into its low half, in order.
std::uint32_t GatherEvenBits(std::uint32_t x) {
  x &= 0x55555555u;
  x = (x | (x >> 1)) & 0x33333333u;
  x = (x | (x >> 2)) & 0x0F0F0F0Fu;
  x = (x | (x >> 4)) & 0x00FF00FFu;
  return (x | (x >> 8)) & 0x0000FFFFu;
}

// Register-order pairs of pixels ORed: pixel i of the low half is pixels 2i and 2i + 1.
std::uint32_t HalvePairs(std::uint32_t x) { return GatherEvenBits((x | (x << 1)) >> 1); }

// HalvePairs on a word in memory order, answered in memory order in the low half. A pair never
// straddles a byte, so the pairs gather byte by byte; the nibbles then come out swapped in each
// byte (the first pixel is a byte's high bit). No byte swap: the loop stays in vector registers.
std::uint32_t HalveMemoryPairs(std::uint32_t x) {
  const std::uint32_t y = GatherEvenBits(x | (x >> 1));
  return ((y & 0x0F0Fu) << 4) | ((y >> 4) & 0x0F0Fu);
}

// The 32 words of a slot in memory order; markers read from constant tiles.
const std::uint32_t* SlotWords(TileSlot slot) {
  static const Tile kWhite{};
  static const Tile kBlack = [] {
    Tile tile;
    std::fill(std::begin(tile.words), std::end(tile.words), 0xFFFFFFFFu);
    return tile;
  }();
  return SlotIsWhite(slot) ? kWhite.words : SlotIsBlack(slot) ? kBlack.words : SlotTile(slot)->words;
}

// HalveByTiles' output tile, in memory order, when its source block lies wholly inside the
// picture (no column of the last tile column, no row beyond the last).
void HalveInnerBlock(TPicture* picture, std::uint32_t i, std::uint32_t j, std::uint32_t* words) {
  std::uint32_t left[2 * kTileSide + 1], right[2 * kTileSide + 1];
  for (std::uint32_t half = 0; half < 2; ++half) {
    const TileSlot* slots = picture->rowDirectory[2 * i + half];
    std::copy_n(SlotWords(slots[2 * j]), kTileSide, left + half * kTileSide);
    std::copy_n(SlotWords(slots[2 * j + 1]), kTileSide, right + half * kTileSide);
  }
  left[2 * kTileSide] = SlotWords(picture->rowDirectory[2 * i + 2][2 * j])[0];
  right[2 * kTileSide] = SlotWords(picture->rowDirectory[2 * i + 2][2 * j + 1])[0];
  for (std::uint32_t k = 0; k < kTileSide; ++k) {
    const std::uint32_t l = left[2 * k] | left[2 * k + 1] | left[2 * k + 2];
    const std::uint32_t r = right[2 * k] | right[2 * k + 1] | right[2 * k + 2];
    words[k] = HalveMemoryPairs(l) | (HalveMemoryPairs(r) << 16);
  }
}

// 16 pixels each doubled into 32.
std::uint32_t Spread(std::uint32_t x) {
  x = (x | (x << 8)) & 0x00FF00FFu;
  x = (x | (x << 4)) & 0x0F0F0F0Fu;
  x = (x | (x << 2)) & 0x33333333u;
  x = (x | (x << 1)) & 0x55555555u;
  return x | (x << 1);
}

// Output row y ORs source rows 2y .. 2y + 2 and output pixel x source columns 2x, 2x + 1: what
// the row path gives for factors of exactly one half on an even width. False when a tile could
// not be had.
bool HalveByTiles(TPicture* picture, TPicture* result) {
  const SourceTiles source = SourceTilesOf(picture);
  for (std::uint32_t i = 0; i < result->tileRows && 2 * i < picture->tileRows; ++i) {
    for (std::uint32_t j = 0; j < result->tileColumns && 2 * j <= source.lastTile; ++j) {
      bool white = true;
      for (std::uint32_t r = 2 * i; r <= 2 * i + 2; ++r)
        white = white && source.White(r, 2 * j) && source.White(r, 2 * j + 1);
      if (white) continue;
      std::uint32_t words[kTileSide];
      if (2 * j + 1 < source.lastTile && (2 * i + 2) * kTileSide < picture->rows) {
        HalveInnerBlock(picture, i, j, words);
        if (!PutTileWords(result, &result->rowDirectory[i][j], words, false)) return false;
        continue;
      }
      // Two tile rows and the first row of the third, for the left and the right tile column.
      std::uint32_t left[2 * kTileSide + 1], right[2 * kTileSide + 1];
      source.Read(2 * i, 2 * j, kTileSide, left);
      source.Read(2 * i + 1, 2 * j, kTileSide, left + kTileSide);
      source.Read(2 * i + 2, 2 * j, 1, left + 2 * kTileSide);
      source.Read(2 * i, 2 * j + 1, kTileSide, right);
      source.Read(2 * i + 1, 2 * j + 1, kTileSide, right + kTileSide);
      source.Read(2 * i + 2, 2 * j + 1, 1, right + 2 * kTileSide);
      for (std::uint32_t k = 0; k < kTileSide; ++k) {
        const std::uint32_t l = left[2 * k] | left[2 * k + 1] | left[2 * k + 2];
        const std::uint32_t r = right[2 * k] | right[2 * k + 1] | right[2 * k + 2];
        words[k] = (HalvePairs(l) << 16) | HalvePairs(r);
      }
      if (!PutTileWords(result, &result->rowDirectory[i][j], words)) return false;
    }
  }
  return true;
}

// Output pixel (x, y) is source pixel (x / 2, y / 2): what the row path gives for factors of
// exactly 2. Each source tile makes the four output tiles it covers. False when a tile could not
// be had.
bool DoubleByTiles(TPicture* picture, TPicture* result) {
  const SourceTiles source = SourceTilesOf(picture);
  for (std::uint32_t i = 0; i < picture->tileRows; ++i) {
    for (std::uint32_t j = 0; j <= source.lastTile; ++j) {
      if (source.White(i, j)) continue;
      std::uint32_t pixels[kTileSide];
      source.Read(i, j, kTileSide, pixels);
      std::uint32_t left[2 * kTileSide], right[2 * kTileSide];
      for (std::uint32_t k = 0; k < kTileSide; ++k) {
        left[2 * k] = left[2 * k + 1] = Spread(pixels[k] >> 16);
        right[2 * k] = right[2 * k + 1] = Spread(pixels[k] & 0xFFFFu);
      }
      for (std::uint32_t half = 0; half < 2; ++half) {
        const std::uint32_t row = 2 * i + half;
        if (row >= result->tileRows) break;
        TileSlot* slots = result->rowDirectory[row];
        if (!PutTileWords(result, &slots[2 * j], left + half * kTileSide)) return false;
        if (2 * j + 1 < result->tileColumns &&
            !PutTileWords(result, &slots[2 * j + 1], right + half * kTileSide))
          return false;
      }
    }
  }
  return true;
}

// The listed source words (tile-word order) of a row halved: output pixel i is source pixels 2i
// and 2i + 1 ORed, which is what the byte tables give for a mapping of exactly one half.
void HalveWords(const std::uint32_t* source, const ByteOffsetList* list, std::uint32_t* output) {
  for (; *list >= 0; ++list) {
    const std::int32_t k = *list / 4;
    const std::uint32_t x = SwapBytes32(source[k]);
    if (x == 0) continue;
    const std::uint32_t half = HalvePairs(x);
    output[k / 2] |= SwapBytes32(k % 2 == 0 ? half << 16 : half);
  }
}

// Source words (tile-word order) doubled: output pixel X is source pixel X / 2, as the scaled
// runs of a factor of exactly 2 give. The output has room for 2 x count words.
void DoubleWords(const std::uint32_t* source, std::int32_t count, std::uint32_t* output) {
  for (std::int32_t k = 0; k < count; ++k) {
    const std::uint32_t x = SwapBytes32(source[k]);
    output[2 * k] = x == 0 ? 0 : SwapBytes32(Spread(x >> 16));
    output[2 * k + 1] = x == 0 ? 0 : SwapBytes32(Spread(x & 0xFFFFu));
  }
}

// The rows r0 .. r1 of the source as one output row in the form the column factor needs: scaled
// runs (above 1), the words (exactly 1, in the source row) or the reduced words (below 1, in the
// output row).
struct RowBuilder {
  TPicture* picture;
  double columnFactor;
  std::uint64_t scaleFactor;  // the column factor in 1/32768
  bool halving;   // the column mapping is exactly one half: pairs of pixels ORed
  bool doubling;  // the column factor is exactly 2 and rows are built one by one
  std::uint32_t* sourceRow;
  std::int32_t sourceWords;
  ByteOffsetList* sourceList;
  std::uint32_t* outputRow;
  std::int32_t outputWords;
  std::int32_t* runs;

  void Build(std::uint32_t r0, std::uint32_t r1) const {
    const std::uint32_t last = picture->columns - 1;
    if (doubling) {
      FillBitmapString(sourceRow, sourceWords, 0);
      GetRowWordsTPicture(picture, r0, 0, last, nullptr, sourceRow);
      FillBitmapString(outputRow, outputWords, 0);
      DoubleWords(sourceRow, sourceWords, outputRow);
      return;
    }
    if (columnFactor > 1) {
      if (r0 == r1) {
        GetSlineTPicture(picture, r0, runs, 0, last, nullptr);
      } else {
        FillBitmapString(sourceRow, sourceWords, 0);
        GetBandWordsTPicture(picture, r0, r1, 0, last, nullptr, sourceRow);
        BitmapStringToSline(sourceRow, runs, 0, last);
      }
      ScaleRuns(runs, scaleFactor);
      return;
    }
    FillBitmapString(sourceRow, sourceWords, 0);
    ByteOffsetList* list = columnFactor < 1 ? sourceList : nullptr;
    if (r0 == r1) GetRowWordsTPicture(picture, r0, 0, last, list, sourceRow);
    else GetBandWordsTPicture(picture, r0, r1, 0, last, list, sourceRow);
    if (columnFactor < 1) {
      FillBitmapString(outputRow, outputWords, 0);
      if (halving) HalveWords(sourceRow, sourceList, outputRow);
      else ScaleDownBitmapString(sourceRow, sourceList, outputRow);
    }
  }
};

bool ValidFactor(double factor) { return std::isfinite(factor) && factor > 0; }

// trunc(n / (1 / factor) + 1), or 0 when that is not a size a picture can have.
std::uint32_t ScaledSize(std::uint32_t n, double factor) {
  double size = std::trunc(double(n) / (1 / factor) + 1);
  return size >= 1 && size <= double(kMaxPictureSide) ? std::uint32_t(size) : 0;
}

// Every failure releases the buffers and the new picture; the source stays with the caller.
TPicture* Fail(TPicture* result) {
  FreeScaleBuffers();
  if (result != nullptr) FreeTPicture(result);
  return nullptr;
}

}  // namespace

TPicture* ScaleTPicture(TPicture* picture, double rowFactor, double columnFactor, std::int32_t keep) {
  const std::uint32_t rows = picture->rows, columns = picture->columns;
  const std::uint32_t outRows = ValidFactor(rowFactor) ? ScaledSize(rows, rowFactor) : 0;
  const std::uint32_t outColumns = ValidFactor(columnFactor) ? ScaledSize(columns, columnFactor) : 0;
  if (outRows == 0 || outColumns == 0) {
    RastFail(9, "ScaleTPicture");
    return nullptr;
  }
  TPicture* result = AllocTPicture(outRows, outColumns);
  if (result == nullptr) return nullptr;
  result->columnDpi = picture->columnDpi;
  result->rowDpi = picture->rowDpi;
  if (rows == 0 || columns == 0) {
    if (!keep) FreeTPicture(picture);
    return result;
  }

  // Halving an even width maps every byte onto exactly four output pixels; the general tables
  // give the same pixels, more slowly.
  const std::uint32_t lastOutput =
      columnFactor < 1 ? std::uint32_t(std::trunc(double(columns - 1) / (1 / columnFactor))) : 0;
  const bool halving = columnFactor == 0.5 && 2 * (std::uint64_t(lastOutput) + 1) == columns;
  const bool doubling = columnFactor == 2 && rowFactor >= 1;
  auto writeFailed = [&] {
    if (!keep) {
      rastClearLastError();
      RastFail(19, "ScaleTPicture");
    }
    return Fail(result);
  };
  if ((halving && rowFactor == 0.5) || (doubling && rowFactor == 2)) {
    if (!(halving ? HalveByTiles(picture, result) : DoubleByTiles(picture, result)))
      return writeFailed();
    if (!keep) FreeTPicture(picture);
    return result;
  }

  const std::int32_t sourceWords = BitmapStringWords(std::int32_t(columns));
  const std::int32_t outputWords = BitmapStringWords(std::int32_t(outColumns));
  RowBuilder row{picture, columnFactor, 0, halving, doubling, nullptr, sourceWords, nullptr,
                 nullptr, outputWords + 2, nullptr};
  row.sourceRow = ScaleSourceRow(sourceWords);
  if (row.sourceRow == nullptr) return Fail(result);
  row.sourceList = ScaleSourceList(sourceWords + 1);
  if (row.sourceList == nullptr) {
    RastFail(1, "ScaleTPicture");
    return Fail(result);
  }
  row.outputRow = ScaleOutputRow(outputWords + 2);
  row.runs = row.outputRow != nullptr ? ScaleRunList(0, columns) : nullptr;
  if (row.runs == nullptr) return Fail(result);
  if (columnFactor < 1 && !halving &&
      !BuildBitmapScaleTables(0, std::int32_t(columns - 1), 0, std::int32_t(lastOutput)))
    return Fail(result);
  row.scaleFactor = std::uint64_t(std::trunc(32768 * columnFactor));

  // A row written into the new picture. Without memory the scaling reports its own code in
  // place of the allocator's, unless the caller keeps the source.
  const std::uint32_t* written = columnFactor == 1 ? row.sourceRow : row.outputRow;
  const std::int32_t writtenWords = columnFactor == 1 ? sourceWords : outputWords;
  auto put = [&](std::uint32_t j) {
    if (columnFactor > 1 && rowFactor < 1) return PutSlineTPicture(result, j, row.runs, 1) != 0;
    return PutRowWordsTPicture(result, j, 0, written, writtenWords) != 0;
  };
  auto drawRuns = [&] {
    if (columnFactor <= 1 || doubling) return;
    FillBitmapString(row.outputRow, row.outputWords, 0);
    SlineToBitmapString(row.outputRow, row.runs, 1);
  };

  std::uint32_t j = 0;
  if (rowFactor >= 1) {
    double s = 0.0;
    for (std::uint32_t k = 0; k < rows; ++k) {
      row.Build(k, k);
      drawRuns();
      if (rowFactor > 1) {
        for (; s < 1 && j < outRows; ++j, s += 1 / rowFactor)
          if (!put(j)) return writeFailed();
        s -= 1;
      } else {
        if (!put(j)) return writeFailed();
        ++j;
      }
    }
  } else {
    // Each output row ORs the source rows its step covers, the row at a step boundary included.
    for (double y = 0.0; y < rows && j < outRows; y += 1 / rowFactor, ++j) {
      std::uint32_t r0 = std::uint32_t(y);
      std::uint32_t r1 = std::min(std::uint32_t(std::min(y + 1 / rowFactor, double(rows))), rows - 1);
      row.Build(r0, r1);
      if (!put(j)) return writeFailed();
    }
  }
  if (!keep) FreeTPicture(picture);
  FreeScaleBuffers();
  return result;
}
