// JSAVE writes the image in the format its file name asks for, read back by netpbm and
// ImageMagick; a name whose format the image cannot be written in is refused, with the formats
// it can be written in, and no file is made under it.
#include <cstdio>
#include <filesystem>
#include <string>

#include "commands/image_creation.h"
#include "frame/image_slots.h"
#include "tests/commands/image_commands_fixture.h"
#include "tests/support/temp_file.h"

namespace commands_image_save_format_test {

namespace {

// The format ImageMagick reads in the file ("PNG", "TIFF", "BMP" ...).
std::string FormatOfFile(const std::string& path) {
  std::string text;
  if (FILE* pipe = popen(("identify -format '%m' '" + path + "' 2>/dev/null").c_str(), "r")) {
    char buffer[64];
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) text += buffer;
    pclose(pipe);
  }
  return text;
}

class ImageSaveFormatTest : public ImageCommandTest {
 protected:
  // A sheet with a block and a diagonal, neither side a multiple of eight.
  static BitPicture Sheet() {
    BitPicture sheet(45, 61);
    for (std::uint32_t y = 5; y < 20; ++y)
      for (std::uint32_t x = 3; x < 27; ++x) sheet.set(x, y, 1);
    for (std::uint32_t i = 0; i < 40; ++i) sheet.set(10 + i, 2 + i, 1);
    return sheet;
  }

  int Save(const std::string& path) {
    SaveThroughHostImage = 1;
    return Run(CmdJSAVE, {std::wstring(path.begin(), path.end())});
  }

  TempFile folder{".d"};
};

TEST_F(ImageSaveFormatTest, EachNameTheLibraryWritesGetsItsOwnFormat) {
  if (!ToolAvailable("identify") || !ToolAvailable("pngtopnm") || !ToolAvailable("bmptopnm"))
    GTEST_SKIP() << "ImageMagick (identify) and netpbm (pngtopnm, bmptopnm) read the saved files";
  const BitPicture sheet = Sheet();
  struct Case {
    const char* extension;
    const char* format;
    const char* reader;
  } cases[] = {{".png", "PNG", "pngtopnm"}, {".PNG", "PNG", "pngtopnm"}, {".bmp", "BMP", "bmptopnm"},
               {".tif", "TIFF", "tifftopnm"}, {".tiff", "TIFF", "tifftopnm"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.extension);
    Activate(sheet, 100);
    const std::string path = folder.path() + "-saved" + c.extension;
    ASSERT_EQ(Save(path), 1) << transcript.take();
    EXPECT_EQ(FormatOfFile(path).substr(0, std::string(c.format).size()), c.format);
    const std::optional<BitPicture> read = PbmFromCommand(std::string(c.reader) + " '" + path + "' 2>/dev/null");
    ASSERT_TRUE(read.has_value());
    EXPECT_TRUE(SamePixels(*read, sheet));
    std::remove(path.c_str());
  }
}

TEST_F(ImageSaveFormatTest, ANameOfAFormatTheImageCannotBeWrittenInIsRefused) {
  const BitPicture sheet = Sheet();
  // JPEG holds no bitonal image; CALS and unknown names are no format of the imaging library.
  for (const char* extension : {".jpg", ".cg4", ".xyz"}) {
    SCOPED_TRACE(extension);
    Activate(sheet, 100);
    const std::string path = folder.path() + "-refused" + extension;
    EXPECT_EQ(Save(path), 0);
    const std::string text = transcript.take();
    EXPECT_NE(text.find("cannot be saved as " + path + ": it can be saved as PNG (.png), TIFF (.tif), BMP (.bmp)"),
              std::string::npos)
        << text;
    EXPECT_FALSE(std::filesystem::exists(path));
  }
}

}  // namespace

}  // namespace commands_image_save_format_test
