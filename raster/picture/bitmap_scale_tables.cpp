#include "raster/picture/bitmap_scale_tables.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "raster/picture/rast_error.h"

namespace {

constexpr std::array<std::array<std::uint8_t, 256>, 8> MakeByteReduceTables() {
  std::array<std::array<std::uint8_t, 256>, 8> tables{};
  for (int w = 1; w <= 8; ++w) {
    for (int v = 0; v < 256; ++v) {
      int result = 0;
      for (int p = 0; p < 8; ++p)
        if (v & (0x80 >> p)) result |= 1 << ((7 - p) * w / 8);
      tables[w - 1][v] = std::uint8_t(result);
    }
  }
  return tables;
}

// One entry per source byte: how many output pixels it shrinks to, how far its reduced value
// is shifted, and the output byte that receives the low 8 bits of the shifted value. The
// tables are module state: one build and its reductions at a time. They grow with the widest
// row seen and are never shrunk; byte indexes are 32-bit so that any picture width fits.
struct ScaleTables {
  std::uint8_t* width = nullptr;
  std::uint8_t* shift = nullptr;
  std::int32_t* byteIndex = nullptr;
  std::int64_t capacity = 0;
};

ScaleTables tables;

bool Reserve(std::int64_t entries) {
  if (entries <= tables.capacity) return true;
  const std::size_t n = std::size_t(entries);
  auto* width = static_cast<std::uint8_t*>(std::realloc(tables.width, n));
  if (width != nullptr) tables.width = width;
  auto* shift = static_cast<std::uint8_t*>(std::realloc(tables.shift, n));
  if (shift != nullptr) tables.shift = shift;
  auto* index =
      static_cast<std::int32_t*>(std::realloc(tables.byteIndex, n * sizeof(std::int32_t)));
  if (index != nullptr) tables.byteIndex = index;
  if (width == nullptr || shift == nullptr || index == nullptr) return false;
  tables.capacity = entries;
  return true;
}

}  // namespace

const std::array<std::array<std::uint8_t, 256>, 8> ByteReduceTables = MakeByteReduceTables();

int BuildBitmapScaleTables(std::int32_t firstSource, std::int32_t lastSource,
                           std::int32_t firstOutput, std::int32_t lastOutput) {
  const std::int64_t sourcePixels = std::int64_t(lastSource) - firstSource + 1;
  std::int64_t outputPixels = std::int64_t(lastOutput) - firstOutput + 1;
  const std::int64_t lead = firstSource >= 0 ? firstSource % 32 : 0;
  // Entries for every byte of every source word the row can have, so that a reduction never
  // reads an entry of an earlier, wider mapping.
  const std::int64_t entries = 4 * ((std::max<std::int64_t>(sourcePixels + lead, 0) + 31) / 32) + 8;
  if (!Reserve(entries)) return RastFail(1, "BuildBitmapScaleTables");
  std::fill(tables.width, tables.width + entries, std::uint8_t(0));
  if (sourcePixels < 1 || outputPixels < 1) return 1;
  outputPixels = std::min(outputPixels, sourcePixels);

  // Positions in single precision, accumulated step by step: the pixels that the reducer sets
  // depend on exactly these roundings.
  const float ratio = float(outputPixels) / float(sourcePixels);
  const float step = 8.0f * ratio;
  float h = -float(lead) / ratio;
  std::int64_t k = 0;
  while (h + step <= 0.0f && k < entries) {
    tables.width[k] = 0;
    tables.shift[k] = 0;
    tables.byteIndex[k] = 0;
    ++k;
    h = h + step;
  }
  std::int32_t byteEnd = 8, byteIndex = 0;
  while (float(outputPixels) > h && k < entries) {
    const float o = h + step;
    std::int32_t width = std::int32_t(o) - std::int32_t(h);
    if (width == 0) width = 1;
    std::int32_t d = byteEnd - std::int32_t(o);
    if (d < 0) {
      d += 8;
      byteEnd += 8;
      byteIndex += 1;
    }
    tables.width[k] = std::uint8_t(width);
    tables.shift[k] = std::uint8_t(d);
    tables.byteIndex[k] = byteIndex;
    ++k;
    h = o;
  }
  return 1;
}

void ScaleDownBitmapString(const std::uint32_t* source, const ByteOffsetList* list,
                           std::uint32_t* output) {
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(source);
  auto* out = reinterpret_cast<std::uint8_t*>(output);
  for (; *list >= 0; ++list) {
    for (std::int64_t k = *list; k < std::int64_t(*list) + 4; ++k) {
      const std::uint8_t byte = bytes[k];
      if (byte == 0 || k >= tables.capacity) continue;
      const std::uint8_t width = tables.width[k];
      if (width == 0) continue;
      const std::uint32_t value = std::uint32_t(ByteReduceTables[width - 1][byte])
                                  << tables.shift[k];
      const std::int32_t index = tables.byteIndex[k];
      out[index] |= std::uint8_t(value & 0xFF);
      // The high part belongs to the byte before; in front of the row it is dropped.
      if (index > 0) out[index - 1] |= std::uint8_t(value >> 8);
    }
  }
}
