#include "fuzz/cleantool_deskew_input.h"

#include <cstring>

#include "raster/cleantool/deskew.h"
#include "raster/picture/row_access.h"
#include "raster/picture/tpicture.h"
#include "raster/rastedit/scratch_heap.h"

int DeskewPictureInput(const std::uint8_t* data, std::size_t size) {
  if (size < 6) return 0;
  float dpi = 0;
  std::memcpy(&dpi, data, sizeof dpi);
  const std::uint32_t rows = 1 + data[4] % 128u, columns = 1 + data[5] % 128u;
  const std::uint8_t* bits = data + 6;
  const std::size_t bitCount = (size - 6) * 8;
  RastScratchScope scope;
  TPicture* picture = AllocTPicture(rows, columns);
  if (picture == nullptr) return 0;
  picture->columnDpi = picture->rowDpi = dpi;
  for (std::uint32_t y = 0; y < rows; ++y) {
    for (std::uint32_t x = 0; x < columns; ++x) {
      const std::size_t i = std::size_t(y) * columns + x;
      if (i < bitCount && (bits[i / 8] >> (7 - i % 8)) & 1) PutSliceTPicture(picture, y, x, std::int32_t(x), 1);
    }
  }
  double angle = -1;
  TPicture* answer = Deskew(picture, &angle);
  int result = 0;
  if (answer == nullptr) {
    result = angle == 0.0 ? 0 : 1;
  } else {
    result = answer->rows == rows && answer->columns == columns ? 0 : 1;
    if (answer != picture) FreeTPicture(answer);
  }
  FreeTPicture(picture);
  return result;
}
