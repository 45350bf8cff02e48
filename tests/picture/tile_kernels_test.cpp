#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <random>

#include "platform/heap/win32_heap.h"
#include "raster/picture/mask_tables.h"
#include "raster/picture/tile_kernels.h"
#include "raster/picture/rast_error.h"
#include "tests/support/picture_model.h"

namespace picture_tile_kernels_test {

namespace {

constexpr std::uint32_t kOnes = 0xFFFFFFFFu;

// A tile word with pixels first .. first + length - 1 black, built pixel by pixel.
std::uint32_t PixelsWord(std::uint32_t first, std::uint32_t length) {
  std::uint32_t word = 0;
  for (std::uint32_t x = first; x < first + length; ++x) word = TileWordWithPixel(word, x, 1);
  return word;
}

// Random rows, with white and black rows among them so that the kernels' shortcuts run.
Tile RandomTile(std::mt19937& random) {
  Tile tile;
  for (auto& word : tile.words) {
    switch (random() % 4) {
      case 0: word = 0; break;
      case 1: word = kOnes; break;
      default: word = std::uint32_t(random());
    }
  }
  return tile;
}

int Pixel(const Tile& tile, std::int32_t x, std::int32_t y) {
  if (x < 0 || x > 31 || y < 0 || y > 31) return 0;
  return TileWordPixel(tile.words[y], std::uint32_t(x));
}

// Checks every pixel of result against expected(x, y).
void ExpectPixels(const Tile& result, const std::function<int(std::int32_t, std::int32_t)>& expected,
                  const std::string& what) {
  for (std::int32_t y = 0; y < 32; ++y)
    for (std::int32_t x = 0; x < 32; ++x)
      ASSERT_EQ(Pixel(result, x, y), expected(x, y)) << what << " at (" << x << ", " << y << ")";
}

}  // namespace

TEST(MaskTables, MatchTheirPixelDefinitions) {
  for (std::uint32_t i = 0; i <= 32; ++i) EXPECT_EQ(FromColumnMaskTable[i], PixelsWord(i, 32 - i)) << i;
  for (std::uint32_t i = 0; i < 32; ++i) EXPECT_EQ(PixelMaskTable[i], PixelsWord(i, 1)) << i;
  // Every valid pair has its own run mask and clear mask: the two tables share no word.
  EXPECT_EQ(RunMask(0, 0), 0u);
  EXPECT_EQ(ClearMask(0, 0), kOnes);
  for (std::uint32_t offset = 0; offset < 32; ++offset) {
    for (std::uint32_t length = 1; length <= 32 - offset; ++length) {
      EXPECT_EQ(RunMask(offset, length), PixelsWord(offset, length)) << offset << ", " << length;
      EXPECT_EQ(ClearMask(offset, length), ~PixelsWord(offset, length)) << offset << ", " << length;
    }
  }
  EXPECT_EQ(RunMask(0, 32), kOnes);
  EXPECT_EQ(RunMask(31, 1), PixelsWord(31, 1));
  EXPECT_EQ(ClearMask(0, 32), 0u);
  for (std::uint32_t b = 0; b < 256; ++b) {
    for (std::uint32_t i = 0; i < 8; ++i)
      ASSERT_EQ((BitReverseTable[b] >> i) & 1u, (b >> (7 - i)) & 1u) << b;
  }
}

TEST(TileKernels, WholeTileOperations) {
  std::mt19937 random(3);
  const Tile a = RandomTile(random), b = RandomTile(random);
  Tile t = a;
  OrTile(&t, &b);
  ExpectPixels(t, [&](int x, int y) { return Pixel(a, x, y) | Pixel(b, x, y); }, "or");
  t = a;
  XorTile(&t, &b);
  ExpectPixels(t, [&](int x, int y) { return Pixel(a, x, y) ^ Pixel(b, x, y); }, "xor");
  t = a;
  AndTile(&t, &b);
  ExpectPixels(t, [&](int x, int y) { return Pixel(a, x, y) & Pixel(b, x, y); }, "and");
  t = a;
  AndNotTile(&t, &b);
  ExpectPixels(t, [&](int x, int y) { return Pixel(a, x, y) & (1 - Pixel(b, x, y)); }, "and not");
  t = a;
  InvertTile(&t);
  ExpectPixels(t, [&](int x, int y) { return 1 - Pixel(a, x, y); }, "invert");
  CopyTileWords(&a, &t);
  ExpectPixels(t, [&](int x, int y) { return Pixel(a, x, y); }, "copy");

  FillTile(&t, -1);
  EXPECT_EQ(IsTileBlack(&t), 1);
  EXPECT_EQ(IsTileWhite(&t), 0);
  t.words[31] = ~PixelsWord(31, 1);
  EXPECT_EQ(IsTileBlack(&t), 0);
  FillTile(&t, 0);
  EXPECT_EQ(IsTileWhite(&t), 1);
  EXPECT_EQ(IsTileBlack(&t), 0);
  t.words[17] = PixelsWord(0, 1);
  EXPECT_EQ(IsTileWhite(&t), 0);
}

TEST(TileKernels, ShiftsMovePixelsAndBringInWhite) {
  std::mt19937 random(13);
  const Tile source = RandomTile(random);
  for (std::int32_t n = 0; n <= 32; ++n) {
    const std::string by = " by " + std::to_string(n);
    Tile t = source;
    if (n < 32) {
      ShiftTileLeft(&t, std::uint32_t(n));
      ExpectPixels(t, [&](int x, int y) { return Pixel(source, x + n, y); }, "left" + by);
      t = source;
      ShiftTileRight(&t, std::uint32_t(n));
      ExpectPixels(t, [&](int x, int y) { return Pixel(source, x - n, y); }, "right" + by);
      t = source;
    }
    ShiftTileUp(&t, std::uint32_t(n));
    ExpectPixels(t, [&](int x, int y) { return Pixel(source, x, y + n); }, "up" + by);
    t = source;
    ShiftTileDown(&t, std::uint32_t(n));
    ExpectPixels(t, [&](int x, int y) { return Pixel(source, x, y - n); }, "down" + by);
  }
  Tile black;
  FillTile(&black, -1);
  ShiftTileLeft(&black, 3);
  EXPECT_EQ(black.words[0], PixelsWord(0, 29));
  Tile first{};
  first.words[4] = PixelsWord(0, 1);
  ShiftTileRight(&first, 31);
  EXPECT_EQ(first.words[4], PixelsWord(31, 1));
}

TEST(TileKernels, RowRangesSetAndClearOneRunMask) {
  std::mt19937 random(17);
  for (int trial = 0; trial < 300; ++trial) {
    const Tile source = RandomTile(random);
    std::uint32_t offset = random() % 32, length = 1 + random() % (32 - offset);
    std::uint32_t firstRow = random() % 32, count = 1 + random() % (32 - firstRow);
    auto inRange = [&](int x, int y) {
      return std::uint32_t(x) >= offset && std::uint32_t(x) < offset + length && std::uint32_t(y) >= firstRow &&
             std::uint32_t(y) < firstRow + count;
    };
    Tile t = source;
    SetTileRows(&t, offset, length, firstRow, count);
    ExpectPixels(t, [&](int x, int y) { return inRange(x, y) ? 1 : Pixel(source, x, y); }, "set");
    t = source;
    ClearTileRows(&t, offset, length, firstRow, count);
    ExpectPixels(t, [&](int x, int y) { return inRange(x, y) ? 0 : Pixel(source, x, y); }, "clear");
  }
  Tile t{};
  SetTileRows(&t, 30, 2, 0, 32);
  for (auto word : t.words) EXPECT_EQ(word, PixelsWord(30, 2));
  FillTile(&t, -1);
  ClearTileRows(&t, 0, 32, 0, 0);
  ClearTileRows(&t, 0, 32, 0, 33);
  SetTileRows(&t, 0, 0, 0, 0);
  EXPECT_EQ(IsTileBlack(&t), 1) << "counts outside 1 .. 32 change nothing";
}

TEST(TileKernels, CopyTileTakesATileFromThePicture) {
  TPicture* picture = AllocTPicture(32, 32);
  ASSERT_NE(picture, nullptr);
  std::mt19937 random(19);
  const Tile source = RandomTile(random);
  Tile* copy = CopyTile(picture, &source);
  ASSERT_NE(copy, nullptr);
  ExpectPixels(*copy, [&](int x, int y) { return Pixel(source, x, y); }, "copy");

  while (picture->tilePool.usedInLast < picture->tilePool.perChunk) GetTPictureTile(picture);
  ErrorCapture errors;
  rastClearLastError();
  heapfault::FailNthAllocation(1);
  EXPECT_EQ(CopyTile(picture, &source), nullptr);
  heapfault::FailNthAllocation(0);
  EXPECT_EQ(rastGetLastError(), 1);
  EXPECT_TRUE(errors.reported(1, "CopyTile"));
  FreeTPicture(picture);
}

TEST(TileKernels, ByteOrderAndCeiling) {
  EXPECT_EQ(SwapBytes32(0x11223344u), 0x44332211u);
  // Register order puts pixel 0 at bit 31.
  EXPECT_EQ(SwapBytes32(PixelsWord(0, 1)), 0x80000000u);
  EXPECT_EQ(SwapBytes32(PixelsWord(31, 1)), 1u);
  EXPECT_EQ(CeilToUnsigned(3.0), 3u);
  EXPECT_EQ(CeilToUnsigned(3.2), 4u);
  EXPECT_EQ(CeilToUnsigned(0.0), 0u);
  EXPECT_EQ(CeilToUnsigned(100 / 32.0), 4u);
}

}  // namespace picture_tile_kernels_test
