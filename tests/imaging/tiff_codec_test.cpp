// TIFF files through the imaging library, checked against libtiff's own tools: what we write
// reads back in tifftopnm to the same pixels with the coding and layout asked for, and pages that
// libtiff's tools wrote read to the pixels netpbm gives.
#include <gtest/gtest.h>
#include <tiffio.h>

#include <filesystem>
#include <fstream>

#include "tests/imaging/imaging_oracles.h"

namespace imaging_tiff_codec_test {

namespace {

using namespace imaging_test;
using Type = Ztil::TiffCompressionType;
using Org = Ztil::FormatCodecDataOrganization;

void RequireTools() {
  for (const char* tool : {"tifftopnm", "tiffinfo", "tiffcp", "pnmtotiff"})
    if (!HaveTool(tool)) GTEST_SKIP() << tool << " (libtiff-tools, netpbm) is not installed";
}

std::string TiffInfo(const std::string& path) { return CommandOutput("tiffinfo " + Quote(path)); }

struct Coding {
  int compression;
  const char* tiffinfoName;
};
const Coding kBilevelCodings[] = {
    {Type::kNone, "Compression Scheme: None"},
    {Type::kCcittRle, "Compression Scheme: CCITT RLE\n"},
    {Type::kGroup3, "Compression Scheme: CCITT Group 3"},
    {Type::kGroup4, "Compression Scheme: CCITT Group 4"},
    {Type::kPackBits, "Compression Scheme: PackBits"},
    {Type::kLzw, "Compression Scheme: LZW"},
    {Type::kDeflate, "Compression Scheme: AdobeDeflate"},
};

TEST(TiffCodec, BitonalPagesInEveryCodingAndLayoutReadBackInLibtiff) {
  RequireTools();
  ScratchFolder folder;
  // 300 columns: not a multiple of 8, 32 or the 256-pixel tile; 270 rows span two tile rows.
  auto page = BitonalPattern(300, 270);
  const Pnm expected = AsPnm(*page);
  for (const Coding& coding : kBilevelCodings) {
    for (int organization : {Org::kTiles, Org::kSingleStrip, Org::kStrips}) {
      SCOPED_TRACE(std::string(coding.tiffinfoName) + " organization " + std::to_string(organization));
      const std::string path = folder.file("page.tif");
      WriteImage(*page, Ztil::ZtilFormatCodecLibrary::kTiff, path, coding.compression, organization, 400);
      const std::string info = TiffInfo(path);
      EXPECT_NE(info.find(coding.tiffinfoName), std::string::npos) << info;
      EXPECT_NE(info.find("Photometric Interpretation: min-is-white"), std::string::npos) << info;
      EXPECT_NE(info.find("Resolution: 400, 400 pixels/inch"), std::string::npos) << info;
      EXPECT_EQ(info.find("Tile Width") != std::string::npos, organization == Org::kTiles) << info;
      if (organization == Org::kSingleStrip) {
        EXPECT_NE(info.find("Rows/Strip: 270"), std::string::npos) << info;
      }
      EXPECT_TRUE(SamePixels(ToolPnm("tifftopnm " + Quote(path)), expected));

      // And what the file says comes back through our own reader.
      auto back = ReadImage(path);
      EXPECT_TRUE(SamePixels(AsPnm(*back), expected));
      auto property = back->fileReadDescriptor()->getProperty(Ztil::kPropertyCompression);
      auto* compression = dynamic_cast<Ztil::TiffCompression*>(property.get());
      ASSERT_NE(compression, nullptr);
      EXPECT_EQ(compression->getCompressionType(), coding.compression);
      property = back->fileReadDescriptor()->getProperty(Ztil::kPropertyDataOrganization);
      auto* layout = dynamic_cast<Ztil::FormatCodecDataOrganization*>(property.get());
      ASSERT_NE(layout, nullptr);
      // A page that fits one default strip is stored as one strip either way.
      if (organization != Org::kStrips) {
        EXPECT_EQ(layout->getOrganization(), organization);
      }
    }
  }
}

TEST(TiffCodec, PaletteAndRgbPagesReadBackInLibtiff) {
  RequireTools();
  ScratchFolder folder;
  auto palette = PalettePattern(61, 23);
  auto rgb = RgbPattern(45, 31);
  for (int compression : {Type::kNone, Type::kPackBits, Type::kLzw, Type::kDeflate}) {
    SCOPED_TRACE(compression);
    for (int organization : {Org::kTiles, Org::kStrips}) {
      WriteImage(*palette, Ztil::ZtilFormatCodecLibrary::kTiff, folder.file("p.tif"), compression, organization);
      EXPECT_NE(TiffInfo(folder.file("p.tif")).find("Photometric Interpretation: palette color"),
                std::string::npos);
      EXPECT_TRUE(SamePixels(ToolPnm("tifftopnm " + Quote(folder.file("p.tif"))), AsPnm(*palette)));
      auto back = ReadImage(folder.file("p.tif"));
      EXPECT_EQ(back->dataModel()->dataModelType(), Ztil::DataModel::kRgbPalette);
      EXPECT_TRUE(SamePixels(AsPnm(*back), AsPnm(*palette)));

      WriteImage(*rgb, Ztil::ZtilFormatCodecLibrary::kTiff, folder.file("c.tif"), compression, organization);
      EXPECT_TRUE(SamePixels(ToolPnm("tifftopnm " + Quote(folder.file("c.tif"))), AsPnm(*rgb)));
      back = ReadImage(folder.file("c.tif"));
      EXPECT_EQ(back->dataModel()->dataModelType(), Ztil::DataModel::kRgb);
      EXPECT_TRUE(SamePixels(AsPnm(*back), AsPnm(*rgb)));
    }
  }
}

TEST(TiffCodec, CodingsAreOfferedByDataModel) {
  const auto* tiff = Ztil::ZtilFormatCodecLibrary::getFormatCodec(Ztil::ZtilFormatCodecLibrary::kTiff);
  Ztil::FileWriteDescriptor writer(tiff);
  writer.createImageFrame(Ztil::RgbModel(), Ztil::Size(10, 10));
  auto property = writer.getProperty(Ztil::kPropertyCompression);
  auto* compression = dynamic_cast<Ztil::TiffCompression*>(property.get());
  ASSERT_NE(compression, nullptr);
  EXPECT_TRUE(compression->isRequired());
  // A colour frame refuses the facsimile codings (the caller then falls back to none)...
  EXPECT_FALSE(compression->selectCompression(Type::kGroup4));
  EXPECT_TRUE(compression->selectCompression(Type::kJpeg));
  EXPECT_TRUE(writer.setProperty(*compression));
  // ...and a selection made on another frame's property is refused by this one.
  Ztil::FileWriteDescriptor bitonal(tiff);
  bitonal.createImageFrame(Ztil::BitonalModel(), Ztil::Size(10, 10));
  EXPECT_FALSE(bitonal.setProperty(*compression));
  property = bitonal.getProperty(Ztil::kPropertyCompression);
  compression = dynamic_cast<Ztil::TiffCompression*>(property.get());
  ASSERT_NE(compression, nullptr);
  EXPECT_TRUE(compression->selectCompression(Type::kGroup3));
  EXPECT_FALSE(compression->selectCompression(Type::kJpeg));
  EXPECT_FALSE(compression->selectCompression(Type::kCcittRleWord));
  Ztil::FormatCodecDataOrganization organization;
  EXPECT_FALSE(organization.setOrganization(3));
}

TEST(TiffCodec, JpegCodedColourPagesReadBackInLibtiff) {
  RequireTools();
  ScratchFolder folder;
  auto rgb = RgbPattern(64, 48);
  WriteImage(*rgb, Ztil::ZtilFormatCodecLibrary::kTiff, folder.file("j.tif"), Type::kJpeg, Org::kStrips);
  EXPECT_NE(TiffInfo(folder.file("j.tif")).find("Compression Scheme: JPEG"), std::string::npos);
  // Lossy: libtiff's decoding and ours agree, and both stay near the original.
  const Pnm tool = ToolPnm("tifftopnm " + Quote(folder.file("j.tif")));
  const Pnm ours = AsPnm(*ReadImage(folder.file("j.tif")));
  ASSERT_EQ(tool.samples.size(), ours.samples.size());
  const Pnm original = AsPnm(*rgb);
  int worst = 0, ourWorst = 0;
  for (std::size_t i = 0; i < tool.samples.size(); ++i) {
    worst = std::max(worst, std::abs(int(tool.samples[i]) - int(original.samples[i])));
    ourWorst = std::max(ourWorst, std::abs(int(tool.samples[i]) - int(ours.samples[i])));
  }
  EXPECT_LT(worst, 80);
  EXPECT_LE(ourWorst, 2);
}

// Pages that libtiff's tools coded, in every bilevel coding tiffcp writes, in strips and tiles,
// and in the opposite photometric.
TEST(TiffCodec, ReadsBilevelPagesThatLibtiffWrote) {
  RequireTools();
  ScratchFolder folder;
  auto page = BitonalPattern(203, 77);
  const Pnm expected = AsPnm(*page);
  WriteImage(*page, Ztil::ZtilFormatCodecLibrary::kTiff, folder.file("ours.tif"));
  ASSERT_EQ(std::system(("tifftopnm " + Quote(folder.file("ours.tif")) + " > " +
                         Quote(folder.file("page.pbm")) + " 2>/dev/null").c_str()), 0);
  ASSERT_EQ(std::system(("pnmtotiff " + Quote(folder.file("page.pbm")) + " > " +
                         Quote(folder.file("base.tif")) + " 2>/dev/null").c_str()), 0);
  for (const char* options : {"-c none", "-c g3", "-c g3:2d", "-c g4", "-c lzw", "-c zip", "-c packbits",
                              "-c g4 -t", "-c none -t -w 16 -l 16", "-c g4 -f lsb2msb"}) {
    SCOPED_TRACE(options);
    const std::string out = folder.file("theirs.tif");
    ASSERT_EQ(std::system(("tiffcp " + std::string(options) + " " + Quote(folder.file("base.tif")) + " " +
                           Quote(out) + " 2>/dev/null").c_str()), 0);
    EXPECT_TRUE(SamePixels(AsPnm(*ReadImage(out)), expected));
  }
  // A min-is-black page: 0 is black, so its bits are turned over.
  ASSERT_EQ(std::system(("pnmtotiff -minisblack " + Quote(folder.file("page.pbm")) + " > " +
                         Quote(folder.file("black.tif")) + " 2>/dev/null").c_str()), 0);
  ASSERT_NE(TiffInfo(folder.file("black.tif")).find("min-is-black"), std::string::npos);
  EXPECT_TRUE(SamePixels(AsPnm(*ReadImage(folder.file("black.tif"))), expected));
}

TEST(TiffCodec, ReadsColourAndGreyPagesThatImageMagickWrote) {
  RequireTools();
  if (!HaveTool("convert")) GTEST_SKIP() << "ImageMagick's convert is not installed";
  ScratchFolder folder;
  const std::string source = std::string(JOV_TEST_DATA_DIR) + "/imaging/colours.ppm";
  struct Case {
    const char* options;
    Ztil::DataModel::DataModelType model;
  } cases[] = {
      {"-type TrueColor -compress lzw", Ztil::DataModel::kRgb},
      {"-type TrueColor -compress zip -define tiff:tile-geometry=16x16", Ztil::DataModel::kRgb},
      {"-type TrueColor -compress zip -define tiff:tile-geometry=256x256", Ztil::DataModel::kRgb},
      {"-type Palette -compress none", Ztil::DataModel::kRgbPalette},
      {"-type Grayscale -depth 8 -compress lzw", Ztil::DataModel::kRgbPalette},
      {"-type Grayscale -depth 16", Ztil::DataModel::kRgb},
      {"-type TrueColorAlpha -alpha set -compress none", Ztil::DataModel::kRgb},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options);
    const std::string out = folder.file("page.tif");
    ASSERT_EQ(std::system(("convert " + Quote(source) + " " + c.options + " " + Quote(out) + " 2>/dev/null").c_str()), 0);
    auto image = ReadImage(out);
    EXPECT_EQ(image->dataModel()->dataModelType(), c.model);
    EXPECT_TRUE(SamePixels(AsPnm(*image), GreyToRgb(ToolPnm("tifftopnm " + Quote(out)))));
  }
}

// Pages stored with their rows running another way (TIFF Orientation 2 to 8) read as
// ImageMagick shows them turned upright, whichever reader takes them (colour through libtiff's
// RGBA reader, grey and one-bit pages as stored) and whether in strips or in tiles that cut the
// page unevenly. (netpbm's tifftopnm exchanges the sides of pages 5 to 8 without turning them.)
TEST(TiffCodec, EveryOrientationReadsAsImageMagickTurnsIt) {
  if (!HaveTool("convert") || !HaveTool("mogrify") || !HaveTool("tiffset"))
    GTEST_SKIP() << "ImageMagick or tiffset (libtiff-tools) is not installed";
  ScratchFolder folder;
  const std::string source = std::string(JOV_TEST_DATA_DIR) + "/imaging/colours.ppm";
  const char* kinds[] = {"-type TrueColor", "-type Grayscale -depth 8", "-type Bilevel"};
  const char* layouts[] = {"-compress none", "-compress zip -define tiff:tile-geometry=16x16"};
  // Every page first, then one ImageMagick run turns them all.
  std::string make = "cd " + Quote(folder.file("")) + " && ";
  std::vector<std::string> names;
  for (const char* kind : kinds)
    for (const char* layout : layouts) {
      const std::string stored = "stored" + std::to_string(names.size() / 8) + ".tif";
      make += "convert " + Quote(source) + " " + kind + " " + layout + " " + stored + " && ";
      for (int orientation = 1; orientation <= 8; ++orientation) {
        const std::string name = "page" + std::to_string(names.size());
        names.push_back(std::string(kind) + " " + layout + ", orientation " + std::to_string(orientation));
        make += "cp " + stored + " " + name + ".tif && tiffset -s 274 " + std::to_string(orientation) + " " +
                name + ".tif && ";
      }
    }
  make += "mogrify -auto-orient -depth 8 -format ppm page*.tif";
  ASSERT_EQ(std::system(("(" + make + ") >/dev/null 2>&1").c_str()), 0);
  for (std::size_t k = 0; k < names.size(); ++k) {
    SCOPED_TRACE(names[k]);
    const std::string page = folder.file("page" + std::to_string(k));
    Pnm upright;
    ASSERT_TRUE(ParsePnm(ReadBytes(page + ".ppm"), upright));
    EXPECT_TRUE(SamePixels(GreyToRgb(AsPnm(*ReadImage(page + ".tif"))), upright));
  }
}

// The shared sample pages with the pixels netpbm gave for them.
TEST(TiffCodec, ReadsTheSharedSamplePagesAsNetpbmDoes) {
  const std::string dir = SharedRasterDir();
  if (!std::filesystem::exists(dir)) GTEST_SKIP() << dir << " is not present";
  const char* pages[][2] = {
      {"wellformed/g4-fillorder-test.tif", "wellformed/g4-fillorder-test.pbm"},
      {"wellformed/g3test.tif", "wellformed/g3test.pbm"},
      {"wellformed/miniswhite-1c-1b.tiff", "wellformed/miniswhite-1c-1b.pbm"},
      {"wellformed/hopper_g4.tif", "wellformed/hopper_g4.pbm"},
      {"wellformed/g4_orientation_1.tif", "wellformed/g4_orientation_1.pbm"},
      {"derived/drawing400.g3-2d.tif", nullptr},
      {"derived/drawing400.g4-tiled.tif", nullptr},
      {"derived/drawing400.g4-lsb2msb.tif", nullptr},
      {"derived/drawing400.g4-minisblack.tif", nullptr},
  };
  for (const auto& page : pages) {
    SCOPED_TRACE(page[0]);
    const std::string tif = dir + "/" + page[0];
    if (!std::filesystem::exists(tif)) continue;
    Pnm expected;
    if (page[1]) {
      ASSERT_TRUE(ParsePnm(ReadBytes(dir + "/" + page[1]), expected));
    } else {
      if (!HaveTool("tifftopnm")) continue;
      expected = ToolPnm("tifftopnm " + Quote(tif));
    }
    EXPECT_TRUE(SamePixels(AsPnm(*ReadImage(tif)), expected));
  }
}

// Pages of several mebibytes in strips and tiles: libtiff reads back every pixel, whichever
// way the writes were gathered on their way to the file.
TEST(TiffCodec, LargePagesReadBackInLibtiff) {
  RequireTools();
  ScratchFolder folder;
  auto page = RgbPattern(1100, 1000);  // 3.3 MB stored
  const Pnm expected = AsPnm(*page);
  for (int organization : {Org::kTiles, Org::kSingleStrip, Org::kStrips}) {
    SCOPED_TRACE(organization);
    WriteImage(*page, Ztil::ZtilFormatCodecLibrary::kTiff, folder.file("large.tif"), Type::kNone, organization);
    EXPECT_TRUE(SamePixels(ToolPnm("tifftopnm " + Quote(folder.file("large.tif"))), expected));
  }
}

// A file that cannot take the page ends in the codec's error, also when the bytes that do not
// fit are the last ones sent.
TEST(TiffCodec, AFullDeviceEndsInTheCodecsError) {
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "/dev/full is not present";
  const Ztil::FormatCodec* codec = Ztil::ZtilFormatCodecLibrary::getFormatCodec(Ztil::ZtilFormatCodecLibrary::kTiff);
  for (int height : {2, 1000}) {
    SCOPED_TRACE(height);
    auto page = BitonalPattern(300, height);
    std::unique_ptr<Ztil::RowProviderInterface> rows(page->read(page->size(), Ztil::Offset(0, 0)));
    EXPECT_THROW(codec->writeFile("/dev/full", *rows, Ztil::PropertySet()), Ztil::ZTILException);
  }
}

// Damaged and hostile pages end in the codec's error or read bounded, never worse (the
// sanitizer build runs this too).
TEST(TiffCodec, TruncatedPagesEndInTheCodecsError) {
  ScratchFolder folder;
  auto page = BitonalPattern(120, 90);
  for (int compression : {Type::kNone, Type::kGroup4, Type::kLzw}) {
    WriteImage(*page, Ztil::ZtilFormatCodecLibrary::kTiff, folder.file("whole.tif"), compression);
    const std::string bytes = ReadBytes(folder.file("whole.tif"));
    for (std::size_t length : {std::size_t(5), std::size_t(8), bytes.size() / 3, bytes.size() / 2, bytes.size() - 20}) {
      SCOPED_TRACE(std::to_string(compression) + " cut at " + std::to_string(length));
      std::ofstream(folder.file("cut.tif"), std::ios::binary) << bytes.substr(0, length);
      EXPECT_THROW(ReadImage(folder.file("cut.tif")), Ztil::ZTILException);
    }
  }
}

TEST(TiffCodec, PagesAboveTheByteBoundAreRefused) {
  ScratchFolder folder;
  auto page = RgbPattern(100, 100);  // 40,000 bytes in memory
  for (int compression : {Type::kNone, Type::kDeflate}) {
    WriteImage(*page, Ztil::ZtilFormatCodecLibrary::kTiff, folder.file("big.tif"), compression);
    const std::int64_t bound = Ztil::MaxImageBytes();
    Ztil::SetMaxImageBytes(39999);
    EXPECT_THROW(ReadImage(folder.file("big.tif")), Ztil::ZTILException);
    Ztil::SetMaxImageBytes(40000);
    EXPECT_NO_THROW(ReadImage(folder.file("big.tif")));
    Ztil::SetMaxImageBytes(bound);
  }
}

// A page of colour (3 samples) or grey (1) whose tiles are far larger than the page, with a few
// bytes for each tile: read, it would be decoded into gigabytes.
void WriteHugeTilePage(const std::string& path, uint32_t width, uint32_t height, uint32_t tileWidth,
                       uint32_t tileLength, uint16_t samples = 3) {
  TIFF* tif = TIFFOpen(path.c_str(), "w");
  ASSERT_NE(tif, nullptr);
  TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, width);
  TIFFSetField(tif, TIFFTAG_IMAGELENGTH, height);
  TIFFSetField(tif, TIFFTAG_TILEWIDTH, tileWidth);
  TIFFSetField(tif, TIFFTAG_TILELENGTH, tileLength);
  TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
  TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, samples);
  TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, samples == 3 ? PHOTOMETRIC_RGB : PHOTOMETRIC_MINISBLACK);
  TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_ADOBE_DEFLATE);
  uint8_t bytes[] = {0x78, 0x9c, 0x63, 0x60, 0x00, 0x00};
  for (uint32_t tile = 0; tile < TIFFNumberOfTiles(tif); ++tile)
    ASSERT_GE(TIFFWriteRawTile(tif, tile, bytes, sizeof bytes), 0);
  TIFFClose(tif);
}

TEST(TiffCodec, TilesFarLargerThanThePageAreRefused) {
  ScratchFolder folder;
  struct Case {
    uint32_t width, height, tileWidth, tileLength;
    uint16_t samples;
  } cases[] = {
      {1, 2050, 32784, 9232, 3},
      // Each side within what a tile may overhang, the two together 4 GiB for a 1 MiB page.
      {1048576, 1, 1048576, 4096, 1},
      {1048576, 1, 1048576, 4096, 3},
      {1, 1048576, 4096, 1048576, 1},
  };
  for (const Case& c : cases) {
    const std::string page = std::to_string(c.width) + " x " + std::to_string(c.height) + " in tiles of " +
                             std::to_string(c.tileWidth) + " x " + std::to_string(c.tileLength) +
                             (c.samples == 1 ? " (grey)" : " (colour)");
    const std::string path = folder.file("tiles.tif");
    WriteHugeTilePage(path, c.width, c.height, c.tileWidth, c.tileLength, c.samples);
    try {
      ReadImage(path);
      ADD_FAILURE() << "a page of " << page << " was read";
    } catch (const Ztil::ZTILException& e) {
      EXPECT_NE(std::string(e.what()).find("tiles are far larger than the page"), std::string::npos)
          << page << ": " << e.what();
    }
  }
}

// The 146-byte page the fuzzer found: one grey row of 1,048,576 pixels in a tile 4096 rows high.
TEST(TiffCodec, TheFuzzersTiledPageIsRefusedBeforeItsTileIsMade) {
  const std::string found = std::string(JOV_SHARED_DIR) + "/testdata/fuzz/tiff-grey-1Mx1-tiles-1Mx4096-146B.tif";
  if (!std::filesystem::exists(found)) GTEST_SKIP() << found << " is not present";
  try {
    ReadImage(found);
    ADD_FAILURE() << found << " was read";
  } catch (const Ztil::ZTILException& e) {
    EXPECT_NE(std::string(e.what()).find("tiles are far larger than the page"), std::string::npos) << e.what();
  }
}

TEST(TiffCodec, HostileSamplesAreRefusedOrReadBounded) {
  const std::string dir = SharedRasterDir() + "/hostile";
  if (!std::filesystem::exists(dir)) GTEST_SKIP() << dir << " is not present";
  int files = 0, refused = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    const std::string ext = entry.path().extension().string();
    if (ext != ".tif" && ext != ".tiff") continue;
    ++files;
    SCOPED_TRACE(entry.path().filename().string());
    try {
      auto image = ReadImage(entry.path().string());
      ASSERT_TRUE(image->isValid());
      EXPECT_LE(image->size().width, Ztil::kMaxImageSide);
      EXPECT_LE(image->size().height, Ztil::kMaxImageSide);
    } catch (const Ztil::ZTILException& e) {
      ++refused;
      EXPECT_NE(std::string(e.what()), "");
    }
  }
  EXPECT_GT(files, 0);
  EXPECT_GT(refused, 0);
}

}  // namespace

}  // namespace imaging_tiff_codec_test
