// A colour separation end to end: a four-colour scanned map (a palette PNG made by ImageMagick)
// separated through both dialogs into three named bitonal images attached on layers of their
// names. Each written file, read by netpbm's converter on libtiff, holds exactly the pixels of its
// colour as netpbm's converter on libpng reads the map.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "frame/database_utilities.h"
#include "frame/life_cycle.h"
#include "image/colour_workflows.h"
#include "platform/host/database/symbol_tables.h"
#include "platform/host/editor/script_answers.h"
#include "tests/image/colour_test_drawing.h"
#include "tests/image/host_variables_kept.h"

namespace image_colour_separation_flow_test {

namespace {

std::string Output(const std::string& command) {
  std::string out;
  FILE* pipe = popen((command + " 2>/dev/null").c_str(), "r");
  if (pipe == nullptr) return out;
  char buffer[4096];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
  pclose(pipe);
  return out;
}

// The pixels of a PNM stream from its converter: P6 colours or P4 bits, as one int per pixel
// (0xRRGGBB, or 1 for black).
bool ReadSeparationPnm(const std::string& bytes, int& width, int& height, std::vector<int>& pixels) {
  char magic[3] = {};
  int consumed = 0;
  if (std::sscanf(bytes.c_str(), "%2s %d %d%n", magic, &width, &height, &consumed) != 3) return false;
  std::size_t at = std::size_t(consumed);
  if (std::string(magic) == "P6") {
    int maxval = 0, more = 0;
    if (std::sscanf(bytes.c_str() + at, "%d%n", &maxval, &more) != 1) return false;
    at += std::size_t(more) + 1;
    if (bytes.size() < at + std::size_t(width * height * 3)) return false;
    for (int i = 0; i < width * height; ++i) {
      const auto* p = reinterpret_cast<const unsigned char*>(bytes.data() + at + std::size_t(i) * 3);
      pixels.push_back(p[0] << 16 | p[1] << 8 | p[2]);
    }
    return true;
  }
  at += 1;
  const int rowBytes = (width + 7) / 8;
  if (std::string(magic) != "P4" || bytes.size() < at + std::size_t(rowBytes * height)) return false;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      pixels.push_back((std::uint8_t(bytes[at + std::size_t(y * rowBytes + x / 8)]) >> (7 - x % 8)) & 1);
  return true;
}

class ColourSeparationFlow : public ColourDrawingTest {};

TEST_F(ColourSeparationFlow, ThreeColoursOfAScannedMapBecomeNamedImagesOnTheirLayers) {
  if (std::system("command -v tifftopnm >/dev/null && command -v pngtopnm >/dev/null") != 0)
    GTEST_SKIP() << "netpbm's tifftopnm and pngtopnm are not installed";
  std::string pattern = (std::filesystem::temp_directory_path() / "separation-flow-XXXXXX").string();
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  const std::filesystem::path folder = pattern;
  const std::filesystem::path map = folder / "map4.png";
  std::filesystem::copy_file(std::filesystem::path(JOV_TEST_DATA_DIR) / "image" / "map4.png", map);
  const ZcDbObjectId entity = AddImage(nullptr, map.wstring().c_str());
  {
    // Loaded, as an attached image is: its organisation and depth are then known.
    OpenDefinition open;
    ASSERT_EQ(zcdbOpenObject(open.definition, definitionId, ZcDb::kForWrite), Zcad::eOk);
    ASSERT_EQ(open.definition->load(), Zcad::eOk);
  }

  const int savedVersion = HostVersion;
  HostVersion = 25;
  VariablesKept variables;
  variables.Set(L"CMDDIA", L"1");
  jovhost::ClearAnswers();
  // The palette: 0 white, 1 blue, 2 green, 3 red; one row of four cells 20 pixels wide.
  for (const wchar_t* action :
       {L"type 1008 3", L"click 1006", L"click 1051",
        L"type 1023 river", L"click 1033", L"drag 300 300 40 120",
        L"select 1023 2", L"type 1023 park", L"click 1033", L"drag 300 300 60 120",
        L"select 1023 3", L"type 1023 road", L"click 1033", L"drag 300 300 80 120",
        L"click 1036"})
    jovhost::QueueAnswer("dialog", action);
  EXPECT_EQ(IsmColorSeparation(entity), 1) << transcript.take();
  HostVersion = savedVersion;

  int width = 0, height = 0;
  std::vector<int> source;
  ASSERT_TRUE(ReadSeparationPnm(Output("pngtopnm '" + map.string() + "'"), width, height, source));
  ASSERT_EQ(width * height, 32 * 16);
  const struct {
    const char* name;
    int colour;
  } images[] = {{"river", 0x0000C8}, {"park", 0x00A000}, {"road", 0xC00000}};
  ZcDbLayerTable* layers = nullptr;
  ASSERT_EQ(zcdbHostApplicationServices()->workingDatabase()->getLayerTable(layers, ZcDb::kForRead), Zcad::eOk);
  for (const auto& image : images) {
    SCOPED_TRACE(image.name);
    const std::filesystem::path file = folder / (std::string(image.name) + "_map4.tif");
    int w = 0, h = 0;
    std::vector<int> bits;
    ASSERT_TRUE(ReadSeparationPnm(Output("tifftopnm '" + file.string() + "'"), w, h, bits));
    ASSERT_EQ(w, width);
    ASSERT_EQ(h, height);
    int black = 0;
    for (std::size_t i = 0; i < source.size(); ++i) {
      ASSERT_EQ(bits[i], source[i] == image.colour ? 1 : 0) << "pixel " << i % 32 << "," << i / 32;
      black += bits[i];
    }
    EXPECT_GT(black, 0);
    EXPECT_TRUE(layers->has(std::wstring(image.name, image.name + std::strlen(image.name)).c_str()));
  }
  layers->close();
  EXPECT_FALSE(std::filesystem::exists(folder / "4_map4.tif")) << "white went to no image";
  jovhost::ClearAnswers();
  std::filesystem::remove_all(folder);
}

}  // namespace

}  // namespace image_colour_separation_flow_test
