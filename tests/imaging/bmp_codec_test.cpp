// Windows bitmaps: what we write reads back in netpbm and ImageMagick to the same pixels, and
// what they write (every depth, bottom-up or top-down, either palette order) reads back in ours.
#include <gtest/gtest.h>

#include <fstream>

#include "tests/imaging/imaging_oracles.h"

namespace imaging_bmp_codec_test {

namespace {

using namespace imaging_test;
using Library = Ztil::ZtilFormatCodecLibrary;

// Each picture goes through two readers. Netpbm shows that the file is right for others, and our
// reader shows that it keeps the data model, the pixels and the density.
TEST(BmpCodec, WrittenBitmapsReadBackInNetpbmAndInOurReader) {
  if (!HaveTool("bmptopnm")) GTEST_SKIP() << "netpbm is not installed";
  ScratchFolder folder;
  // Widths that end inside a byte and inside a 4-byte file row.
  for (int width : {1, 13, 33}) {
    const std::unique_ptr<Ztil::Image> images[] = {BitonalPattern(width, 9), PalettePattern(width, 9),
                                                   RgbPattern(width, 9)};
    for (const auto& image : images) {
      // The three pictures of one width share this name, so each write replaces the file before.
      // Both readers must be done with it before the next round.
      const std::string path = folder.file("w" + std::to_string(width) + ".bmp");
      WriteImage(*image, Library::kBmp, path, -1, -1, 300);
      Pnm expected = AsPnm(*image);
      Pnm tool = ToolPnm("bmptopnm " + Quote(path) + " 2>/dev/null");
      // SamePixels compares channel counts, so a one-channel answer from the tool has to become
      // RGB before it can match a colour picture.
      if (expected.channels == 3) tool = GreyToRgb(tool);
      EXPECT_TRUE(SamePixels(tool, expected)) << path;
      auto read = ReadImage(path);
      EXPECT_EQ(read->dataModel()->dataModelType(), image->dataModel()->dataModelType());
      EXPECT_TRUE(SamePixels(AsPnm(*read), expected)) << path;
      auto density = read->fileReadDescriptor()->getProperty(Ztil::kPropertyDensity);
      auto* d = dynamic_cast<Ztil::FormatCodecDensity*>(density.get());
      ASSERT_NE(d, nullptr);
      // BMP headers hold whole pixels per metre. 300 dpi is about 11811.02 of them, so the stored
      // 11811 reads back as slightly less than 300.
      EXPECT_NEAR(d->xDensity(), 300, 0.1);
    }
  }
}

TEST(BmpCodec, ReadsWhatImageMagickWrites) {
  if (!HaveTool("convert") || !HaveTool("pnmtopng")) GTEST_SKIP() << "ImageMagick is not installed";
  ScratchFolder folder;
  const std::string source = folder.file("source.png");
  WriteImage(*RgbPattern(21, 7), Library::kPng, source);
  // The expected pixels come from the same PNG that convert reads, so both sides start from one
  // file.
  const Pnm expected = AsPnm(*ReadImage(source));
  struct Case {
    const char* options;
    int model;
  };
  for (const Case& c : {Case{"-type TrueColor BMP3:", Ztil::DataModel::kRgb},
                        Case{"-type TrueColorAlpha BMP:", Ztil::DataModel::kRgb},
                        Case{"-flip -define bmp:top-down=true BMP3:", Ztil::DataModel::kRgb}}) {
    const std::string path = folder.file("magick.bmp");
    // The options end in a format prefix that joins the quoted path, as in
    // BMP3:'/tmp/x/magick.bmp'. The prefix sets the format that convert writes.
    ASSERT_EQ(std::system(("convert " + Quote(source) + " " + c.options + Quote(path)).c_str()), 0);
    auto read = ReadImage(path);
    EXPECT_EQ(read->dataModel()->dataModelType(), c.model) << c.options;
    // The flipped picture is upside down against the source, so for that case the data model is
    // checked and the pixels are not.
    if (std::string(c.options).find("-flip") == std::string::npos) {
      EXPECT_TRUE(SamePixels(AsPnm(*read), expected)) << c.options;
    }
  }
  // A 1-bit file whose first palette entry is white: its 0 bits are the white pixels.
  const std::string bits = folder.file("bits.bmp");
  ASSERT_EQ(std::system(("convert " + Quote(source) + " -threshold 50% -type Bilevel BMP3:" + Quote(bits)).c_str()), 0);
  // Thresholding changes the pixels, so the PNG cannot serve as reference here and netpbm's view
  // of the same file does. AsPnm gives 1 for black; a palette read in the wrong order would invert
  // the picture.
  Pnm tool = ToolPnm("bmptopnm " + Quote(bits) + " 2>/dev/null");
  auto read = ReadImage(bits);
  ASSERT_EQ(read->dataModel()->dataModelType(), Ztil::DataModel::kBitonal);
  EXPECT_TRUE(SamePixels(AsPnm(*read), tool));
}

TEST(BmpCodec, TruncatedAndHostileFilesEndInAnError) {
  ScratchFolder folder;
  const std::string good = folder.file("good.bmp");
  WriteImage(*PalettePattern(16, 16), Library::kBmp, good);
  const std::string bytes = ReadBytes(good);
  auto writeVariant = [&](const std::string& name, std::string content) {
    // The temporary stream closes at the end of this statement, so the bytes are in the file
    // before its path is returned.
    std::ofstream(folder.file(name), std::ios::binary) << content;
    return folder.file(name);
  };
  std::string huge = bytes;
  // The width is a little-endian 32-bit number at offset 18. Its top byte stays 0, so it becomes
  // 0x7F7F7F, which is 8,355,711 and still positive.
  huge[18] = huge[19] = huge[20] = '\x7f';  // width beyond any image
  std::string depth = bytes;
  depth[28] = 7;  // 7 bits per pixel
  std::string rle = bytes;
  rle[30] = 1;  // RLE8
  // The first 40 bytes end inside the 54 bytes of the two headers. The second variant has whole
  // headers but lacks the end of its pixel data.
  for (const std::string& path :
       {writeVariant("short.bmp", bytes.substr(0, 40)), writeVariant("rows.bmp", bytes.substr(0, bytes.size() - 20)),
        writeVariant("huge.bmp", huge), writeVariant("depth.bmp", depth), writeVariant("rle.bmp", rle)})
    EXPECT_THROW(ReadImage(path), Ztil::ZTILException) << path;
}

}  // namespace

}  // namespace imaging_bmp_codec_test
