// A plain model of the two picture scalers, pixel by pixel on the bit model: which source rows
// make each output row, and how a row's columns are mapped when it is magnified, copied or
// shrunk. It follows the written definitions step for step (the same double and float roundings)
// but shares no code with the scalers, which work on words, tables and run lists.
#pragma once

#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#include "tests/support/picture_model.h"

namespace scaler_model {

using Row = std::vector<std::uint8_t>;                // one pixel a byte
using Runs = std::vector<std::pair<std::int32_t, std::int32_t>>;  // {first, end exclusive}

inline Row OrRows(const BitPicture& picture, std::uint32_t r0, std::uint32_t r1) {
  Row row(picture.columns, 0);
  for (std::uint32_t r = r0; r <= r1; ++r)
    for (std::uint32_t x = 0; x < picture.columns; ++x) row[x] |= picture.at(x, r);
  return row;
}

// Maximal runs of pixels first .. last (a run reaching last ends at last + 1).
inline Runs RunsOf(const Row& row, std::int64_t first, std::int64_t last) {
  Runs runs;
  for (std::int64_t x = first; x <= last; ++x) {
    if (!row[std::size_t(x)]) continue;
    std::int64_t end = x;
    while (end <= last && row[std::size_t(end)]) ++end;
    runs.emplace_back(std::int32_t(x), std::int32_t(end));
    x = end;
  }
  return runs;
}

inline Runs Translated(Runs runs, std::int64_t dx) {
  for (auto& [f, e] : runs) {
    f = std::int32_t(f + dx);
    e = std::int32_t(e + dx);
  }
  return runs;
}

// Runs mapped through v x scale - offset, halves rounded up, clipped to 0 .. width; mapping stops
// at the first run that starts at or beyond the width.
inline Runs ScaleClip(const Runs& source, double scale, double offset, std::int32_t width) {
  Runs out;
  for (auto [first, end] : source) {
    double fs = first * scale - offset, es = end * scale - offset;
    if (es <= 0) continue;
    std::int32_t e = std::int32_t(es + 0.5);
    std::int32_t f = fs <= 0 ? 0 : std::int32_t(fs + 0.5);
    if (f >= width) break;
    if (e >= width) {
      out.emplace_back(f, width);
      break;
    }
    out.emplace_back(f, e);
  }
  return out;
}

// The shrink of a row onto outputPixels pixels: source pixel p of byte k goes to output pixel
// trunc(o(k)) - 1 - floor((7 - p mod 8) x width(k) / 8), o accumulated in single precision. Output
// pixels below 0 and beyond `limit` pixels are dropped.
inline Row Shrunk(const Row& source, std::int64_t sourcePixels, std::int64_t outputPixels,
                  std::size_t limit) {
  Row out(limit, 0);
  outputPixels = std::min(outputPixels, sourcePixels);
  const float ratio = float(outputPixels) / float(sourcePixels);
  const float step = 8.0f * ratio;
  float h = 0;
  for (std::size_t k = 0; k * 8 < source.size() && float(outputPixels) > h; ++k) {
    const float o = h + step;
    int width = int(o) - int(h);
    if (width == 0) width = 1;
    for (int p = 0; p < 8; ++p) {
      std::size_t x = k * 8 + std::size_t(p);
      if (x >= source.size() || !source[x]) continue;
      std::int64_t target = std::int64_t(o) - 1 - (7 - p) * width / 8;
      if (target >= 0 && std::size_t(target) < limit) out[std::size_t(target)] = 1;
    }
    h = o;
  }
  return out;
}

inline Row Painted(const Runs& runs, std::size_t size) {
  Row row(size, 0);
  for (auto [f, e] : runs)
    for (std::int64_t x = std::max(f, 0); x < e && std::size_t(x) < size; ++x) row[std::size_t(x)] = 1;
  return row;
}

// The source rows of each output row of the display scaler.
inline std::vector<std::pair<std::uint32_t, std::uint32_t>> WindowRows(
    std::uint32_t pictureRows, std::int32_t canvasRows, double firstRow, double lastRow) {
  std::vector<std::pair<std::uint32_t, std::uint32_t>> out;
  const double gy = (lastRow - firstRow) / canvasRows;
  if (gy <= 1) {
    double fraction = firstRow - std::trunc(firstRow);
    for (std::int64_t i = std::int64_t(firstRow); i <= std::int64_t(std::ceil(lastRow)) - 1; ++i) {
      if (gy < 1) {
        while (fraction < 1 && std::int32_t(out.size()) < canvasRows) {
          out.emplace_back(std::uint32_t(i), std::uint32_t(i));
          fraction += gy;
        }
        fraction -= 1;
      } else if (std::int32_t(out.size()) < canvasRows) {
        out.emplace_back(std::uint32_t(i), std::uint32_t(i));
      }
    }
    return out;
  }
  if (std::trunc(lastRow) >= pictureRows) lastRow = pictureRows - 1;
  for (double y = firstRow; y <= lastRow && std::int32_t(out.size()) < canvasRows;) {
    std::uint32_t r0 = std::uint32_t(y);
    y += gy;
    std::uint32_t r1 = std::min(std::uint32_t(y), pictureRows - 1);
    out.emplace_back(r0, r1);
  }
  return out;
}

// One delivered canvas row of the display scaler: its run list, or its packed pixels (whole
// words of the canvas, white outside x offset .. x offset + canvas columns).
struct WindowRow {
  Runs runs;
  Row pixels;
};

struct Window {
  std::int32_t xOffset, canvasRows, canvasColumns;
  double firstRow, firstColumn, lastRow, lastColumn;
  bool packed;
};

inline WindowRow WindowColumns(const BitPicture& picture, const Window& w, std::uint32_t r0,
                               std::uint32_t r1) {
  const double gx = (w.lastColumn - w.firstColumn) / w.canvasColumns;
  const std::int64_t c0 = std::int64_t(w.firstColumn), c1 = std::int64_t(std::ceil(w.lastColumn)) - 1;
  const std::int64_t width = c1 - c0 + 1;
  const std::int32_t canvasEnd = w.xOffset + w.canvasColumns;
  const std::size_t words = std::size_t(std::max(canvasEnd, 0) + 31) / 32;
  Row source = OrRows(picture, r0, r1);
  WindowRow out;
  if (gx < 1) {
    const double scale = 1 / gx;
    out.runs = r0 == r1 ? ScaleClip(RunsOf(source, c0, c1), scale, w.firstColumn * scale - w.xOffset, canvasEnd)
                        : ScaleClip(Translated(RunsOf(source, c0, c1), -c0), scale, -double(w.xOffset), canvasEnd);
    if (w.packed) out.pixels = Painted(out.runs, words * 32);
  } else if (gx == 1) {
    out.runs = Translated(RunsOf(source, c0, c1), w.xOffset - c0);
    if (w.packed) out.pixels = Painted(out.runs, words * 32);
  } else {
    Row relative(std::size_t(width), 0);
    for (std::int64_t p = 0; p < width; ++p) relative[std::size_t(p)] = source[std::size_t(c0 + p)];
    const std::int64_t outputPixels = std::int64_t(std::trunc(double(picture.columns - 1) / gx)) + 1;
    const std::int64_t lastBit =
        std::int64_t(std::min<double>(w.canvasColumns, std::trunc(double(width) / gx))) - 1;
    Row reduced = Shrunk(relative, picture.columns, outputPixels, words * 32 + 64);
    if (w.packed) {
      out.pixels.assign(words * 32, 0);
      for (std::size_t x = 0; x + w.xOffset < words * 32; ++x) out.pixels[x + w.xOffset] = reduced[x];
    } else {
      out.runs = lastBit < 0 ? Runs{} : Translated(RunsOf(reduced, 0, lastBit), w.xOffset);
    }
  }
  if (w.packed) {
    for (std::size_t x = 0; x < out.pixels.size(); ++x)
      if (std::int64_t(x) < w.xOffset || std::int64_t(x) >= canvasEnd) out.pixels[x] = 0;
    out.runs.clear();
  }
  return out;
}

// The picture scaler's result, pixel by pixel.
inline BitPicture ScaledPicture(const BitPicture& picture, double rowFactor, double columnFactor) {
  const std::uint32_t rows = picture.rows, columns = picture.columns;
  const auto outRows = std::uint32_t(std::trunc(rows / (1 / rowFactor) + 1));
  const auto outColumns = std::uint32_t(std::trunc(columns / (1 / columnFactor) + 1));
  BitPicture out(outRows, outColumns);
  const std::uint64_t factor = std::uint64_t(std::trunc(32768 * columnFactor));
  auto columnsOf = [&](std::uint32_t r0, std::uint32_t r1) {
    Row source = OrRows(picture, r0, r1);
    if (columnFactor == 1) return source;
    if (columnFactor > 1) {
      Runs runs = RunsOf(source, 0, columns - 1);
      for (auto& [f, e] : runs) {
        f = std::int32_t((std::uint64_t(f) * factor) >> 15);
        e = std::int32_t((std::uint64_t(e) * factor) >> 15);
      }
      return Painted(runs, outColumns);
    }
    const std::int64_t outputPixels =
        std::int64_t(std::trunc(double(columns - 1) / (1 / columnFactor))) + 1;
    return Shrunk(source, columns, outputPixels, outColumns);
  };
  auto put = [&](std::uint32_t j, const Row& row) {
    for (std::uint32_t x = 0; x < outColumns && x < row.size(); ++x) out.set(x, j, row[x]);
  };
  std::uint32_t j = 0;
  if (rowFactor >= 1) {
    double s = 0.0;
    for (std::uint32_t k = 0; k < rows; ++k) {
      Row row = columnsOf(k, k);
      if (rowFactor == 1) {
        put(j++, row);
        continue;
      }
      for (; s < 1 && j < outRows; ++j, s += 1 / rowFactor) put(j, row);
      s -= 1;
    }
  } else {
    for (double y = 0.0; y < rows && j < outRows; y += 1 / rowFactor, ++j) {
      std::uint32_t r0 = std::uint32_t(y);
      std::uint32_t r1 = std::min(std::uint32_t(std::min(y + 1 / rowFactor, double(rows))), rows - 1);
      put(j, columnsOf(r0, r1));
    }
  }
  return out;
}

}  // namespace scaler_model
