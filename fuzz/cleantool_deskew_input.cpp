#include "fuzz/cleantool_deskew_input.h"

#include <cstring>

#include "fuzz/fuzz_page_bits.h"
#include "raster/cleantool/deskew.h"
#include "raster/picture/tpicture.h"
#include "raster/picture/scratch_heap.h"

int DeskewPictureInput(const std::uint8_t* data, std::size_t size) {
  if (size < 6) return 0;
  float dpi = 0;
  std::memcpy(&dpi, data, sizeof dpi);
  const std::uint32_t rows = 1 + data[4] % 128u, columns = 1 + data[5] % 128u;
  const std::uint8_t* bits = data + 6;
  const std::size_t bitCount = (size - 6) * 8;
  RastScratchScope scope;
  TPicture* picture = PageFromBits(bits, bitCount, rows, columns, dpi);
  if (picture == nullptr) return 0;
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
