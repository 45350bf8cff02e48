#include "fuzz/cleantool_despeckle_input.h"

#include <cstring>

#include "fuzz/fuzz_page_bits.h"
#include "raster/cleantool/despeckle.h"
#include "raster/picture/booleans.h"
#include "raster/picture/tpicture.h"
#include "raster/rastedit/rast_images.h"
#include "raster/picture/scratch_heap.h"

int DespecklePictureInput(const std::uint8_t* data, std::size_t size) {
  if (size < 7) return 0;
  float dpi = 0;
  std::memcpy(&dpi, data, sizeof dpi);
  const std::uint32_t rows = 1 + data[4] % 192u, columns = 1 + data[5] % 192u;
  const int mode = data[6] & 31;
  const std::uint8_t* bits = data + 7;
  const std::size_t bitCount = (size - 7) * 8;
  RastScratchScope scope;
  TPicture* picture = PageFromBits(bits, bitCount, rows, columns, dpi);
  if (picture == nullptr) return 0;
  TPicture* original = rastCopyImage(picture);
  TPicture* before = rastAllocRegisterImage(picture);
  int result = 0;
  if (original != nullptr && before != nullptr) {
    TPicture* answer = Despeckle(picture, before, mode);
    if (answer != nullptr && answer != picture) {
      // A long page comes back deskewed as a new picture.
      FreeTPicture(answer);
    } else if (answer == picture && (mode & 8) != 0) {
      // Without the deskew the page can only lose pixels.
      result = TPictureAndNotTPicture(answer, original, 0) != 0 && rastImageIsAllWhite(answer) == 1 ? 0 : 1;
    }
  }
  if (before != nullptr) rastFreeImage(before);
  if (original != nullptr) rastFreeImage(original);
  FreeTPicture(picture);
  return result;
}
