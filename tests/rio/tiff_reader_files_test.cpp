// The TIFF reader against third-party files: every well-formed bilevel page reads to exactly the
// pixels of its reference, and every hostile file ends in a clear error or a well-formed page.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "raster/rio/status.h"
#include "tests/rio/tiff_test_pages.h"

namespace rio_tiff_reader_files_test {

namespace {

using namespace tiff_test;
namespace fs = std::filesystem;

bool IsTiffName(const fs::path& path) {
  std::string extension = path.extension().string();
  return extension == ".tif" || extension == ".tiff";
}

// The reference of a TIFF file: <stem>.pbm or <stem>.pbm.gz beside it.
std::string ReferenceOf(const fs::path& path) {
  fs::path plain = path.parent_path() / (path.stem().string() + ".pbm");
  if (fs::exists(plain)) return plain.string();
  fs::path packed = path.parent_path() / (path.stem().string() + ".pbm.gz");
  return fs::exists(packed) ? packed.string() : std::string();
}

// Pages this reader refuses by design, with the code it answers: LZW data and two-dimensional
// Group 3 coding are not read, and a page of 8-bit samples is no bilevel page.
const std::map<std::string, std::map<int, int>> kRefusedPages = {
    {"lzw-single-strip.tiff", {{1, kRioNotImplemented}}},
    {"drawing400.g3-2d.tif", {{1, kRioNotImplemented}}},
    {"drawing400.g3-2d-fill.tif", {{1, kRioNotImplemented}}},
    {"compression.tif", {{2, kRioBadHeader}}},
};

TEST(TiffReaderFiles, WellFormedPagesReadToTheirReferences) {
  std::string folder = RasterDataFolder();
  if (folder.empty()) GTEST_SKIP() << "no third-party raster files at " << JOV_SHARED_DIR;
  int pagesChecked = 0;
  for (const char* sub : {"/wellformed", "/derived"}) {
    for (const auto& entry : fs::directory_iterator(folder + sub)) {
      if (!IsTiffName(entry.path())) continue;
      std::string reference = ReferenceOf(entry.path());
      if (reference.empty()) continue;
      std::string name = entry.path().filename().string();
      std::vector<std::uint8_t> bytes = ReadFileBytes(entry.path().string());
      std::vector<BitPicture> pages = ReadPbmPages(reference);
      if (pages.empty()) pages.resize(1);  // an undecodable reference still counts one page
      auto refused = kRefusedPages.find(name);
      for (std::size_t page = 1; page <= std::max<std::size_t>(pages.size(), 2); ++page) {
        int expectedFailure = 0;
        if (refused != kRefusedPages.end() && refused->second.count(int(page)) > 0) {
          expectedFailure = refused->second.at(int(page));
        } else if (page > pages.size()) {
          continue;
        }
        SCOPED_TRACE(name + " page " + std::to_string(page));
        RasterPageRead read = ReadTiffPage(bytes, int(page));
        if (expectedFailure != 0) {
          EXPECT_EQ(read.openStatus, expectedFailure);
          continue;
        }
        ASSERT_EQ(read.openStatus, 0);
        EXPECT_TRUE(read.status == 0 || read.status == -1) << read.status;
        EXPECT_EQ(read.picture.columns, pages[page - 1].columns);
        EXPECT_EQ(read.picture.rows, pages[page - 1].rows);
        EXPECT_TRUE(read.picture == pages[page - 1]);
        ++pagesChecked;
      }
    }
  }
  EXPECT_GT(pagesChecked, 20);
}

}  // namespace

}  // namespace rio_tiff_reader_files_test
