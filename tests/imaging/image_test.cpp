// Host images: clearing, reading rectangles, pasting rows through filters (also over the image
// being read, as the drawing bridge does), data models and size bounds.
#include <gtest/gtest.h>

#include <cstring>

#include "tests/imaging/imaging_oracles.h"

namespace imaging_image_test {

namespace {

using namespace imaging_test;

// Sets the bits of a column range in every row it passes; counts its own rows like the host's
// filters do.
class ColumnFilter : public Ztil::ImageFilter {
 public:
  ColumnFilter(Ztil::RowProviderInterface* input, int first, int end) : first_(first), end_(end) {
    connectInput(input);
    init(input->size());
    remaining_ = input->size().height;
  }
  void getNextRow(Ztil::DataBuffer& row) override {
    input()->getNextRow(row);
    if (remaining_ <= 0) return;
    for (int x = first_; x < end_; ++x) row.dataPtr()[x / 8] |= std::uint8_t(0x80 >> (x % 8));
    --remaining_;
  }
  std::int32_t rowsRemaining() const override { return remaining_; }

 private:
  int first_, end_, remaining_ = 0;
};

TEST(Image, ClearsToItsClearPixelInEveryModel) {
  Ztil::ImagePixel black(Ztil::kPixelBit1);
  black.setValue(1);
  Ztil::Image bits(Ztil::Size(13, 3), Ztil::BitonalModel(), black);
  ASSERT_TRUE(bits.isValid());
  EXPECT_EQ(bits.bytesPerRow(), 4);  // rows padded to whole words
  EXPECT_TRUE(PixelBit(bits, 12, 2));
  Ztil::ImagePixel index(Ztil::kPixelIndex8);
  index.setValue(3);
  Ztil::Image palette(Ztil::Size(5, 2), *PalettePattern(1, 1)->dataModel(), index);
  EXPECT_EQ(palette.row(1)[4], 3);
  Ztil::ImagePixel colour(Ztil::kPixelRgba32);
  Ztil::RgbColor orange(250, 120, 0, 255);
  std::uint32_t word;
  std::memcpy(&word, &orange, 4);
  colour.setValue(word);
  Ztil::Image rgb(Ztil::Size(3, 3), Ztil::RgbModel(), colour);
  EXPECT_EQ(ColorAt(rgb, 2, 2), orange);
  // Emptying an edited image brings the clear pixel back.
  rgb.row(1)[0] = 7;
  colour.setToZero();
  rgb.clear();
  EXPECT_EQ(ColorAt(rgb, 0, 1), orange);
}

// Large images live in a mapping of their own: clearing one to zero drops its pages, and it reads
// and writes as before afterwards; a copy has the same pixels.
TEST(Image, LargeImagesClearToZeroAndStayWritable) {
  Ztil::ImagePixel white(Ztil::kPixelBit1);
  white.setToZero();
  Ztil::Image page(Ztil::Size(8192, 1500), Ztil::BitonalModel(), white);
  ASSERT_TRUE(page.isValid());
  EXPECT_EQ(page.row(1499)[1023], 0);
  page.row(0)[0] = 0x80;
  page.row(1499)[1023] = 0x01;
  const Ztil::Image copy(page);
  page.clear();
  EXPECT_EQ(page.row(0)[0], 0);
  EXPECT_EQ(page.row(1499)[1023], 0);
  EXPECT_EQ(copy.row(0)[0], 0x80);
  EXPECT_EQ(copy.row(1499)[1023], 0x01);
  page.row(700)[5] = 0x10;
  EXPECT_TRUE(PixelBit(page, 43, 700));
  Ztil::ImagePixel black(Ztil::kPixelBit1);
  black.setValue(1);
  Ztil::Image dark(Ztil::Size(8192, 1500), Ztil::BitonalModel(), black);
  dark.row(3)[3] = 0;
  dark.clear();
  EXPECT_EQ(dark.row(3)[3], 0xFF);
}

TEST(Image, ReadsRectanglesAtAnyBitOffset) {
  auto page = BitonalPattern(70, 20);
  std::unique_ptr<Ztil::RowProviderInterface> rows(page->read(Ztil::Size(21, 4), Ztil::Offset(13, 5)));
  ASSERT_NE(rows, nullptr);
  EXPECT_EQ(rows->bytesPerRow(), 4);
  Ztil::DataBuffer row;
  for (int r = 0; r < 4; ++r) {
    EXPECT_EQ(rows->rowsRemaining(), 4 - r);
    rows->getNextRow(row);
    for (int x = 0; x < 21; ++x) EXPECT_EQ((row.dataPtr()[x / 8] >> (7 - x % 8)) & 1, PixelBit(*page, 13 + x, 5 + r));
  }
  EXPECT_THROW(rows->getNextRow(row), Ztil::ZTILException);
  // Rectangles leaving the image are not read.
  EXPECT_EQ(page->read(Ztil::Size(10, 4), Ztil::Offset(61, 0)), nullptr);
  EXPECT_EQ(page->read(Ztil::Size(10, 4), Ztil::Offset(-1, 0)), nullptr);
  EXPECT_EQ(page->read(Ztil::Size(0, 4), Ztil::Offset(0, 0)), nullptr);
}

// The drawing bridge reads an image and pastes a filter of that same reading back into it.
TEST(Image, PastesAFilterOfItsOwnRowsOverItself) {
  auto page = BitonalPattern(45, 12);
  Ztil::Image before(*page);
  std::unique_ptr<Ztil::RowProviderInterface> rows(page->read(page->size(), Ztil::Offset(0, 0)));
  ColumnFilter filter(rows.get(), 40, 45);
  ASSERT_TRUE(filter.isValid());
  page->paste(filter, Ztil::Offset(0, 0));
  EXPECT_EQ(filter.rowsRemaining(), 0);
  for (int y = 0; y < 12; ++y)
    for (int x = 0; x < 45; ++x) EXPECT_EQ(PixelBit(*page, x, y), x >= 40 || PixelBit(before, x, y)) << x << "," << y;
}

TEST(Image, PastesAtOffsetsClippedToTheImage) {
  Ztil::Image target(Ztil::Size(20, 6), Ztil::BitonalModel(), Ztil::ImagePixel(Ztil::kPixelBit1));
  Ztil::ImagePixel black(Ztil::kPixelBit1);
  black.setValue(1);
  Ztil::Image block(Ztil::Size(8, 4), Ztil::BitonalModel(), black);
  std::unique_ptr<Ztil::RowProviderInterface> rows(block.read(block.size(), Ztil::Offset(0, 0)));
  target.paste(*rows, Ztil::Offset(-3, 4));
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 20; ++x) EXPECT_EQ(PixelBit(target, x, y), y >= 4 && x < 5) << x << "," << y;
  // Rows of another depth, or a filter without input, are refused.
  auto colour = RgbPattern(4, 4);
  std::unique_ptr<Ztil::RowProviderInterface> colourRows(colour->read(colour->size(), Ztil::Offset(0, 0)));
  EXPECT_THROW(target.paste(*colourRows, Ztil::Offset(0, 0)), Ztil::ZTILException);
  Ztil::ImageFilter lonely;
  EXPECT_FALSE(lonely.isValid());
  EXPECT_THROW(target.paste(lonely, Ztil::Offset(0, 0)), Ztil::ZTILException);
}

TEST(Image, TakesAnotherPaletteButNotAnotherDepth) {
  auto image = PalettePattern(4, 4);
  std::vector<Ztil::RgbColor> reduced = {{1, 2, 3}, {4, 5, 6}};
  Ztil::RgbPaletteModel palette(reduced);
  image->setDataModel(palette);
  Ztil::RgbColor entries[2];
  auto* model = static_cast<const Ztil::RgbPaletteModel*>(image->dataModel());
  ASSERT_TRUE(model->getEntries(0, 2, entries));
  EXPECT_EQ(entries[1], Ztil::RgbColor(4, 5, 6));
  EXPECT_FALSE(model->getEntries(1, 2, entries));
  EXPECT_THROW(image->setDataModel(Ztil::BitonalModel()), Ztil::ZTILException);
  EXPECT_EQ(image->dataModel()->dataModelType(), Ztil::DataModel::kRgbPalette);
}

TEST(Image, SizesOutOfBoundsMakeImagesThatAreNotValid) {
  const Ztil::ImagePixel clear(Ztil::kPixelBit1);
  for (Ztil::Size size : {Ztil::Size(0, 10), Ztil::Size(10, -1), Ztil::Size(std::int32_t(Ztil::kMaxImageSide + 1), 1),
                          Ztil::Size(1048576, 1048576)}) {
    Ztil::Image image(size, Ztil::BitonalModel(), clear);
    EXPECT_FALSE(image.isValid()) << size.width << "x" << size.height;
    EXPECT_EQ(image.read(size, Ztil::Offset(0, 0)), nullptr);
    Ztil::Image copy(image);
    EXPECT_FALSE(copy.isValid());
  }
  Ztil::Image widest(Ztil::Size(std::int32_t(Ztil::kMaxImageSide), 2), Ztil::BitonalModel(), clear);
  EXPECT_TRUE(widest.isValid());
}

TEST(Image, AssignmentReplacesSizeModelAndPixels) {
  auto target = PalettePattern(10, 10);
  auto source = BitonalPattern(33, 7);
  *target = *source;
  EXPECT_EQ(target->size(), Ztil::Size(33, 7));
  EXPECT_EQ(target->dataModel()->dataModelType(), Ztil::DataModel::kBitonal);
  EXPECT_TRUE(SamePixels(AsPnm(*target), AsPnm(*source)));
  source->row(0)[0] ^= 0xFF;
  EXPECT_FALSE(SamePixels(AsPnm(*target), AsPnm(*source)));
}

}  // namespace

}  // namespace imaging_image_test
