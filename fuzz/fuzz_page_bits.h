// A small page for the cleaning fuzz entries: its pixels one bit each, row by row, white past the
// end of the bits, with the given resolution on both axes. Null when the picture cannot be made.
#pragma once

#include <cstddef>
#include <cstdint>

#include "raster/picture/row_access.h"
#include "raster/picture/tpicture.h"

inline TPicture* PageFromBits(const std::uint8_t* bits, std::size_t bitCount, std::uint32_t rows,
                              std::uint32_t columns, float dpi) {
  TPicture* picture = AllocTPicture(rows, columns);
  if (picture == nullptr) return nullptr;
  picture->columnDpi = picture->rowDpi = dpi;
  for (std::uint32_t y = 0; y < rows; ++y) {
    for (std::uint32_t x = 0; x < columns; ++x) {
      const std::size_t i = std::size_t(y) * columns + x;
      if (i < bitCount && (bits[i / 8] >> (7 - i % 8)) & 1) PutSliceTPicture(picture, y, x, std::int32_t(x), 1);
    }
  }
  return picture;
}
