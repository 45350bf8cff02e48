// Reading and writing the pixels of one packed row as the host's row providers deliver it: one
// bit (most significant first), one byte or one 32-bit colour word per pixel. A colour word holds
// the bytes of a Ztil::RgbColor (red, green, blue, alpha) in memory order.
#pragma once

#include <cstdint>

#include "platform/imaging/data_model.h"
#include "platform/imaging/ztil_types.h"

std::uint32_t ColourWord(const Ztil::RgbColor& colour);
Ztil::RgbColor ColourOfWord(std::uint32_t word);
// The words a 1-bit pixel reads as.
std::uint32_t BlackWord();
std::uint32_t WhiteWord();

class RowPixelAccessor {
 public:
  RowPixelAccessor(int bitsPerPixel, bool palette) : bits_(bitsPerPixel), palette_(palette) {}
  // From a host data model: its bits per pixel, and the palette flag for a palette model.
  explicit RowPixelAccessor(const Ztil::DataModel& model);

  int bitsPerPixel() const { return bits_; }
  bool hasPalette() const { return palette_; }

  // The stored value of pixel x: a 1-bit pixel as the black or white colour word, a byte, or a
  // colour word.
  std::uint32_t get(const std::uint8_t* row, std::int32_t x) const;
  // The colour word of pixel x; stored values of a palette row index the 256-entry palette.
  std::uint32_t getColor(const std::uint8_t* row, std::int32_t x,
                         const Ztil::RgbColor* palette) const;
  // A 1-bit pixel is set for the black colour word and cleared for any other; a byte takes the
  // value's low byte.
  void put(std::uint8_t* row, std::int32_t x, std::uint32_t value) const;

 private:
  int bits_;
  bool palette_;
};
