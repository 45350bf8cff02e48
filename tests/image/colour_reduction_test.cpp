// Colour reduction in place: the nearest-colour rule, palette and RGB images reduced keeping
// their data model, and the bitonal conversion by luminance. Expected pixels are worked out
// here from the quantizer's table by brute force over the reduced colours.
#include "image/colour_reduction.h"

#include <gtest/gtest.h>

#include <set>

#include "image/colour_image.h"
#include "tests/image/colour_test_drawing.h"
#include "tests/image/colour_test_pictures.h"

namespace image_colour_reduction_test {

namespace {

// The channels are promoted to int before subtracting, so negative differences are fine, and the
// largest sum, 3 * 255 * 255 = 195075, fits easily. Alpha takes no part.
int Distance(const QuantizerColor& p, const Ztil::RgbColor& c) {
  return (p.red - c.red) * (p.red - c.red) + (p.green - c.green) * (p.green - c.green) +
         (p.blue - c.blue) * (p.blue - c.blue);
}

// The quantizer's table for the colours, as the reduction makes it.
std::vector<QuantizerColor> ReducedTable(const std::vector<Ztil::RgbColor>& colours, int target) {
  CQuantizer quantizer(target, 8);
  for (const Ztil::RgbColor& c : colours) quantizer.AddColor(c.red, c.green, c.blue, c.alpha);
  // The buffer has room for at least 16 entries even for a smaller target, and is then cut to the
  // number of colours returned: for a target of 2 it goes from 16 entries to 2.
  std::vector<QuantizerColor> table(std::size_t(std::max(target, 16)));
  table.resize(quantizer.GetColorTable(table.data()));
  return table;
}

// The first entry of smallest distance.
std::size_t Nearest(const std::vector<QuantizerColor>& table, const Ztil::RgbColor& c) {
  std::size_t best = 0;
  for (std::size_t i = 1; i < table.size(); ++i)
    if (Distance(table[i], c) < Distance(table[best], c)) best = i;
  return best;
}

using ColourReductionTest = ColourDrawingTest;

// A smooth picture with many colours.
Ztil::RgbColor Gradient(int x, int y) {
  // Values beyond 255 wrap in the narrowing: in the 37 pixel wide picture, x = 32 gives 256 and so
  // red 0 again.
  return {std::uint8_t(x * 8), std::uint8_t(y * 12), std::uint8_t((x * y) % 256)};
}

// The colours of the picture's pixels, row by row.
std::vector<Ztil::RgbColor> PixelColours(int width, int height,
                                         const std::function<Ztil::RgbColor(int, int)>& pixel) {
  std::vector<Ztil::RgbColor> colours;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) colours.push_back(pixel(x, y));
  return colours;
}

TEST_F(ColourReductionTest, TrueColourImageKeepsItsModelAndTakesTheNearestReducedColours) {
  const int width = 32, height = 20;
  const ZcDbObjectId entity = AddImage(RgbImage(width, height, Gradient));
  const std::vector<Ztil::RgbColor> source = PixelColours(width, height, Gradient);
  const std::vector<QuantizerColor> table = ReducedTable(source, 8);
  ASSERT_EQ(table.size(), 8u);

  OpenDefinition open;
  // A fatal failure inside the helper only returns from the helper. This wrapper ends the test
  // too, before the image is used.
  ASSERT_NO_FATAL_FAILURE(ReduceAndOpen(entity, 8, open));
  EXPECT_TRUE(open.definition->imageModified()) << "written at the next save";
  ASSERT_EQ(open.image->dataModel()->dataModelType(), Ztil::DataModel::kRgb);
  std::set<std::uint32_t> colours;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const QuantizerColor& want = table[Nearest(table, source[std::size_t(y * width + x)])];
      const Ztil::RgbColor got = RgbPixel(*open.image, x, y);
      ASSERT_EQ(Ztil::RgbColor(want.red, want.green, want.blue), got) << x << "," << y;
      colours.insert(ColourWord(got));
    }
  }
  // Fewer than 8 is allowed, because a table entry may be the nearest one to no pixel.
  EXPECT_LE(colours.size(), 8u);
}

TEST_F(ColourReductionTest, PaletteImageKeepsItsModelWithTheReducedColoursFirst) {
  std::vector<Ztil::RgbColor> entries;
  for (int i = 0; i < 256; ++i)
    entries.emplace_back(std::uint8_t(i), std::uint8_t((i * 37) % 256), std::uint8_t(255 - i));
  const int width = 40, height = 16;
  // Sixteen columns step through the multiples of 16, and the 16 rows shift them by 5 * y, which
  // takes every remainder modulo 16. So all 256 entries are in use, each 2 or 3 times among the
  // 640 pixels.
  auto index = [](int x, int y) { return (x * 16 + y * 5) % 256; };
  const ZcDbObjectId entity = AddImage(PaletteImage(width, height, entries, index));
  const std::vector<Ztil::RgbColor> source =
      PixelColours(width, height, [&](int x, int y) { return entries[std::size_t(index(x, y))]; });
  const std::vector<QuantizerColor> table = ReducedTable(source, 16);
  ASSERT_EQ(table.size(), 16u);

  OpenDefinition open;
  ASSERT_NO_FATAL_FAILURE(ReduceAndOpen(entity, 16, open));
  const auto* palette = dynamic_cast<const Ztil::RgbPaletteModel*>(open.image->dataModel());
  ASSERT_NE(palette, nullptr) << "still a palette image";
  ASSERT_EQ(palette->numEntries(), 256);
  for (std::size_t i = 0; i < 16; ++i)
    EXPECT_EQ(palette->entries()[i], Ztil::RgbColor(table[i].red, table[i].green, table[i].blue));
  EXPECT_EQ(palette->entries()[16], entries[16]) << "entries beyond the reduced ones stay";
  // A palette row has one byte per pixel, so the stored byte is compared directly with the
  // position in the reduced table.
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      ASSERT_EQ(open.image->row(y)[x], Nearest(table, source[std::size_t(y * width + x)])) << x << "," << y;
}

TEST_F(ColourReductionTest, TwoColoursMakeABitonalImageBlackNearTheDarkerColour) {
  // 37 is not a multiple of 8, so the last byte of each bitonal row is only partly used.
  const int width = 37, height = 9;
  const ZcDbObjectId entity = AddImage(RgbImage(width, height, Gradient));
  const std::vector<Ztil::RgbColor> source = PixelColours(width, height, Gradient);
  const std::vector<QuantizerColor> table = ReducedTable(source, 2);
  ASSERT_EQ(table.size(), 2u);
  auto luminance = [](const QuantizerColor& c) { return (c.green * 59 + c.blue * 11 + c.red * 30) / 100; };
  // The strict comparison makes entry 0 the dark one when both luminances are equal.
  const std::size_t dark = luminance(table[1]) < luminance(table[0]) ? 1 : 0;

  OpenDefinition open;
  ASSERT_NO_FATAL_FAILURE(ReduceAndOpen(entity, 2, open));
  ASSERT_EQ(open.image->dataModel()->dataModelType(), Ztil::DataModel::kBitonal);
  ASSERT_EQ(open.image->size(), Ztil::Size(width, height));
  int black = 0;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const bool expected = Nearest(table, source[std::size_t(y * width + x)]) == dark;
      ASSERT_EQ(BitSet(open.image->row(y), x), expected) << x << "," << y;
      black += expected;
    }
  // Both colours must occur, or the comparison above would have tried only one side of the rule.
  EXPECT_GT(black, 0);
  EXPECT_LT(black, width * height);
}

TEST_F(ColourReductionTest, EqualLuminanceMakesTheFirstReducedColourBlack) {
  // (100, 0, 0) and (0, 51, 0) both have luminance 30; the quantizer's walk puts (0, 51, 0)
  // first.
  const ZcDbObjectId entity = AddImage(RgbImage(8, 2, [](int x, int) {
    // The tie exists only after the integer division: 100 * 30 = 3000 and 51 * 59 = 3009 both give
    // 30. Compared undivided, (100, 0, 0) would be the darker one and the rows would read 0x55.
    return x % 2 ? Ztil::RgbColor(100, 0, 0) : Ztil::RgbColor(0, 51, 0);
  }));
  OpenDefinition open;
  ASSERT_NO_FATAL_FAILURE(ReduceAndOpen(entity, 2, open));
  // 0xAA is 1010 1010 with the leftmost pixel in the highest bit, so the even columns, which hold
  // (0, 51, 0), are black.
  EXPECT_EQ(open.image->row(0)[0], 0xAA);
  EXPECT_EQ(open.image->row(1)[0], 0xAA);
}

// The photograph to 16 colours through the host image: at most 16 colours, error close to
// ImageMagick's "+dither -colors 16".
TEST_F(ColourReductionTest, PhotographReducedInPlace) {
  const ColourPicture rose = ReadPpm(ColourFixturePath("rose.ppm"));
  const ColourPicture reference = ReadPpm(ColourFixturePath("rose_colors16.ppm"));
  ASSERT_FALSE(rose.pixels.empty());
  const ZcDbObjectId entity = AddImage(RgbImage(rose.width, rose.height, [&](int x, int y) {
    return rose.pixels[std::size_t(y * rose.width + x)];
  }));
  OpenDefinition open;
  ASSERT_NO_FATAL_FAILURE(ReduceAndOpen(entity, 16, open));
  // The copy supplies the width and height, and the loop then replaces each of its pixels.
  ColourPicture reduced = rose;
  std::set<std::uint32_t> colours;
  for (int y = 0; y < rose.height; ++y)
    for (int x = 0; x < rose.width; ++x) {
      reduced.pixels[std::size_t(y * rose.width + x)] = RgbPixel(*open.image, x, y);
      colours.insert(ColourWord(RgbPixel(*open.image, x, y)));
    }
  EXPECT_LE(colours.size(), 16u);
  // The two quantizers need not choose the same colours, so the errors against the photograph are
  // compared, with half as much again allowed, and not the pixels.
  EXPECT_LT(MeanColourError(rose, reduced), MeanColourError(rose, reference) * 1.5);
}

}  // namespace

}  // namespace image_colour_reduction_test
