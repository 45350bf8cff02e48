/*
 * Unpacks decoded PDF samples row by row into bilevel, grey or RGB pixels. SamplesToPixels first
 * checks the data and palette lengths, which lets its loop read without further bounds checks,
 * then chooses the output kind once and converts each pixel through RawSample, Scaled and
 * CmykToRgb.
 */
#include "platform/pdf/sample_conversion.h"

#include <algorithm>

namespace pdfimages {
namespace {

int ComponentsOf(SampleLayout::Space space) {
  switch (space) {
    case SampleLayout::kRgb: return 3;
    case SampleLayout::kCmyk: return 4;
    // Indexed pixels and masks hold a single value each, like grey.
    default: return 1;
  }
}

// The sample at index i of a row, as stored (0 .. 2^bits - 1; 16-bit samples give their high byte).
unsigned RawSample(const std::uint8_t* row, std::uint64_t i, int bits) {
  switch (bits) {
    case 16: return row[i * 2];
    case 8: return row[i];
    default: {
      // Samples of 1, 2 or 4 bits never straddle bytes. With 2 bits, sample 5 starts at bit 10:
      // byte 1, shifted right by 4.
      const std::uint64_t bit = i * bits;
      const unsigned shift = 8 - bits - bit % 8;
      return (row[bit / 8] >> shift) & ((1u << bits) - 1);
    }
  }
}

std::uint8_t Scaled(unsigned sample, int bits) {
  if (bits >= 8) return static_cast<std::uint8_t>(sample);
  // Stretches the range to 0..255: a 4-bit 7 becomes 7 * 255 / 15 = 119, and 15 becomes 255.
  return static_cast<std::uint8_t>(sample * 255 / ((1u << bits) - 1));
}

void CmykToRgb(const std::uint8_t* cmyk, std::uint8_t* rgb) {
  // Ink sums are capped before subtracting: 100 plus black 200 gives 0, not a wrapped value.
  for (int c = 0; c < 3; ++c) rgb[c] = static_cast<std::uint8_t>(255 - std::min(255, cmyk[c] + cmyk[3]));
}

}  // namespace

int SampleLayout::components() const { return ComponentsOf(space); }

std::uint64_t SampleLayout::rowBytes() const {
  // Rows are padded to whole bytes: ten 1-bit pixels take (10 + 7) / 8 = 2.
  return (static_cast<std::uint64_t>(width) * components() * bits + 7) / 8;
}

bool SamplesToPixels(const SampleLayout& layout, const std::string& data, PixelImage& image,
                     std::string& reason) {
  if (data.size() < layout.totalBytes()) {
    reason = "the image data ends early";
    return false;
  }
  const int baseComponents = ComponentsOf(layout.base);
  if (layout.space == SampleLayout::kIndexed &&
      layout.palette.size() < static_cast<std::size_t>(layout.highestIndex + 1) * baseComponents) {
    reason = "the colour table is too short";
    return false;
  }
  const bool bilevel = layout.space == SampleLayout::kMask ||
                       (layout.space == SampleLayout::kGray && layout.bits == 1);
  const bool gray = layout.space == SampleLayout::kGray ||
                    (layout.space == SampleLayout::kIndexed && layout.base == SampleLayout::kGray);
  image.kind = bilevel ? PixelImage::kBilevel : gray ? PixelImage::kGray : PixelImage::kRgb;
  image.width = layout.width;
  image.height = layout.height;
  const std::size_t outRow = image.rowBytes();
  // The zero fill matters for bilevel output, where the loop only sets black bits.
  image.pixels.assign(outRow * layout.height, 0);
  const auto* in = reinterpret_cast<const std::uint8_t*>(data.data());
  const std::uint64_t inRow = layout.rowBytes();
  const int components = layout.components();
  for (std::uint32_t y = 0; y < layout.height; ++y) {
    const std::uint8_t* source = in + y * inRow;
    std::uint8_t* target = image.pixels.data() + y * outRow;
    for (std::uint32_t x = 0; x < layout.width; ++x) {
      const std::uint64_t first = static_cast<std::uint64_t>(x) * components;
      if (bilevel) {
        // Black is a 0 sample normally and a 1 sample when inverted.
        const bool black = (RawSample(source, x, layout.bits) != 0) == layout.inverted;
        if (black) target[x / 8] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
      } else if (layout.space == SampleLayout::kGray) {
        const std::uint8_t value = Scaled(RawSample(source, x, layout.bits), layout.bits);
        target[x] = layout.inverted ? 255 - value : value;
      } else if (layout.space == SampleLayout::kIndexed) {
        // An index past the highest uses the last entry, keeping the read inside the checked
        // palette.
        const unsigned index =
            std::min<unsigned>(RawSample(source, x, layout.bits), layout.highestIndex);
        const auto* entry =
            reinterpret_cast<const std::uint8_t*>(layout.palette.data()) + index * baseComponents;
        if (gray) target[x] = entry[0];
        else if (layout.base == SampleLayout::kCmyk) CmykToRgb(entry, target + x * 3);
        else std::copy(entry, entry + 3, target + x * 3);
      } else {
        std::uint8_t values[4];
        for (int c = 0; c < components; ++c)
          values[c] = Scaled(RawSample(source, first + c, layout.bits), layout.bits);
        if (layout.space == SampleLayout::kCmyk) CmykToRgb(values, target + x * 3);
        else std::copy(values, values + 3, target + x * 3);
      }
    }
  }
  return true;
}

}  // namespace pdfimages
