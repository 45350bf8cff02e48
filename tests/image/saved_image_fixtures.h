// Scratch copies of the image fixtures for tests that write image files, and independent reads of
// what was written: the netpbm and libtiff tools, whose output is compared bit for bit with the
// host image.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/image/image_fixtures.h"

// Reads a whole file; empty when it cannot be read.
inline std::string FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline std::string CommandOutput(const std::string& command) {
  std::string output;
  if (std::FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[4096];
    std::size_t read = 0;
    while ((read = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, read);
    pclose(pipe);
  }
  return output;
}

inline bool HaveTool(const char* tool) {
  return std::system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) == 0;
}

// The tools a test reads its files back with: the test is skipped, naming what is missing, when
// one of them is not installed (the independent check must not pass unseen).
#define SKIP_WITHOUT_TOOLS(...)                                                                  \
  do {                                                                                           \
    std::string missing_;                                                                        \
    for (const char* tool_ : {__VA_ARGS__})                                                      \
      if (!HaveTool(tool_)) missing_ += std::string(missing_.empty() ? "" : ", ") + tool_;     \
    if (!missing_.empty()) GTEST_SKIP() << "not installed, the written files cannot be checked: " \
                                        << missing_;                                             \
  } while (false)

// The black pixels of a bitonal picture, row by row, as "0"/"1" text (1 black).
inline std::string BitsOfImage(const Ztil::Image& image) {
  std::string bits;
  for (int y = 0; y < image.size().height; ++y)
    for (int x = 0; x < image.size().width; ++x)
      bits += (image.row(y)[x / 8] >> (7 - x % 8)) & 1 ? '1' : '0';
  return bits;
}

// The same from a file, through a netpbm converter to plain PBM ("<tool> FILE | pnmtopnm -plain"
// is not everywhere; pnmdepth-free: the converters write P4, read here).
inline std::string BitsOfFile(const char* converter, const std::string& path) {
  const std::string pbm = CommandOutput(std::string(converter) + " '" + path + "' 2>/dev/null | ppmtopgm 2>/dev/null | pamthreshold -simple 2>/dev/null | pamtopnm 2>/dev/null");
  // P4 header: "P4\n<w> <h>\n" then packed rows, 1 = black.
  std::size_t position = 0;
  int fields = 0;
  int width = 0, height = 0;
  while (position < pbm.size() && fields < 3) {
    while (position < pbm.size() && std::isspace(static_cast<unsigned char>(pbm[position]))) ++position;
    if (pbm[position] == '#') {
      while (position < pbm.size() && pbm[position] != '\n') ++position;
      continue;
    }
    const std::size_t start = position;
    while (position < pbm.size() && !std::isspace(static_cast<unsigned char>(pbm[position]))) ++position;
    const std::string field = pbm.substr(start, position - start);
    if (fields == 0 && field != "P4") return "not PBM";
    if (fields == 1) width = std::stoi(field);
    if (fields == 2) height = std::stoi(field);
    ++fields;
  }
  ++position;
  const int rowBytes = (width + 7) / 8;
  std::string bits;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const std::size_t at = position + std::size_t(y) * rowBytes + x / 8;
      if (at >= pbm.size()) return "short";
      bits += (static_cast<unsigned char>(pbm[at]) >> (7 - x % 8)) & 1 ? '1' : '0';
    }
  return bits;
}

// JOV_STATE_DIR set to the folder for as long as the object lives, then as it was before.
class StateFolderSetting {
 public:
  explicit StateFolderSetting(const std::string& folder) {
    const char* state = std::getenv("JOV_STATE_DIR");
    had_ = state != nullptr;
    saved_ = had_ ? state : "";
    setenv("JOV_STATE_DIR", folder.c_str(), 1);
  }
  ~StateFolderSetting() {
    if (had_) setenv("JOV_STATE_DIR", saved_.c_str(), 1);
    else unsetenv("JOV_STATE_DIR");
  }
  StateFolderSetting(const StateFolderSetting&) = delete;
  StateFolderSetting& operator=(const StateFolderSetting&) = delete;

 private:
  std::string saved_;
  bool had_ = false;
};

class SavedImageTest : public ImageDrawingTest {
 protected:
  void SetUp() override {
    ImageDrawingTest::SetUp();
    char pattern[] = "/tmp/jov-saved-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder = pattern;
    for (const char* name : {"plan_a.tif", "plan_b.tif", "photo.png"})
      std::filesystem::copy_file(std::string(JOV_TEST_DATA_DIR) + "/image/" + name, folder + "/" + name);
  }
  void TearDown() override {
    ImageDrawingTest::TearDown();
    std::error_code ignored;
    std::filesystem::permissions(folder, std::filesystem::perms::owner_all, ignored);
    std::filesystem::remove_all(folder, ignored);
  }

  std::string Path(const std::string& name) const { return folder + "/" + name; }
  std::wstring WidePath(const std::string& name) const {
    const std::string path = Path(name);
    return std::wstring(path.begin(), path.end());
  }

  // Blackens a block of pixels of the definition's image and marks it modified, as an edit does.
  void Edit(ZcDbObjectId definition) {
    ZcDbRasterImageDef* def = nullptr;
    ASSERT_EQ(zcdbOpenObject(def, definition, ZcDb::kForWrite), Zcad::eOk);
    Ztil::Image* image = nullptr;
    ASSERT_EQ(def->openImage(image), Zcad::eOk);
    for (int y = 2; y < 6; ++y) image->row(y)[0] ^= 0xF0;
    def->closeImage();
    def->setImageModified(true);
    def->close();
  }

  std::string BitsOfDefinition(ZcDbObjectId definition) {
    ZcDbRasterImageDef* def = nullptr;
    EXPECT_EQ(zcdbOpenObject(def, definition, ZcDb::kForRead), Zcad::eOk);
    std::unique_ptr<Ztil::Image> copy(def->imageCopy(true));
    def->close();
    return copy ? BitsOfImage(*copy) : "";
  }

  // Files of the folder other than the fixtures' own names.
  std::vector<std::string> StrayFiles(std::initializer_list<std::string> expected) {
    std::vector<std::string> stray;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
      const std::string name = entry.path().filename().string();
      bool known = false;
      for (const auto& e : expected) known = known || e == name;
      if (!known) stray.push_back(name);
    }
    return stray;
  }

  std::string folder;
};
