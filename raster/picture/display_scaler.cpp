#include "raster/picture/display_scaler.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "raster/picture/bitmap_scale_tables.h"
#include "raster/picture/bitmap_string.h"
#include "raster/picture/mask_tables.h"
#include "raster/picture/row_access.h"
#include "raster/picture/scale_buffers.h"
#include "raster/picture/sline.h"
#include "raster/picture/rast_error.h"

namespace {

constexpr const char* kName = "ScaleTPictureWindow";

// One call of the scaler: the mapping, the output form and the buffers it builds rows in.
struct WindowScaler {
  TPicture* picture;
  void* context;
  std::int32_t* runBuffer;
  SlineRowCallback runCallback;
  std::uint32_t* bitmapBuffer;
  BitmapRowCallback bitmapCallback;
  std::int32_t xOffset;
  std::int32_t canvasRows;
  std::int32_t canvasColumns;
  double gx = 0, gy = 0;
  bool packed = false;
  // Source columns c0 .. c1, W of them, touching L words, c0 at pixel s of its word.
  std::uint32_t c0 = 0, c1 = 0, width = 0, words = 0, start = 0;
  std::int32_t lastOutputBit = 0;  // M: the last bit of a shrunk row
  std::int32_t lastSourceBit = 0;  // o: the last bit of a band shifted to start at c0
  std::int32_t canvasWords = 0;    // B
  std::int32_t outputWords = 0;
  std::uint32_t frontMask = 0, endMask = 0;
  double firstColumn = 0;
  double scale = 0, offset = 0;  // A and B0 of a magnified single row
  std::uint32_t* sourceRow = nullptr;
  ByteOffsetList* sourceList = nullptr;
  std::uint32_t* outputRow = nullptr;
  std::int32_t* sourceRuns = nullptr;
  std::int32_t* mappedRuns = nullptr;

  std::int32_t canvasEnd() const { return xOffset + canvasColumns; }

  bool Prepare() {
    if (gx > 1 || gy > 1) {
      const std::int32_t pictureWords = BitmapStringWords(std::int32_t(picture->columns));
      sourceRow = ScaleSourceRow(pictureWords);
      if (sourceRow == nullptr) return false;
      sourceList = ScaleSourceList(pictureWords + 1);
      if (sourceList == nullptr) {
        RastFail(1, kName);
        return false;
      }
      FillBitmapString(sourceRow, std::int32_t(words), 0);
      if (gx > 1)
        lastOutputBit = std::int32_t(
            std::min<double>(canvasColumns, std::trunc(double(width) / gx)) - 1);
      else
        lastSourceBit = std::int32_t(width) - 1;
    }
    if (packed || gx > 1 || gy > 1) {
      canvasWords = BitmapStringWords(std::max(canvasEnd(), 0));
      // Room for the canvas, for a band of L words before it is shifted, and for what the
      // reducer makes of L words.
      std::int64_t room = std::max<std::int64_t>(canvasWords, words);
      if (gx > 1) room = std::max<std::int64_t>(room, BitmapStringWords(std::int32_t(std::min(
                                                          double(words) * 32 / gx + 2, 2e9))));
      outputWords = std::int32_t(room) + 2;
      outputRow = ScaleOutputRow(outputWords);
      if (outputRow == nullptr) return false;
      frontMask = packed ? RunMask(std::uint32_t(xOffset), 32 - std::uint32_t(xOffset)) : 0;
      std::uint32_t rest = std::uint32_t(std::max(canvasEnd(), 0)) % 32;
      endMask = rest == 0 ? 0xFFFFFFFFu : RunMask(0, rest);
    }
    if (gx > 1) {
      const std::uint32_t last = picture->columns - 1;
      if (!BuildBitmapScaleTables(0, std::int32_t(last), 0,
                                  std::int32_t(std::trunc(double(last) / gx))))
        return false;
    }
    if (gx < 1) {
      sourceRuns = ScaleRunList(0, picture->columns);
      if (sourceRuns == nullptr) return false;
      scale = 1 / gx;
      offset = firstColumn * scale - xOffset;
      if (packed) {
        mappedRuns = ScaleRunList(
            1, std::uint32_t(std::max<std::int64_t>(canvasEnd(), picture->columns)));
        if (mappedRuns == nullptr) return false;
      }
    }
    return true;
  }

  // Rows r0 .. r1 ORed into one canvas row: a run list in the current run buffer, or a packed
  // row in the output row.
  void Build(std::uint32_t r0, std::uint32_t r1) {
    if (gx < 1) BuildMagnified(r0, r1);
    else if (gx == 1) BuildEqual(r0, r1);
    else BuildShrunk(r0, r1);
    if (packed) {
      outputRow[0] &= frontMask;
      outputRow[canvasWords - 1] &= endMask;
    }
  }

  void BuildMagnified(std::uint32_t r0, std::uint32_t r1) {
    std::int32_t* target = packed ? mappedRuns : runBuffer;
    if (r0 == r1) {
      GetSlineTPicture(picture, r0, sourceRuns, c0, c1, nullptr);
      scale_clip_sline(sourceRuns, target, scale, offset, canvasEnd());
    } else {
      // The band's columns count from c0; the fraction of the first column is not used here.
      FillBitmapString(sourceRow, std::int32_t(words), 0);
      GetBandWordsTPicture(picture, r0, r1, c0, c1, nullptr, sourceRow);
      ShiftBitmapString(sourceRow, std::int32_t(words), std::int16_t(-std::int32_t(start)));
      BitmapStringToSline(sourceRow, sourceRuns, 0, std::uint32_t(lastSourceBit));
      scale_clip_sline(sourceRuns, target, scale, -double(xOffset), canvasEnd());
    }
    if (packed) {
      FillBitmapString(outputRow, outputWords, 0);
      SlineToBitmapString(outputRow, target, 1);
    }
  }

  void BuildEqual(std::uint32_t r0, std::uint32_t r1) {
    const std::int32_t shift = xOffset - std::int32_t(start);
    if (r0 == r1) {
      if (packed) {
        FillBitmapString(outputRow, outputWords, 0);
        GetShiftedRowWordsTPicture(picture, r0, c0, c1, nullptr, outputRow, shift);
      } else {
        GetSlineTPicture(picture, r0, runBuffer, c0, c1, nullptr);
        translate_sline(runBuffer, xOffset - std::int32_t(c0));
      }
      return;
    }
    // Column 32 x (c0 / 32) lands at pixel 0 of the band.
    FillBitmapString(outputRow, outputWords, 0);
    GetBandWordsTPicture(picture, r0, r1, c0, c1, nullptr, outputRow);
    if (packed) {
      // Shifted over every word the band holds, so that pixels moving left from beyond the
      // canvas's last word reach it.
      ShiftBitmapString(outputRow, std::max<std::int32_t>(canvasWords, std::int32_t(words)),
                        std::int16_t(shift));
    } else {
      BitmapStringToSline(outputRow, runBuffer, 0, std::uint32_t(lastSourceBit) + start);
      translate_sline(runBuffer, shift);
    }
  }

  void BuildShrunk(std::uint32_t r0, std::uint32_t r1) {
    FillBitmapString(sourceRow, std::int32_t(words), 0);
    if (r0 == r1) {
      GetShiftedRowWordsTPicture(picture, r0, c0, c1, sourceList, sourceRow,
                                 -std::int32_t(start));
    } else {
      GetBandWordsTPicture(picture, r0, r1, c0, c1, nullptr, sourceRow);
      ShiftBitmapString(sourceRow, std::int32_t(words), std::int16_t(-std::int32_t(start)));
      ListNonZeroWords(sourceRow, sourceList, std::int32_t(words));
    }
    FillBitmapString(outputRow, outputWords, 0);
    ScaleDownBitmapString(sourceRow, sourceList, outputRow);
    if (packed) {
      ShiftBitmapString(outputRow, canvasWords, std::int16_t(xOffset));
    } else if (lastOutputBit < 0) {
      runBuffer[0] = runBuffer[1] = kSlineEnd;
    } else {
      BitmapStringToSline(outputRow, runBuffer, 0, std::uint32_t(lastOutputBit));
      translate_sline(runBuffer, xOffset);
    }
  }

  bool Deliver() {
    if (packed) {
      OrBitmapString(bitmapBuffer, outputRow, canvasWords);
      bitmapBuffer = bitmapCallback(context);
      return bitmapBuffer != nullptr;
    }
    runBuffer = runCallback(context);
    return runBuffer != nullptr;
  }

  bool DeliverRows(double firstRow, double lastRow) {
    std::int32_t delivered = 0;
    if (gy <= 1) {
      // Each source row is built once and delivered as often as its share of the canvas.
      const std::uint32_t last = std::uint32_t(std::ceil(lastRow)) - 1;
      double fraction = firstRow - std::trunc(firstRow);
      for (std::uint32_t i = std::uint32_t(firstRow); i <= last && delivered < canvasRows; ++i) {
        Build(i, i);
        if (gy < 1) {
          for (; fraction < 1 && delivered < canvasRows; ++delivered, fraction += gy)
            if (!Deliver()) return false;
          fraction -= 1;
        } else {
          if (!Deliver()) return false;
          ++delivered;
        }
      }
      return true;
    }
    const std::uint32_t rows = picture->rows;
    if (std::trunc(lastRow) >= rows) lastRow = rows - 1;
    // A row at a group boundary counts for two consecutive canvas rows.
    for (double y = firstRow; y <= lastRow && delivered < canvasRows; ++delivered) {
      std::uint32_t r0 = std::uint32_t(y);
      y += gy;
      std::uint32_t r1 = std::min(std::uint32_t(std::min(y, double(rows))), rows - 1);
      Build(r0, r1);
      if (!Deliver()) return false;
    }
    return true;
  }
};

bool ViewportInside(const TPicture* picture, double firstRow, double firstColumn, double lastRow,
                    double lastColumn) {
  return firstRow >= 0 && firstColumn >= 0 && firstRow < lastRow && firstColumn < lastColumn &&
         lastRow <= picture->rows && lastColumn <= picture->columns;
}

// The line-draw form's state, kept from call to call.
struct LineDrawState {
  LineDrawCallback line = nullptr;
  std::int32_t rowNumber = 0;
  std::int32_t* runs = nullptr;
  std::int64_t capacity = 0;
};

LineDrawState lineDraw;

}  // namespace

std::int32_t ScaleTPictureWindow(TPicture* picture, void* context, std::int32_t* runBuffer,
                                 SlineRowCallback runCallback, std::uint32_t* bitmapBuffer,
                                 BitmapRowCallback bitmapCallback, std::int32_t /*canvasYOffset*/,
                                 std::int32_t canvasXOffset, std::int32_t canvasRows,
                                 std::int32_t canvasColumns, double firstRow, double firstColumn,
                                 double lastRow, double lastColumn) {
  if (canvasRows < 1 || canvasColumns < 1 ||
      std::int64_t(canvasXOffset) + canvasColumns > INT32_MAX ||
      !ViewportInside(picture, firstRow, firstColumn, lastRow, lastColumn))
    return RastFail(9, kName);
  if (runCallback == nullptr && bitmapCallback == nullptr) return RastFail(10, kName);

  WindowScaler scaler{picture, context, runBuffer, runCallback, bitmapBuffer, bitmapCallback,
                      canvasXOffset, canvasRows, canvasColumns};
  scaler.gx = (lastColumn - firstColumn) / canvasColumns;
  scaler.gy = (lastRow - firstRow) / canvasRows;
  if (bitmapCallback != nullptr && (canvasXOffset < 0 || canvasXOffset > 31)) {
    // Packed rows cannot start beyond their first word.
    if (runCallback == nullptr) return RastFail(10, kName);
    scaler.packed = false;
  } else {
    scaler.packed = (scaler.gx < 1 && runCallback == nullptr) ||
                    (scaler.gx >= 1 && bitmapCallback != nullptr);
  }
  if ((scaler.packed ? static_cast<void*>(bitmapBuffer) : runBuffer) == nullptr)
    return RastFail(10, kName);

  scaler.c0 = std::uint32_t(firstColumn);
  scaler.c1 = std::uint32_t(std::ceil(lastColumn)) - 1;
  scaler.width = scaler.c1 - scaler.c0 + 1;
  scaler.words = scaler.c1 / 32 - scaler.c0 / 32 + 1;
  scaler.start = scaler.c0 % 32;
  scaler.firstColumn = firstColumn;

  bool done = scaler.Prepare() && scaler.DeliverRows(firstRow, lastRow);
  FreeScaleBuffers();
  return done ? 1 : 0;
}

std::int32_t ScaleTPictureWindowAsLineDraw(TPicture* picture, LineDrawCallback line,
                                           std::int32_t firstRowNumber, std::int32_t canvasXOffset,
                                           std::int32_t canvasRows, std::int32_t canvasColumns,
                                           double firstRow, double firstColumn, double lastRow,
                                           double lastColumn) {
  lineDraw.line = line;
  // A run list for x offset + canvas columns pixels, and for the one column more that an
  // unscaled viewport with a fractional start reads.
  const std::int64_t needed =
      std::int64_t(std::max(canvasXOffset, 0)) + std::max(canvasColumns, 0) + 7;
  if (needed > lineDraw.capacity) {
    auto* runs = static_cast<std::int32_t*>(std::malloc(std::size_t(needed) * sizeof(std::int32_t)));
    if (runs == nullptr) return 0;
    std::free(lineDraw.runs);
    lineDraw.runs = runs;
    lineDraw.capacity = needed;
  }
  lineDraw.rowNumber = firstRowNumber;
  return ScaleTPictureWindow(picture, nullptr, lineDraw.runs, LineDrawRowCallback, nullptr, nullptr,
                             firstRowNumber, canvasXOffset, canvasRows, canvasColumns, firstRow,
                             firstColumn, lastRow, lastColumn);
}

std::int32_t* LineDrawRowCallback(void* /*context*/) {
  for (const std::int32_t* run = lineDraw.runs; run[0] != kSlineEnd; run += 2)
    lineDraw.line(run[0], run[1] - 1, lineDraw.rowNumber);
  ++lineDraw.rowNumber;
  return lineDraw.runs;
}
