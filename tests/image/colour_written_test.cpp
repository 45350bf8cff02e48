// Reduced images written through the host codecs and read back by netpbm's converters (on
// libpng and libtiff): a palette image reduced to 16 colours as PNG, a colour image turned
// bitonal as TIFF, each to the same pixels.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "image/colour_image.h"
#include "image/image_files.h"
#include "image/writer_codes.h"
#include "tests/image/colour_test_drawing.h"

namespace image_colour_written_test {

namespace {

// What the converter prints for the file: a PNM header's magic, size and the raster bytes.
struct Pnm {
  std::string magic;
  int width = 0, height = 0;
  std::string bytes;
};

bool ToolExists(const char* tool) {
  return std::system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) == 0;
}

Pnm Convert(const char* tool, const std::string& path) {
  Pnm pnm;
  FILE* pipe = popen((std::string(tool) + " '" + path + "' 2>/dev/null").c_str(), "r");
  if (pipe == nullptr) return pnm;
  std::string out;
  char buffer[4096];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
  pclose(pipe);
  std::size_t at = 0;
  auto token = [&] {
    while (at < out.size() && std::isspace(static_cast<unsigned char>(out[at]))) ++at;
    const std::size_t start = at;
    while (at < out.size() && !std::isspace(static_cast<unsigned char>(out[at]))) ++at;
    return out.substr(start, at - start);
  };
  pnm.magic = token();
  pnm.width = std::atoi(token().c_str());
  pnm.height = std::atoi(token().c_str());
  if (pnm.magic == "P6") token();  // maxval
  pnm.bytes = out.substr(std::min(at + 1, out.size()));
  return pnm;
}

class ColourWrittenTest : public ColourDrawingTest {
 protected:
  void SetUp() override {
    ColourDrawingTest::SetUp();
    std::string pattern = (std::filesystem::temp_directory_path() / "colour-test-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    folder_ = pattern;
  }
  void TearDown() override {
    std::filesystem::remove_all(folder_);
    ColourDrawingTest::TearDown();
  }
  std::string folder_;
};

TEST_F(ColourWrittenTest, ReducedPaletteImageReadsBackThroughLibpng) {
  if (!ToolExists("pngtopnm")) GTEST_SKIP() << "netpbm's pngtopnm is not installed";
  std::vector<Ztil::RgbColor> entries;
  for (int i = 0; i < 256; ++i)
    entries.emplace_back(std::uint8_t(i), std::uint8_t((i * 91) % 256), std::uint8_t(255 - i / 2));
  const int width = 23, height = 11;
  const ZcDbObjectId entity =
      AddImage(PaletteImage(width, height, entries, [](int x, int y) { return (x * 11 + y * 23) % 256; }));

  const std::string path = folder_ + "/reduced.png";
  OpenDefinition open;
  ASSERT_NO_FATAL_FAILURE(ReduceAndOpen(entity, 16, open));
  ASSERT_EQ(IsmWriteImageFile(open.definition, open.image, std::wstring(path.begin(), path.end()).c_str(),
                              WriterCodeFromCodecIndex(1)),
            1);
  const auto* palette = dynamic_cast<const Ztil::RgbPaletteModel*>(open.image->dataModel());
  ASSERT_NE(palette, nullptr);
  const Pnm pnm = Convert("pngtopnm", path);
  ASSERT_EQ(pnm.magic, "P6");
  ASSERT_EQ(pnm.width, width);
  ASSERT_EQ(pnm.height, height);
  ASSERT_EQ(pnm.bytes.size(), std::size_t(width * height * 3));
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const int index = open.image->row(y)[x];
      ASSERT_LT(index, 16);
      const Ztil::RgbColor& c = palette->entries()[std::size_t(index)];
      const std::size_t at = std::size_t(y * width + x) * 3;
      ASSERT_EQ(std::uint8_t(pnm.bytes[at]), c.red) << x << "," << y;
      ASSERT_EQ(std::uint8_t(pnm.bytes[at + 1]), c.green);
      ASSERT_EQ(std::uint8_t(pnm.bytes[at + 2]), c.blue);
    }
}

TEST_F(ColourWrittenTest, BitonalConversionReadsBackThroughLibtiff) {
  if (!ToolExists("tifftopnm")) GTEST_SKIP() << "netpbm's tifftopnm is not installed";
  const int width = 45, height = 13;
  const ZcDbObjectId entity = AddImage(RgbImage(width, height, [](int x, int y) {
    return Ztil::RgbColor(std::uint8_t(x * 5), std::uint8_t(y * 19), std::uint8_t(x * y));
  }));

  const std::string path = folder_ + "/bitonal.tif";
  OpenDefinition open;
  ASSERT_NO_FATAL_FAILURE(ReduceAndOpen(entity, 2, open));
  ASSERT_EQ(open.image->dataModel()->dataModelType(), Ztil::DataModel::kBitonal);
  ASSERT_EQ(IsmWriteImageFile(open.definition, open.image, std::wstring(path.begin(), path.end()).c_str(),
                              WriterCodeFromCodecIndex(2)),
            1);
  const Pnm pnm = Convert("tifftopnm", path);
  ASSERT_EQ(pnm.magic, "P4");
  ASSERT_EQ(pnm.width, width);
  ASSERT_EQ(pnm.height, height);
  const int rowBytes = (width + 7) / 8;
  ASSERT_EQ(pnm.bytes.size(), std::size_t(rowBytes * height));
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      ASSERT_EQ(BitSet(reinterpret_cast<const std::uint8_t*>(pnm.bytes.data()) + y * rowBytes, x),
                BitSet(open.image->row(y), x))
          << x << "," << y;
}

}  // namespace

}  // namespace image_colour_written_test
