// Test-side model of bilevel pictures: a plain bit array, and a reader and writer that work on
// tile slots and tile words directly, so tests compare the library with something independent
// of its own row and pixel functions.
#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "raster/picture/tpicture.h"

struct BitPicture {
  std::uint32_t rows = 0;
  std::uint32_t columns = 0;
  std::vector<std::uint8_t> pixels;  // row-major, 1 = black

  BitPicture() = default;
  BitPicture(std::uint32_t r, std::uint32_t c) : rows(r), columns(c), pixels(std::size_t(r) * c) {}
  int at(std::uint32_t x, std::uint32_t y) const { return pixels[std::size_t(y) * columns + x]; }
  void set(std::uint32_t x, std::uint32_t y, int v) {
    pixels[std::size_t(y) * columns + x] = std::uint8_t(v != 0);
  }
  std::size_t blackCount() const;
  bool operator==(const BitPicture& other) const = default;
};

// Pixel x of a tile row, decoded from the word's memory bytes.
int TileWordPixel(std::uint32_t word, std::uint32_t x);
std::uint32_t TileWordWithPixel(std::uint32_t word, std::uint32_t x, int colour);

// The picture's pixels inside rows x columns, read straight from its slots.
BitPicture ReadPixels(TPicture* picture);
// Every pixel of the tile grid, padding included.
BitPicture ReadTileGrid(TPicture* picture);

enum class UniformTiles { AsMarkers, AsTiles };

// A picture with the model's pixels, built slot by slot. Uniform 32 x 32 blocks become markers
// or materialised tiles; padding beyond the picture follows each block's content.
TPicture* MakePicture(const BitPicture& model, UniformTiles uniform = UniformTiles::AsMarkers);

// Random pixels with tile-level structure: each 32 x 32 block is white, black, sparse or dense
// noise, so markers and tiles of every kind occur.
BitPicture RandomBlockPicture(std::uint32_t rows, std::uint32_t columns, std::mt19937& random);

BitPicture Or(const BitPicture& a, const BitPicture& b);
BitPicture And(const BitPicture& a, const BitPicture& b);
BitPicture Xor(const BitPicture& a, const BitPicture& b);
BitPicture AndNot(const BitPicture& a, const BitPicture& b);
BitPicture Not(const BitPicture& a);

// Counts of the picture's slots by kind.
struct SlotCensus {
  std::uint32_t white = 0, black = 0, tiles = 0, marked = 0;
};
SlotCensus CountSlots(TPicture* picture);

// Records every (code, name) that reaches the report hook while alive.
class ErrorCapture {
 public:
  ErrorCapture();
  ~ErrorCapture();
  const std::vector<std::pair<int, std::string>>& reports() const;
  bool reported(int code, const std::string& name) const;
};
