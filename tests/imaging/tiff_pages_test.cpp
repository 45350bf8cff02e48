// A page written from another page's pixels takes that page's own fields, as libtiff's tools
// read them: what describes the file (texts, private tags) always, what describes the colours of
// the samples only while the new page's samples are of the same kind.
#include <gtest/gtest.h>
#include <tiffio.h>

#include <string>

#include "platform/imaging/tiff_pages.h"
#include "tests/imaging/imaging_oracles.h"

namespace imaging_tiff_pages_test {

namespace {

using namespace imaging_test;

constexpr const char* kIccProfile = "34675";

// Gives the file's first page a colour profile (its bytes do not matter here).
void AddColourProfile(const std::string& path) {
  TIFF* tif = TIFFOpen(path.c_str(), "r+");
  ASSERT_NE(tif, nullptr);
  const std::string profile(132, '\x01');
  EXPECT_EQ(TIFFSetField(tif, TIFFTAG_ICCPROFILE, uint32_t(profile.size()), profile.data()), 1);
  EXPECT_EQ(TIFFRewriteDirectory(tif), 1);
  TIFFClose(tif);
}

TEST(TiffPages, AWrittenPageKeepsTheFieldsOfThePageRead) {
  for (const char* tool : {"tiffset", "tiffdump"})
    if (!HaveTool(tool)) GTEST_SKIP() << tool << " (libtiff-tools) is not installed";
  ScratchFolder folder;
  const std::string read = folder.file("read.tif");
  WriteImage(*RgbPattern(20, 10), Ztil::ZtilFormatCodecLibrary::kTiff, read);
  AddColourProfile(read);
  CommandOutput("tiffset -s 305 'another program' " + Quote(read));
  CommandOutput("tiffset -s 337 'plotter 3' " + Quote(read));
  ASSERT_NE(CommandOutput("tiffdump " + Quote(read)).find(kIccProfile), std::string::npos) << "no profile to keep";
  struct Case {
    const char* name;
    std::unique_ptr<Ztil::Image> page;
    bool keepsColours;
  };
  Case cases[] = {{"colour", RgbPattern(20, 10), true}, {"black and white", BitonalPattern(20, 10), false}};
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string written = folder.file("written.tif");
    WriteImage(*c.page, Ztil::ZtilFormatCodecLibrary::kTiff, written);
    Ztil::KeepTiffPageFields(read, 0, written);
    const std::string fields = CommandOutput("tiffdump " + Quote(written));
    EXPECT_NE(fields.find("another program"), std::string::npos) << fields;
    EXPECT_NE(fields.find("plotter 3"), std::string::npos) << fields;
    EXPECT_EQ(fields.find(kIccProfile) != std::string::npos, c.keepsColours) << fields;
    EXPECT_TRUE(SamePixels(AsPnm(*ReadImage(written)), AsPnm(*c.page)));
  }
}

}  // namespace

}  // namespace imaging_tiff_pages_test
