/*
 * Builds a second image of the same model by walking the positions to be seen and fetching each
 * pixel from its stored place. PageAsSeen allocates that image, then maps every position back to a
 * stored column and row, while two helpers read and write one pixel of 1, 8 or 32 bits. Working
 * from the target side means each of its pixels is written exactly once.
 */
#include "platform/imaging/page_orientation.h"

#include <cstdint>
#include <cstring>
#include <new>

namespace Ztil {
namespace {

// Bit 0 of a row is the top bit of its first byte, so x = 10 reads byte 1 shifted right by 5.
std::uint32_t PixelAt(const std::uint8_t* row, std::int64_t x, int bits) {
  if (bits == 1) return (row[x >> 3] >> (7 - (x & 7))) & 1u;
  if (bits == 8) return row[x];
  std::uint32_t word;
  std::memcpy(&word, row + 4 * x, 4);
  return word;
}

void SetPixel(std::uint8_t* row, std::int64_t x, int bits, std::uint32_t value) {
  if (bits == 1) {
    const std::uint8_t mask = std::uint8_t(0x80u >> (x & 7));
    row[x >> 3] = value ? std::uint8_t(row[x >> 3] | mask) : std::uint8_t(row[x >> 3] & ~mask);
  } else if (bits == 8) {
    row[x] = std::uint8_t(value);
  } else {
    std::memcpy(row + 4 * x, &value, 4);
  }
}

}  // namespace

std::unique_ptr<Image> PageAsSeen(std::unique_ptr<Image> stored, int orientation) {
  if (orientation < 2 || orientation > 8) return stored;
  const std::int64_t width = stored->size().width, height = stored->size().height;
  const bool exchanged = orientation >= 5;
  const Size seenSize{std::int32_t(exchanged ? height : width), std::int32_t(exchanged ? width : height)};
  const DataModel& model = *stored->dataModel();
  std::unique_ptr<Image> seen(new (std::nothrow) Image(seenSize, model, ImagePixel(model.pixelType())));
  if (!seen || !seen->isValid()) return nullptr;
  const int bits = model.bitsPerPixel();
  for (std::int64_t y = 0; y < seenSize.height; ++y) {
    std::uint8_t* out = seen->row(std::int32_t(y));
    for (std::int64_t x = 0; x < seenSize.width; ++x) {
      // Where the pixel seen at (x, y) is stored.
      std::int64_t column = x, row = y;
      // For orientation 6 and a stored page 3 wide and 2 high, the seen page is 2 by 3, and its
      // pixel (0, 0) comes from column 0, row 1, the stored bottom left.
      switch (orientation) {
        case 2: column = width - 1 - x; break;
        case 3: column = width - 1 - x, row = height - 1 - y; break;
        case 4: row = height - 1 - y; break;
        case 5: column = y, row = x; break;
        case 6: column = y, row = height - 1 - x; break;
        case 7: column = width - 1 - y, row = height - 1 - x; break;
        case 8: column = width - 1 - y, row = x; break;
      }
      SetPixel(out, x, bits, PixelAt(stored->row(std::int32_t(row)), column, bits));
    }
  }
  return seen;
}

}  // namespace Ztil
