// Decoded PDF image samples into the pixels of an image file: grey, RGB, CMYK, indexed colour and
// stencil masks at 1, 2, 4, 8 or 16 bits a component.
#pragma once

#include <cstdint>
#include <string>

#include "platform/pdf/image_encoding.h"

namespace pdfimages {

struct SampleLayout {
  enum Space { kGray, kRgb, kCmyk, kIndexed, kMask };
  Space space = kGray;
  int bits = 8;
  // The decode array [1 0] of a grey image or a mask.
  bool inverted = false;
  std::uint32_t width = 0, height = 0;
  // Indexed colour: the base space (grey, RGB or CMYK), the highest index and the lookup table.
  Space base = kRgb;
  int highestIndex = 0;
  std::string palette;

  int components() const;
  // Bytes of one decoded row and of the whole image.
  std::uint64_t rowBytes() const;
  std::uint64_t totalBytes() const { return rowBytes() * height; }
};

// 1-bit grey and masks become bilevel (the colour a PDF shows for a 0 sample is black), grey and
// indexed grey 8-bit grey, the others 8-bit RGB (CMYK converted without a colour profile).
// False with the reason when the data is shorter than the layout or the palette too short.
bool SamplesToPixels(const SampleLayout& layout, const std::string& data, PixelImage& image,
                     std::string& reason);

}  // namespace pdfimages
