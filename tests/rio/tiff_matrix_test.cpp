// TIFF files made by independent writers (libtiff's tiffcp, netpbm's pamtotiff, Pillow,
// ImageMagick) in every compression, strips and tiles, both photometric senses and several pages
// read to exactly the picture they were made from.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "raster/rio/status.h"
#include "tests/rio/tiff_test_pages.h"
#include "tests/support/pbm_bridge.h"
#include "tests/support/sanitizer_sample.h"
#include "tests/support/temp_file.h"

namespace rio_tiff_matrix_test {

namespace {

using namespace tiff_test;

struct WriterCase {
  const char* tool;     // the program that must be installed
  std::string command;  // makes out.tif from src.pbm or src.tif (both in the working folder)
  int page;             // the page holding the source picture (0: the only one)
  int refusal;          // the open's answer when the reader refuses the coding, else 0
};

class TiffMatrix : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/jovmatrix-XXXXXX";
    folder_ = mkdtemp(pattern);
    std::mt19937 random(21);
    source_ = RandomBlockPicture(150, 301, random);
    other_ = RandomBlockPicture(40, 77, random);
    WritePbmFile(folder_ + "/src.pbm", source_);
    WritePbmFile(folder_ + "/other.pbm", other_);
    if (ToolAvailable("pamtotiff")) {
      Shell("pamtotiff -none src.pbm > src.tif");
      Shell("pamtotiff -none other.pbm > other.tif");
    }
  }
  void TearDown() override { Shell("cd / && rm -rf '" + folder_ + "'"); }
  bool Shell(const std::string& command) const {
    return std::system(("cd '" + folder_ + "' && (" + command + ") >/dev/null 2>&1").c_str()) == 0;
  }

  std::string folder_;
  BitPicture source_;
  BitPicture other_;
};

std::string Pillow(const std::string& options) {
  return "/usr/bin/python3 -c \"from PIL import Image; Image.open('src.pbm').save('out.tif'" +
         options + ")\"";
}

TEST_F(TiffMatrix, IndependentWritersReadPixelEqual) {
  const WriterCase cases[] = {
      {"tiffcp", "tiffcp -c none src.tif out.tif", 0, 0},
      {"tiffcp", "tiffcp -c packbits -r 7 src.tif out.tif", 0, 0},
      {"tiffcp", "tiffcp -c g3 src.tif out.tif", 0, 0},
      {"tiffcp", "tiffcp -c g3:1d:fill -r 16 src.tif out.tif", 0, 0},
      {"tiffcp", "tiffcp -c g3:2d src.tif out.tif", 0, kRioNotImplemented},
      {"tiffcp", "tiffcp -c g4 src.tif out.tif", 0, 0},
      {"tiffcp", "tiffcp -c g4 -r 32 -f lsb2msb src.tif out.tif", 0, 0},
      {"tiffcp", "tiffcp -c g3 -f lsb2msb src.tif out.tif", 0, 0},
      {"tiffcp", "tiffcp -c lzw src.tif out.tif", 0, kRioNotImplemented},
      {"tiffcp", "tiffcp -c g4 -t -w 64 -l 48 src.tif out.tif", 0, 0},
      {"tiffcp", "tiffcp -c none -t -w 32 -l 16 src.tif out.tif", 0, 0},
      {"tiffcp", "tiffcp -c packbits -t -w 128 -l 64 src.tif out.tif", 0, 0},
      {"tiffcp", "tiffcp -c g3 -t -w 96 -l 32 src.tif out.tif", 0, 0},
      {"tiffcp", "tiffcp -B -c g4 src.tif out.tif", 0, 0},
      {"tiffcp", "tiffcp -c g4 other.tif src.tif out.tif", 2, 0},
      {"tiffcp", "tiffcp -c packbits src.tif other.tif out.tif", 1, 0},
      {"pamtotiff", "pamtotiff -none src.pbm > out.tif", 0, 0},
      {"pamtotiff", "pamtotiff -packbits -rowsperstrip 9 src.pbm > out.tif", 0, 0},
      {"pamtotiff", "pamtotiff -g3 src.pbm > out.tif", 0, 0},
      {"pamtotiff", "pamtotiff -g3 -rowsperstrip 20 src.pbm > out.tif", 0, 0},
      {"pamtotiff", "pamtotiff -g4 src.pbm > out.tif", 0, 0},
      {"pamtotiff", "pamtotiff -g4 -minisblack -rowsperstrip 8 src.pbm > out.tif", 0, 0},
      {"pamtotiff", "pamtotiff -none -minisblack src.pbm > out.tif", 0, 0},
      {"python3", Pillow(", compression='group4'"), 0, 0},
      {"python3", Pillow(", compression='group3'"), 0, 0},
      {"python3", Pillow(", compression='tiff_ccitt'"), 0, 0},
      {"python3", Pillow(", compression='packbits'"), 0, 0},
      {"python3", Pillow(""), 0, 0},
      {"python3",
       "/usr/bin/python3 -c \"from PIL import Image; a = Image.open('other.pbm'); "
       "a.save('out.tif', compression='group4', save_all=True, "
       "append_images=[Image.open('src.pbm')])\"",
       2, 0},
      {"convert", "convert src.pbm -compress Group4 out.tif", 0, 0},
      {"convert", "convert src.pbm -compress None out.tif", 0, 0},
      // From a colour picture: the page carries WhitePoint and PrimaryChromaticities.
      {"convert", "convert src.pbm -type truecolor png:- | convert png:- -type bilevel -compress Group4 out.tif", 0, 0},
  };
  std::string missing;
  for (const WriterCase& c : cases) {
    SCOPED_TRACE(c.command);
    const bool pillow = std::string(c.tool) == "python3";
    const char* need = !ToolAvailable("pamtotiff") ? "pamtotiff"
                       : !ToolAvailable(c.tool)    ? c.tool
                       : pillow && std::system("/usr/bin/python3 -c 'import PIL' >/dev/null 2>&1") != 0
                           ? "Pillow (python3-pil)"
                           : nullptr;
    if (need != nullptr) {
      if (missing.find(need) == std::string::npos) missing += std::string(" ") + need;
      continue;
    }
    std::remove((folder_ + "/out.tif").c_str());
    ASSERT_TRUE(Shell(c.command));
    std::vector<std::uint8_t> bytes = ReadFileBytes(folder_ + "/out.tif");
    RasterPageRead read = ReadTiffPage(bytes, c.page);
    if (c.refusal != 0) {
      EXPECT_EQ(read.openStatus, c.refusal);
      continue;
    }
    ASSERT_EQ(read.openStatus, 0);
    EXPECT_TRUE(read.status == 0 || read.status == kRioEndOfPage) << read.status;
    EXPECT_TRUE(read.picture == source_);
    // The other page of a two-page file reads as well.
    if (c.page != 0) {
      EXPECT_TRUE(ReadTiffPage(bytes, 3 - c.page, 0, true).picture == other_);
    }
  }
  // The writers that ran were checked above; the cases of a missing writer are reported, never
  // passed over in silence.
  if (!missing.empty()) GTEST_SKIP() << "writers not installed, their cases not run:" << missing;
}

// Drawing sheets at their real sizes: A4 at 300 dpi and E size at 200 dpi, coded in Group 4 by
// netpbm and ImageMagick, read back pixel for pixel.
TEST(TiffLargeSheets, IndependentGroup4WritersReadExactly) {
  const bool pamtotiff = ToolAvailable("pamtotiff");
  const bool convert = ToolAvailable("convert");
  if (!pamtotiff && !convert) GTEST_SKIP() << "neither pamtotiff nor ImageMagick is installed";
  std::mt19937 random(43);
  const std::pair<std::uint32_t, std::uint32_t> sheets[] = {{2480, 3508}, {6800, 8800}};
  for (int s = 0; s < 2; ++s) {
    const auto [columns, rows] = sheets[s];
    SCOPED_TRACE(std::to_string(columns) + " x " + std::to_string(rows));
    BitPicture sheet = RandomBlockPicture(rows, columns, random);
    TempFile source(".pbm");
    TempFile tiff(".tif");
    ASSERT_TRUE(WritePbmFile(source.path(), sheet));
    const std::string commands[] = {
        "pamtotiff -g4 '" + source.path() + "' > '" + tiff.path() + "'",
        "convert '" + source.path() + "' -compress Group4 '" + tiff.path() + "'",
    };
    for (int i = 0; i < 2; ++i) {
      if (!(i == 0 ? pamtotiff : convert)) continue;
      // Under the sanitizers each sheet is read from one of the writers, taking turns.
      if (kSanitizedRun && pamtotiff && convert && i != s) continue;
      ASSERT_EQ(std::system((commands[i] + " 2>/dev/null").c_str()), 0) << commands[i];
      RasterPageRead read = ReadTiffPage(ReadFileBytes(tiff.path()), 0);
      ASSERT_EQ(read.openStatus, 0);
      EXPECT_TRUE(read.status == 0 || read.status == kRioEndOfPage) << read.status;
      EXPECT_TRUE(read.picture == sheet) << commands[i];
    }
  }
  if (!pamtotiff || !convert) GTEST_SKIP() << "only one of pamtotiff and ImageMagick is installed";
}

}  // namespace

}  // namespace rio_tiff_matrix_test
