// PNG and JPEG files through the imaging library, checked against libpng's and libjpeg's own
// tools in netpbm (pngtopnm, pnmtopng, jpegtopnm, pnmtojpeg) and ImageMagick.
#include <gtest/gtest.h>

#include <fstream>

#include "tests/imaging/imaging_oracles.h"

namespace imaging_png_jpeg_codec_test {

namespace {

using namespace imaging_test;
using Library = Ztil::ZtilFormatCodecLibrary;

// The redirect joins the end of the command, so in a pipeline it silences the last program, whose
// exit status is also the one checked. ASSERT_EQ needs a function that returns void, and a failure
// leaves this function, not the test that called it.
void RunShell(const std::string& command) { ASSERT_EQ(std::system((command + " 2>/dev/null").c_str()), 0) << command; }

TEST(PngCodec, OurFilesReadInLibpngsTool) {
  if (!HaveTool("pngtopnm")) GTEST_SKIP() << "pngtopnm (netpbm) is not installed";
  ScratchFolder folder;
  std::unique_ptr<Ztil::Image> images[] = {BitonalPattern(77, 40), PalettePattern(50, 21), RgbPattern(33, 35)};
  for (const auto& image : images) {
    // PNG loses nothing at either level, so both must give back the same pixels.
    for (int level : {Ztil::PngCompression::kStored, Ztil::PngCompression::kBest}) {
      SCOPED_TRACE(std::to_string(image->dataModel()->dataModelType()) + " level " + std::to_string(level));
      const std::string path = folder.file("out.png");
      WriteImage(*image, Library::kPng, path, level, -1, 300);
      Pnm tool = ToolPnm("pngtopnm " + Quote(path));
      // The tool may give a grey picture where AsPnm gives colour, so everything but a bitonal
      // page is widened to three samples a pixel before the comparison.
      if (image->dataModel()->dataModelType() != Ztil::DataModel::kBitonal) tool = GreyToRgb(tool);
      EXPECT_TRUE(SamePixels(tool, AsPnm(*image)));
      auto back = ReadImage(path);
      EXPECT_EQ(back->dataModel()->dataModelType(), image->dataModel()->dataModelType());
      EXPECT_TRUE(SamePixels(AsPnm(*back), AsPnm(*image)));
      auto property = back->fileReadDescriptor()->getProperty(Ztil::kPropertyDensity);
      auto* density = dynamic_cast<Ztil::FormatCodecDensity*>(property.get());
      ASSERT_NE(density, nullptr);
      // PNG keeps density in whole pixels per metre. 300 per inch is 11811.02 per metre, stored as
      // 11811; one step is 0.0254 per inch, so rounding shifts the value by at most 0.0127.
      EXPECT_NEAR(density->xDensity(), 300, 0.02);
      EXPECT_EQ(density->unit(), Ztil::FormatCodecDensity::kInch);
    }
  }
}

TEST(PngCodec, APalettesTransparencyIsWrittenWithIt) {
  // Entries' opacities as libpng's tool reads them per pixel and as the reader takes them back;
  // a palette wholly opaque gets no transparency chunk.
  if (!HaveTool("pngtopnm")) GTEST_SKIP() << "pngtopnm (netpbm) is not installed";
  ScratchFolder folder;
  // One opacity for each palette entry, indexed by entry below, so a list must be at least as long
  // as the palette of PalettePattern. The cases are all opaque, entry 0 clear, and entry 2 half
  // clear with entry 4 clear.
  const std::vector<std::uint8_t> cases[] = {
      {255, 255, 255, 255, 255, 255}, {0, 255, 255, 255, 255, 255}, {255, 255, 128, 255, 0, 255}};
  for (const auto& opacities : cases) {
    // Entries 0 and 2 are enough to tell the cases apart: 255 255, 0 255 and 255 128.
    SCOPED_TRACE(std::to_string(opacities[0]) + " " + std::to_string(opacities[2]));
    auto image = PalettePattern(50, 21);
    // Plain auto makes a copy, which can be edited; the image takes the new opacities only when a
    // model built from it is set.
    auto entries = static_cast<const Ztil::RgbPaletteModel&>(*image->dataModel()).entries();
    for (std::size_t i = 0; i < entries.size(); ++i) entries[i].alpha = opacities[i];
    image->setDataModel(Ztil::RgbPaletteModel(entries));
    const std::string path = folder.file("out.png");
    WriteImage(*image, Library::kPng, path);
    const bool opaque = opacities == cases[0];
    // Looks for the chunk's name in the raw file: it must be missing for the first case and
    // present for the other two.
    EXPECT_EQ(ReadBytes(path).find("tRNS") == std::string::npos, opaque);
    // The tool's mask is white where opaque: a bit picture when every pixel is one or the other.
    Pnm alpha = GreyToRgb(ToolPnm("pngtopnm -alpha " + Quote(path)));
    // The copy keeps the picture's other fields; its samples are then rebuilt from the palette
    // indices. In the last case a pixel of index 2 becomes 128, 128, 128.
    Pnm expected = alpha;
    expected.samples.clear();
    for (int y = 0; y < 21; ++y)
      for (int x = 0; x < 50; ++x)
        expected.samples.insert(expected.samples.end(), 3, opacities[image->row(y)[x]]);
    EXPECT_TRUE(SamePixels(alpha, expected));
    auto back = ReadImage(path);
    ASSERT_EQ(back->dataModel()->dataModelType(), Ztil::DataModel::kRgbPalette);
    const auto& read = static_cast<const Ztil::RgbPaletteModel&>(*back->dataModel()).entries();
    // The reader may return more entries than were set, but not fewer, or the loop below would run
    // past the end.
    ASSERT_GE(read.size(), entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i) EXPECT_EQ(read[i], entries[i]) << i;
  }
}

TEST(PngCodec, ReadsFilesThatOtherToolsWrote) {
  if (!HaveTool("pnmtopng") || !HaveTool("convert")) GTEST_SKIP() << "pnmtopng or ImageMagick missing";
  ScratchFolder folder;
  const std::string source = std::string(JOV_TEST_DATA_DIR) + "/imaging/colours.ppm";
  // The one-bit source goes through TIFF and tifftopnm, so the PNG writer has no part in making
  // it.
  auto page = BitonalPattern(45, 20);
  WriteImage(*page, Library::kTiff, folder.file("page.tif"));
  RunShell("tifftopnm " + Quote(folder.file("page.tif")) + " > " + Quote(folder.file("page.pbm")));
  // The model is what the reader must choose: grey comes back as a palette, while 16-bit samples
  // and an alpha channel come back as plain RGB. The bits flag marks the page that is compared
  // without widening.
  struct Case {
    std::string command;
    Ztil::DataModel::DataModelType model;
    bool bits;
  } cases[] = {
      {"pnmtopng " + Quote(folder.file("page.pbm")), Ztil::DataModel::kBitonal, true},
      {"pnmtopng " + Quote(source), Ztil::DataModel::kRgbPalette, false},
      {"pnmtopng -force " + Quote(source), Ztil::DataModel::kRgb, false},
      {"convert " + Quote(source) + " -type TrueColor -define png:color-type=2 png:-", Ztil::DataModel::kRgb, false},
      {"convert " + Quote(source) + " -interlace PNG PNG48:-", Ztil::DataModel::kRgb, false},
      {"convert " + Quote(source) + " -colorspace Gray png:-", Ztil::DataModel::kRgbPalette, false},
      {"convert " + Quote(source) + " -alpha set -channel A -evaluate set 50% PNG32:-", Ztil::DataModel::kRgb, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    const std::string path = folder.file("in.png");
    RunShell(c.command + " > " + Quote(path));
    auto image = ReadImage(path);
    EXPECT_EQ(image->dataModel()->dataModelType(), c.model);
    Pnm expected = ToolPnm("pngtopnm -mix -background=black " + Quote(path));
    // Without -mix the tool leaves transparency out, so the half-transparent case expects the
    // stored colours, not colours blended with a background.
    if (!c.bits) expected = GreyToRgb(ToolPnm("pngtopnm " + Quote(path)));
    EXPECT_TRUE(SamePixels(AsPnm(*image), expected));
  }
}

TEST(JpegCodec, OurFilesReadInLibjpegsToolAsWeReadThem) {
  if (!HaveTool("jpegtopnm")) GTEST_SKIP() << "jpegtopnm (netpbm) is not installed";
  ScratchFolder folder;
  // A smooth colour ramp, which JPEG keeps close, and a palette image, written as colour.
  auto ramp = RgbPattern(64, 40);
  // Pixels take four bytes. Byte 2 climbs from 128 at x = 0 to 191 at x = 63, so it never wraps.
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 64; ++x) ramp->row(y)[4 * x + 2] = std::uint8_t(128 + x);
  // The move leaves ramp empty; from here on the ramp is images[0].
  std::unique_ptr<Ztil::Image> images[] = {std::move(ramp), PalettePattern(30, 17)};
  for (const auto& image : images) {
    const std::string path = folder.file("out.jpg");
    WriteImage(*image, Library::kJpeg, path, 90, -1, 150);
    const Pnm tool = ToolPnm("jpegtopnm " + Quote(path));
    auto back = ReadImage(path);
    // JPEG has no palettes, so the palette image comes back as RGB too.
    EXPECT_EQ(back->dataModel()->dataModelType(), Ztil::DataModel::kRgb);
    // The same decoder gives the same pixels.
    EXPECT_TRUE(SamePixels(AsPnm(*back), tool));
    auto property = back->fileReadDescriptor()->getProperty(Ztil::kPropertyDensity);
    auto* density = dynamic_cast<Ztil::FormatCodecDensity*>(property.get());
    ASSERT_NE(density, nullptr);
    // JFIF can hold whole dots per inch, so 150 returns exactly and needs no tolerance as in PNG.
    EXPECT_EQ(density->xDensity(), 150);
  }
  // Lossy coding keeps the ramp near the original.
  const Pnm original = AsPnm(*images[0]);
  WriteImage(*images[0], Library::kJpeg, folder.file("ramp.jpg"), 90);
  const Pnm tool = ToolPnm("jpegtopnm " + Quote(folder.file("ramp.jpg")));
  int worst = 0;
  // Takes the largest error of any single sample, not an average: 130 decoded as 125 counts as 5.
  for (std::size_t i = 0; i < tool.samples.size(); ++i)
    worst = std::max(worst, std::abs(int(tool.samples[i]) - int(original.samples[i])));
  EXPECT_LE(worst, 8);
}

TEST(JpegCodec, QualityIsAWholeNumberUpToAHundredAndBitonalFramesAreRefused) {
  const auto* jpeg = Library::getFormatCodec(Library::kJpeg);
  EXPECT_FALSE(Ztil::FileWriteDescriptor::isCompatibleFormatCodec(jpeg, std::make_unique<Ztil::BitonalModel>().get(),
                                                                   Ztil::Size(8, 8)));
  // JPEG stores each side in 16 bits, at most 65535, so the width of 70000 is what rules this
  // frame out.
  EXPECT_FALSE(Ztil::FileWriteDescriptor::isCompatibleFormatCodec(jpeg, std::make_unique<Ztil::RgbModel>().get(),
                                                                   Ztil::Size(70000, 8)));
  Ztil::FileWriteDescriptor writer(jpeg);
  // The frame comes first, then the property is fetched, changed and handed back through
  // setProperty.
  writer.createImageFrame(Ztil::RgbModel(), Ztil::Size(8, 8));
  auto property = writer.getProperty(Ztil::kPropertyCompression);
  auto* quality = dynamic_cast<Ztil::FormatCodecIntProperty*>(property.get());
  ASSERT_NE(quality, nullptr);
  int low = 0, high = 0;
  quality->getPropertyLimits(low, high);
  EXPECT_EQ(low, 1);
  EXPECT_EQ(high, 100);
  EXPECT_FALSE(quality->setValue(101));
  // 90 lies within the limits of 1 to 100, whereas 101 just above was refused.
  EXPECT_TRUE(quality->setValue(int(high * 0.9)));
  EXPECT_TRUE(writer.setProperty(*quality));
}

TEST(JpegCodec, ReadsGreyAndColourFilesThatOtherToolsWrote) {
  if (!HaveTool("pnmtojpeg") || !HaveTool("jpegtopnm") || !HaveTool("convert"))
    GTEST_SKIP() << "netpbm's JPEG tools or ImageMagick missing";
  ScratchFolder folder;
  const std::string source = std::string(JOV_TEST_DATA_DIR) + "/imaging/colours.ppm";
  // Covers baseline, progressive and subsampled colour; the one grey file must read as a palette.
  struct Case {
    std::string command;
    Ztil::DataModel::DataModelType model;
  } cases[] = {
      {"pnmtojpeg " + Quote(source), Ztil::DataModel::kRgb},
      {"pnmtojpeg --progressive --quality=40 " + Quote(source), Ztil::DataModel::kRgb},
      {"ppmtopgm " + Quote(source) + " | pnmtojpeg", Ztil::DataModel::kRgbPalette},
      {"convert " + Quote(source) + " -sampling-factor 2x2 jpg:-", Ztil::DataModel::kRgb},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    const std::string path = folder.file("in.jpg");
    RunShell(c.command + " > " + Quote(path));
    auto image = ReadImage(path);
    EXPECT_EQ(image->dataModel()->dataModelType(), c.model);
    // The loss lies in the file that both decoders read, so the pixels must match exactly.
    EXPECT_TRUE(SamePixels(AsPnm(*image), GreyToRgb(ToolPnm("jpegtopnm " + Quote(path)))));
  }
}

// Cut files end in the codec's error; a JPEG decoder's warning about missing data counts as one.
TEST(PngJpegCodecs, TruncatedFilesEndInTheCodecsError) {
  ScratchFolder folder;
  auto rgb = RgbPattern(90, 60);
  for (int codec : {int(Library::kPng), int(Library::kJpeg)}) {
    const std::string whole = folder.file("whole");
    WriteImage(*rgb, codec, whole);
    const std::string bytes = ReadBytes(whole);
    // For PNG, 3 falls inside the 8-byte signature, 9 just after it, and 40 just past the header
    // chunk, which ends at 33. Dropping the last 3 bytes cuts into PNG's final checksum and
    // removes JPEG's 2-byte end marker.
    for (std::size_t length : {std::size_t(3), std::size_t(9), std::size_t(40), bytes.size() / 2, bytes.size() - 3}) {
      SCOPED_TRACE(std::to_string(codec) + " cut at " + std::to_string(length));
      // The temporary stream closes at the end of this statement, so the cut file is fully written
      // before it is read.
      std::ofstream(folder.file("cut"), std::ios::binary) << bytes.substr(0, length);
      EXPECT_THROW(ReadImage(folder.file("cut")), Ztil::ZTILException);
    }
  }
}

}  // namespace

}  // namespace imaging_png_jpeg_codec_test
