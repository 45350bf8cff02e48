// Hostile files and the TIFF fuzz corpus: each ends in a clear error or a well-formed page,
// whichever way its page is chosen.
#include <gtest/gtest.h>

#include <filesystem>

#include "fuzz/rio_tiff_input.h"
#include "tests/rio/tiff_test_pages.h"

namespace {

namespace fs = std::filesystem;

TEST(TiffHostileFiles, EndInAnErrorOrAWellFormedPage) {
  std::string folder = tiff_test::RasterDataFolder();
  if (folder.empty()) GTEST_SKIP() << "no third-party raster files at " << JOV_SHARED_DIR;
  int files = 0;
  for (const auto& entry : fs::directory_iterator(folder + "/hostile")) {
    std::vector<std::uint8_t> bytes = ReadFileBytes(entry.path().string());
    // Without a callback, the first page, and the last page after counting the chain.
    for (int mode = 0; mode < 3; ++mode) {
      EXPECT_EQ(rio_tiff_fuzz::ReadTiffPage(bytes.data(), bytes.size(), mode, 1), 0)
          << entry.path() << " mode " << mode;
    }
    ++files;
  }
  EXPECT_GT(files, 100);
}

TEST(TiffFuzzCorpus, ReplaysEveryInput) {
  fs::path folder = fs::path(JOV_FUZZ_CORPUS_DIR) / "rio_tiff";
  ASSERT_TRUE(fs::is_directory(folder)) << folder;
  int replayed = 0;
  for (const auto& entry : fs::directory_iterator(folder)) {
    if (!entry.is_regular_file() || entry.path().extension() == ".md") continue;
    std::vector<std::uint8_t> bytes = ReadFileBytes(entry.path().string());
    EXPECT_EQ(RioReadTiffInput(bytes.data(), bytes.size()), 0) << entry.path();
    ++replayed;
  }
  EXPECT_GT(replayed, 0);
}

}  // namespace
