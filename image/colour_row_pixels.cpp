#include "image/colour_row_pixels.h"

#include <cstring>

std::uint32_t ColourWord(const Ztil::RgbColor& colour) {
  std::uint32_t word;
  std::memcpy(&word, &colour, sizeof word);
  return word;
}

Ztil::RgbColor ColourOfWord(std::uint32_t word) {
  Ztil::RgbColor colour;
  // The colour is four bytes R, G, B, A in memory order, as the row holds them.
  std::memcpy(static_cast<void*>(&colour), &word, sizeof word);
  return colour;
}

std::uint32_t BlackWord() { return ColourWord(Ztil::RgbColor(0, 0, 0, 255)); }
std::uint32_t WhiteWord() { return ColourWord(Ztil::RgbColor(255, 255, 255, 255)); }

RowPixelAccessor::RowPixelAccessor(const Ztil::DataModel& model)
    : bits_(model.bitsPerPixel()),
      palette_(model.dataModelType() == Ztil::DataModel::kRgbPalette) {}

std::uint32_t RowPixelAccessor::get(const std::uint8_t* row, std::int32_t x) const {
  if (bits_ == 1) return (row[x / 8] & (0x80 >> (x % 8))) != 0 ? BlackWord() : WhiteWord();
  if (bits_ == 8) return row[x];
  std::uint32_t word;
  std::memcpy(&word, row + std::size_t(x) * 4, sizeof word);
  return word;
}

std::uint32_t RowPixelAccessor::getColor(const std::uint8_t* row, std::int32_t x,
                                         const Ztil::RgbColor* palette) const {
  // A 1-bit pixel reads as its own colour.
  const std::uint32_t value = get(row, x);
  if (bits_ == 1 || !palette_) return value;
  // Values beyond the palette read as black, as the host's palette model reads them.
  return value < 256 ? ColourWord(palette[value]) : BlackWord();
}

void RowPixelAccessor::put(std::uint8_t* row, std::int32_t x, std::uint32_t value) const {
  if (bits_ == 1) {
    const auto mask = std::uint8_t(0x80 >> (x % 8));
    if (value == BlackWord())
      row[x / 8] |= mask;
    else
      row[x / 8] &= std::uint8_t(~mask);
  } else if (bits_ == 8) {
    row[x] = std::uint8_t(value & 0xFF);
  } else {
    std::memcpy(row + std::size_t(x) * 4, &value, sizeof value);
  }
}
